// Fuel and pit services: the fuel count with its gauge and low-fuel blink, and the
// two pit-service cycles (a wrench worth a life, a fuel pump worth a unit of fuel),
// each a wait of a drawn length followed by 4000 ms of display.
#include "game/form1.h"

namespace game {

using E = ElementId;

namespace {

// Waits before the next signal, in whole seconds: 10 to 45 for a wrench, 10 to 35
// for a fuel pump.
int32_t waitChiave(TForm1& f) { return (f.Estrai_Numero(36) + 10) * 1000; }
int32_t waitPompa(TForm1& f) { return (f.Estrai_Numero(26) + 10) * 1000; }

// The pit chimes cut whatever the channel holds: the file is opened with sound on
// or off, and with sound on the channel is stopped before it plays.
void chime(TForm1& f, const char* name)
{
    f.MediaPlayer1.FileName = soundFile(name);
    f.MediaPlayer1.Open();
    if (f.Suono) {
        f.MediaPlayer1.Stop();
        f.MediaPlayer1.Play();
    }
}

} // namespace

// One fuel unit used every 50 s of riding.
void TForm1::Timer_BenzinaTimer()
{
    Benzina = Benzina - 1;

    // Every fuel tick that finds no pump wait running arms one, whatever the level.
    if (!Timer_PompaOn.Enabled()) {
        Timer_PompaOn.setInterval(waitPompa(*this));
        Timer_PompaOn.setEnabled(true);
    }

    switch (Benzina) {
    case 2:
        Hide(E::Im_Fuel3);
        Show(E::Im_Fuel2);
        break;
    case 1:
        Hide(E::Im_Fuel2);
        Show(E::Im_Fuel1);
        Timer_LampeggioBenzina.setEnabled(true);
        break;
    case 0:
        // Out of fuel: everything stops where it stands and the game is lost.
        Azzera_Timer();
        Game_Over();
        break;
    default:
        break;   // a reserve above a full gauge does not show
    }
}

// The low-fuel needle goes on and off every second.
void TForm1::Timer_LampeggioBenzinaTimer() { SetVisible(E::Im_Fuel1, !Visible(E::Im_Fuel1)); }

// The wrench wait has run out: a wrench on a drawn side, with its chime.
void TForm1::Timer_ChiaveOnTimer()
{
    if (Estrai_Numero(2) == 0)
        Show(E::Im_Chiave1);
    else
        Show(E::Im_Chiave2);
    // If the chime fails, the wait keeps running and shows a wrench again.
    chime(*this, "SERVIZ1");
    Timer_ChiaveOn.setEnabled(false);
    Timer_ChiaveOff.setEnabled(true);
}

// The wrench's display time is over: it goes, and the next wait begins, collected
// or not and whatever the lives.
void TForm1::Timer_ChiaveOffTimer()
{
    Hide(E::Im_Chiave1);
    Hide(E::Im_Chiave2);
    Timer_ChiaveOff.setEnabled(false);
    Timer_ChiaveOn.setInterval(waitChiave(*this));
    Timer_ChiaveOn.setEnabled(true);
}

// The pump wait has run out: a fuel pump on a drawn side, with its chime.
void TForm1::Timer_PompaOnTimer()
{
    if (Estrai_Numero(2) == 0)
        Show(E::Im_Pompa1);
    else
        Show(E::Im_Pompa2);
    chime(*this, "SERVIZ1");
    Timer_PompaOn.setEnabled(false);
    Timer_PompaOff.setEnabled(true);
}

// The pump's display time is over: it goes, and the next wait begins whatever the
// fuel. A wait a fuel tick started meanwhile restarts only if the new one differs.
void TForm1::Timer_PompaOffTimer()
{
    Hide(E::Im_Pompa1);
    Hide(E::Im_Pompa2);
    Timer_PompaOff.setEnabled(false);
    Timer_PompaOn.setInterval(waitPompa(*this));
    Timer_PompaOn.setEnabled(true);
}

// A wrench collected: one life more; the marks show up to four lives.
void TForm1::Aggiungi_Vita()
{
    Hide(E::Im_Chiave1);
    Hide(E::Im_Chiave2);
    Vite = Vite + 1;
    chime(*this, "SERVIZ2");
    switch (Vite) {
    case 2: Show(E::Im_Errori3); break;
    case 3: Show(E::Im_Errori2); break;
    case 4: Show(E::Im_Errori1); break;
    default: break;
    }
}

// A fuel pump collected: one unit more; the gauge shows up to a full tank.
void TForm1::Aggiungi_Benzina()
{
    Hide(E::Im_Pompa1);
    Hide(E::Im_Pompa2);
    Benzina = Benzina + 1;
    chime(*this, "SERVIZ2");
    switch (Benzina) {
    case 2:
        Timer_LampeggioBenzina.setEnabled(false);
        Hide(E::Im_Fuel1);
        Show(E::Im_Fuel2);
        break;
    case 3:
        // A full tank needs no pump until the next fuel tick.
        Hide(E::Im_Fuel2);
        Show(E::Im_Fuel3);
        Timer_PompaOn.setEnabled(false);
        break;
    default:
        break;
    }
}

} // namespace game
