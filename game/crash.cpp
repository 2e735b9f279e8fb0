// Crash and lives: the ride freezes, the crash sound plays, the bike blinks twice in
// its lane in steps of 500 ms, the track is cleared and a life is taken away.
//   0 ms Proc_Errore, 500 bike off, 1000 on, 1500 off, 2000 on and Togli_Vita.
#include "game/form1.h"

namespace game {

using E = ElementId;

namespace {

// The bike of lane Corsia comes back on; the other two stay dark.
void showBike(TForm1& f)
{
    static const ElementId kMoto[] = {E::Im_Moto1, E::Im_Moto2, E::Im_Moto3};
    if (f.Corsia >= 1 && f.Corsia <= 3)
        f.Show(kMoto[f.Corsia - 1]);
}

} // namespace

void TForm1::Proc_Errore()
{
    stopRide();

    Hide(E::Im_Chiave1);
    Hide(E::Im_Chiave2);
    Hide(E::Im_Pompa1);
    Hide(E::Im_Pompa2);

    // Without the crash sound the sequence does not start: the game stays frozen.
    playEffect("ERRORE");
    Timer_MusicaErrore.setEnabled(true);
}

void TForm1::Timer_MusicaErroreTimer()
{
    Hide(E::Im_Moto1);
    Hide(E::Im_Moto2);
    Hide(E::Im_Moto3);
    Timer_MusicaErrore.setEnabled(false);
    Timer_Lampeggio1.setEnabled(true);
}

void TForm1::Timer_Lampeggio1Timer()
{
    showBike(*this);
    Timer_Lampeggio1.setEnabled(false);
    Timer_Lampeggio2.setEnabled(true);
}

void TForm1::Timer_Lampeggio2Timer()
{
    Hide(E::Im_Moto1);
    Hide(E::Im_Moto2);
    Hide(E::Im_Moto3);
    Timer_Lampeggio2.setEnabled(false);
    Timer_Lampeggio3.setEnabled(true);
}

void TForm1::Timer_Lampeggio3Timer()
{
    showBike(*this);
    hideOpponents();
    Timer_Lampeggio3.setEnabled(false);
    Togli_Vita();
}

// One life less. The marks go seat first, then engine, then fork; the bare frame
// stays for the last life. Lives above four are a reserve the marks do not show.
void TForm1::Togli_Vita()
{
    Vite = Vite - 1;
    switch (Vite) {
    case 3:
        Hide(E::Im_Errori1);
        break;
    case 2:
        Hide(E::Im_Errori2);
        break;
    case 1:
        Hide(E::Im_Errori3);
        break;
    default:
        break;
    }

    if (Vite == 0)
        Game_Over();
    else
        Proc_Gioca();
}

} // namespace game
