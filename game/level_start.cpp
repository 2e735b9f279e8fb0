// Level start: the board is set, the start tune plays, the level display and three
// start lights come on, the lights go out one by one, then riding begins.
//   0 ms Prepara_Gioco, 4125 lights on, 5007, 6207 and 7607 the lights go out.
#include "game/form1.h"

namespace game {

using E = ElementId;

void TForm1::Prepara_Gioco()
{
    Vite = 4;
    Show(E::Im_Errori1);
    Show(E::Im_Errori2);
    Show(E::Im_Errori3);
    Show(E::Im_Errori4);

    Corsia = 2;
    Show(E::Im_Moto2);
    Hide(E::Im_Moto1);
    Hide(E::Im_Moto3);

    Benzina = 3;
    Timer_LampeggioBenzina.setEnabled(false);
    Show(E::Im_Fuel3);
    Hide(E::Im_Fuel1);
    Hide(E::Im_Fuel2);

    Hide(E::Im_Speed1);
    Hide(E::Im_Speed2);
    Hide(E::Im_Speed3);

    for (E id : {E::Im_Linea3sx1, E::Im_Linea3sx2, E::Im_Linea3dx, E::Im_Linea2sx, E::Im_Linea2dx,
                 E::Im_Linea1sx, E::Im_Linea1dx})
        Show(id);

    Punti_Livello = 0;
    Traguardo = Livello * 100;

    // Without the start tune this level start goes no further: the timer is not started.
    playEffect("INIZIO");
    Timer_MusicaAvvio.setEnabled(true);
}

void TForm1::Timer_MusicaAvvioTimer()
{
    Show(E::Im_Semaforo3);
    Show(E::Im_Semaforo2);
    Show(E::Im_Semaforo1);

    Elements.copyPicture(Posizioni[1], E::Im_Blank);
    Elements.copyPicture(Posizioni[2], E::Im_NumL);
    Elements.copyPicture(Posizioni[3], E::Im_NumM);
    Elements.copyPicture(Posizioni[4], Cifre[static_cast<size_t>(Livello)]);
    Hide(E::Im_Num00);

    // If the lights' sound fails, this timer is still running: the step repeats.
    playEffect("SEMAFORO");
    Timer_Semaforo1.setEnabled(true);
    Timer_MusicaAvvio.setEnabled(false);
}

void TForm1::Timer_Semaforo1Timer()
{
    Hide(E::Im_Semaforo1);
    Timer_Semaforo2.setEnabled(true);
    Timer_Semaforo1.setEnabled(false);
}

void TForm1::Timer_Semaforo2Timer()
{
    Hide(E::Im_Semaforo2);
    Timer_Semaforo3.setEnabled(true);
    Timer_Semaforo2.setEnabled(false);
}

void TForm1::Timer_Semaforo3Timer()
{
    Hide(E::Im_Semaforo3);
    Timer_Semaforo3.setEnabled(false);

    Elements.copyPicture(Posizioni[2], E::Im_Blank);
    Elements.copyPicture(Posizioni[3], E::Im_Blank);
    Elements.copyPicture(Posizioni[4], E::Im_Blank);
    if (Punteggio != 0)
        Trasforma_Score(Punteggio);
    Show(E::Im_Num00);

    Proc_Gioca();
}

} // namespace game
