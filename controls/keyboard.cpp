// The keyboard: CTRL stands for START, the arrows steer, accelerate and brake.
// FormKeyDown makes its five tests one after the other, each on the state the one
// before left; a key has one code, so at most one group acts.
#include "game/form1.h"

namespace game {

using E = ElementId;

void TForm1::FormKeyDown(uint16_t key, ShiftState)
{
    // START: no latch, so every press and every auto-repeat runs all four steps.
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

        // Continue: the lost level starts again from its beginning with no score.
        if (In_Gioco && Attesa_Continua) {
            Punteggio = 0;
            Attesa_Continua = false;
            Timer_Continue.setEnabled(false);
            Prepara_Gioco();
        }

        // Collect a pit signal on the bike's side: lane 1 takes the left ones, lane 3
        // the right ones, and a wrench goes before a pump.
        if (In_Gioco && Acceso) {
            if ((Visible(E::Im_Chiave1) && Corsia == 1) || (Visible(E::Im_Chiave2) && Corsia == 3))
                Aggiungi_Vita();
            else if ((Visible(E::Im_Pompa1) && Corsia == 1) || (Visible(E::Im_Pompa2) && Corsia == 3))
                Aggiungi_Benzina();
        }
    }

    // The arrows count once per press: each clears the latch, and only a key release
    // sets it again. They move the bike only while the track runs. Lane 2 is tested
    // before the outer lane, so one press moves one lane.
    if (key == vk::Left && Tasto_Libero) {
        Tasto_Libero = false;
        if (Timer_Pista.Enabled()) {
            if (Corsia == 2) {
                Corsia = 1;
                Hide(E::Im_Moto2);
                Show(E::Im_Moto1);
            }
            if (Corsia == 3) {
                Corsia = 2;
                Hide(E::Im_Moto3);
                Show(E::Im_Moto2);
            }
        }
    }

    if (key == vk::Right && Tasto_Libero) {
        Tasto_Libero = false;
        if (Timer_Pista.Enabled()) {
            if (Corsia == 2) {
                Corsia = 3;
                Hide(E::Im_Moto2);
                Show(E::Im_Moto3);
            }
            if (Corsia == 1) {
                Corsia = 2;
                Hide(E::Im_Moto1);
                Show(E::Im_Moto2);
            }
        }
    }

    // Speed steps: new intervals on the running timers restart both countdowns.
    if (key == vk::Up && Tasto_Libero) {
        Tasto_Libero = false;
        if (Timer_Pista.Enabled()) {
            if (Velocita == 2) {
                Velocita = 3;
                setSpeedIntervals(3);
                Show(E::Im_Speed3);
            }
            if (Velocita == 1) {
                Velocita = 2;
                setSpeedIntervals(2);
                Show(E::Im_Speed2);
            }
        }
    }

    if (key == vk::Down && Tasto_Libero) {
        Tasto_Libero = false;
        if (Timer_Pista.Enabled()) {
            if (Velocita == 2) {
                Velocita = 1;
                setSpeedIntervals(1);
                Hide(E::Im_Speed2);
            }
            if (Velocita == 3) {
                Velocita = 2;
                setSpeedIntervals(2);
                Hide(E::Im_Speed3);
            }
        }
    }
}

// Any release brings the start button's look back and re-arms the arrows.
void TForm1::FormKeyUp(uint16_t, ShiftState)
{
    if (!Visible(E::Im_Start))
        Show(E::Im_Start);
    if (!Tasto_Libero)
        Tasto_Libero = true;
}

} // namespace game
