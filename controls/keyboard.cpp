// The keyboard: CTRL stands for START, the arrows steer, accelerate and brake.
#include "game/form1.h"

namespace game {

using E = ElementId;

void TForm1::FormKeyDown(uint16_t key, ShiftState)
{
    if (key == vk::Control) {
        Hide(E::Im_Start);
        // New game: only while switched on and no game is in progress.
        if (!In_Gioco && Acceso) {
            In_Gioco = true;
            Tasto_Libero = true;
            Hide(E::Im_GameOver);
            Punteggio = 0;
            Livello = 1;
            Prepara_Gioco();
        }
    }
    // Every arrow press that finds the latch set clears it, riding or not; the
    // arrows' effects on lane and speed come with riding.
    if ((key == vk::Left || key == vk::Right || key == vk::Up || key == vk::Down) && Tasto_Libero)
        Tasto_Libero = false;
}

void TForm1::FormKeyUp(uint16_t, ShiftState)
{
    if (!Visible(E::Im_Start))
        Show(E::Im_Start);
    if (!Tasto_Libero)
        Tasto_Libero = true;
}

} // namespace game
