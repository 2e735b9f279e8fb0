// Creation of the game machine, the two resets and the random draw.
#include "game/form1.h"

namespace game {

using E = ElementId;
using platform::CountdownTimer;

// Builds a sound path from kSoundDir, the name and ".WAV", so "INIZIO" becomes kSoundDir followed
// by "INIZIO.WAV".
std::string soundFile(const char* name) { return std::string(kSoundDir) + name + ".WAV"; }

// Timers are created stopped, with their stored intervals. Timer_LampeggioBenzina
// keeps the component's own 1000 ms; the two "On" timers are stored with 1 ms and
// always get a drawn interval before they start.
TForm1::TForm1(const Platform& p)
    : Timer_Pista(p.timers, "Timer_Pista", false, 380),
      Timer_MusicaAvvio(p.timers, "Timer_MusicaAvvio", false, 4125),
      Timer_Semaforo1(p.timers, "Timer_Semaforo1", false, 882),
      Timer_Semaforo2(p.timers, "Timer_Semaforo2", false, 1200),
      Timer_Semaforo3(p.timers, "Timer_Semaforo3", false, 1400),
      Timer_Avversari(p.timers, "Timer_Avversari", false, 600),
      Timer_MusicaErrore(p.timers, "Timer_MusicaErrore", false, 500),
      Timer_Lampeggio1(p.timers, "Timer_Lampeggio1", false, 500),
      Timer_Lampeggio2(p.timers, "Timer_Lampeggio2", false, 500),
      Timer_Lampeggio3(p.timers, "Timer_Lampeggio3", false, 500),
      Timer_MusicaFine(p.timers, "Timer_MusicaFine", false, 4000),
      Timer_ChiaveOn(p.timers, "Timer_ChiaveOn", false, 1),
      Timer_ChiaveOff(p.timers, "Timer_ChiaveOff", false, 4000),
      Timer_MusicaLivello(p.timers, "Timer_MusicaLivello", false, 4500),
      Timer_Continue(p.timers, "Timer_Continue", false, 10000),
      Timer_Benzina(p.timers, "Timer_Benzina", false, 50000),
      Timer_PompaOn(p.timers, "Timer_PompaOn", false, 1),
      Timer_PompaOff(p.timers, "Timer_PompaOff", false, 4000),
      Timer_LampeggioBenzina(p.timers, "Timer_LampeggioBenzina", false, 1000),
      MediaPlayer1(p.audio, false),
      MediaPlayerTempo(p.audio, true),
      errors_(p.errors),
      utc_(p.utc),
      window_(p.window)
{
    // Each timer's tick calls the matching member method. Handlers are set here, before any game
    // method can enable a timer.
    Timer_Pista.setOnTimer([this] { Timer_PistaTimer(); });
    Timer_MusicaAvvio.setOnTimer([this] { Timer_MusicaAvvioTimer(); });
    Timer_Semaforo1.setOnTimer([this] { Timer_Semaforo1Timer(); });
    Timer_Semaforo2.setOnTimer([this] { Timer_Semaforo2Timer(); });
    Timer_Semaforo3.setOnTimer([this] { Timer_Semaforo3Timer(); });
    Timer_Avversari.setOnTimer([this] { Timer_AvversariTimer(); });
    Timer_MusicaErrore.setOnTimer([this] { Timer_MusicaErroreTimer(); });
    Timer_Lampeggio1.setOnTimer([this] { Timer_Lampeggio1Timer(); });
    Timer_Lampeggio2.setOnTimer([this] { Timer_Lampeggio2Timer(); });
    Timer_Lampeggio3.setOnTimer([this] { Timer_Lampeggio3Timer(); });
    Timer_MusicaFine.setOnTimer([this] { Timer_MusicaFineTimer(); });
    Timer_ChiaveOn.setOnTimer([this] { Timer_ChiaveOnTimer(); });
    Timer_ChiaveOff.setOnTimer([this] { Timer_ChiaveOffTimer(); });
    Timer_MusicaLivello.setOnTimer([this] { Timer_MusicaLivelloTimer(); });
    Timer_Continue.setOnTimer([this] { Timer_ContinueTimer(); });
    Timer_Benzina.setOnTimer([this] { Timer_BenzinaTimer(); });
    Timer_PompaOn.setOnTimer([this] { Timer_PompaOnTimer(); });
    Timer_PompaOff.setOnTimer([this] { Timer_PompaOffTimer(); });
    Timer_LampeggioBenzina.setOnTimer([this] { Timer_LampeggioBenzinaTimer(); });
}

// Fills the lookup tables and flags, then opens both sound channels. Index 0 of Posizioni and of
// each Avversari row is Im_Blank padding, so positions run 1..4 and lanes run 1..3.
void TForm1::FormCreate()
{
    // Lookup arrays
    Cifre = {E::Im_Num0, E::Im_Num1, E::Im_Num2, E::Im_Num3, E::Im_Num4,
             E::Im_Num5, E::Im_Num6, E::Im_Num7, E::Im_Num8, E::Im_Num9};
    Posizioni = {E::Im_Blank, E::Im_NumPos1, E::Im_NumPos2, E::Im_NumPos3, E::Im_NumPos4};
    // Row 1 is the front row that the crash test and scoring read. Each traffic tick copies every
    // row from the one behind it and refills row 4 from Schemi.
    Avversari[1] = {E::Im_Blank, E::Im_Avv11, E::Im_Avv12, E::Im_Avv13};
    Avversari[2] = {E::Im_Blank, E::Im_Avv21, E::Im_Avv22, E::Im_Avv23};
    Avversari[3] = {E::Im_Blank, E::Im_Avv31, E::Im_Avv32, E::Im_Avv33};
    Avversari[4] = {E::Im_Blank, E::Im_Avv41, E::Im_Avv42, E::Im_Avv43};

    // Traffic patterns: rows 1-6 hold one or two opponents, rows 7-12 none
    Schemi = {};
    // The draw Estrai_Numero(14 - 2 * Velocita) + 1 picks a pattern. At speed 1 it picks from
    // 1..12, half of them empty; at speed 3 it picks from 1..8, so six in eight bring traffic.
    // Column 0 is lane padding.
    Schemi[1] = {false, true, false, false};
    Schemi[2] = {false, false, true, false};
    Schemi[3] = {false, false, false, true};
    Schemi[4] = {false, true, true, false};
    Schemi[5] = {false, true, false, true};
    Schemi[6] = {false, false, true, true};

    // Flags
    Acceso = false;
    In_Gioco = false;
    Tasto_Libero = false;
    Attesa_Continua = false;
    // Suono only gates the Play calls; files are still opened with sound off.
    Suono = true;

    // The two sound channels; a failure here leaves the tick channel unopened
    MediaPlayer1.FileName = soundFile("INIZIO");
    MediaPlayer1.Open();
    MediaPlayerTempo.FileName = soundFile("TEMPO");
    MediaPlayerTempo.Open();
}

// Lights only the game-over sign, dashboard and fixed zeros, and only while Acceso is set. Every
// other element is hidden and the four number positions are blanked.
void TForm1::Azzera_LCD()
{
    SetVisible(E::Im_GameOver, Acceso);
    SetVisible(E::Im_Cruscotto, Acceso);
    SetVisible(E::Im_Num00, Acceso);

    for (E id : {E::Im_Fuel1, E::Im_Fuel2, E::Im_Fuel3, E::Im_Speed1, E::Im_Speed2, E::Im_Speed3,
                 E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4,
                 E::Im_Semaforo1, E::Im_Semaforo2, E::Im_Semaforo3,
                 E::Im_Linea1sx, E::Im_Linea1dx, E::Im_Linea2sx, E::Im_Linea2dx,
                 E::Im_Linea3sx1, E::Im_Linea3sx2, E::Im_Linea3dx,
                 E::Im_Moto1, E::Im_Moto2, E::Im_Moto3})
        Hide(id);

    hideOpponents();

    for (E id : {E::Im_Chiave1, E::Im_Chiave2, E::Im_Pompa1, E::Im_Pompa2})
        Hide(id);

    // Blanking copies Im_Blank's picture in, because the number row shows digits by copying
    // pictures into these four elements, not by hiding them.
    for (int p = 1; p <= 4; ++p)
        Elements.copyPicture(Posizioni[p], E::Im_Blank);
}

// Stops all 19 timers created in the constructor. Intervals are kept, so a sped-up Timer_Pista
// keeps its interval until Proc_Gioca sets speed 1.
void TForm1::Azzera_Timer()
{
    for (CountdownTimer* t : {&Timer_MusicaAvvio, &Timer_Semaforo1, &Timer_Semaforo2, &Timer_Semaforo3,
                              &Timer_MusicaErrore, &Timer_Lampeggio1, &Timer_Lampeggio2, &Timer_Lampeggio3,
                              &Timer_MusicaLivello, &Timer_MusicaFine, &Timer_Continue,
                              &Timer_ChiaveOn, &Timer_ChiaveOff, &Timer_PompaOn, &Timer_PompaOff,
                              &Timer_Pista, &Timer_Avversari, &Timer_Benzina, &Timer_LampeggioBenzina})
        t->setEnabled(false);
}

// Reseeds from the UTC time of day, advances the generator once and scales the
// result to 0..n-1 with the upper half of a 64-bit product.
int32_t TForm1::Estrai_Numero(int32_t n)
{
    // Seeding from the clock on every call means that draws in the same millisecond scale one
    // value. At 1000 ms, Seme becomes 1631826825 and Estrai_Numero(36) returns 13, which gives a
    // 23000 ms wrench wait.
    Seme = static_cast<uint32_t>(utc_.msOfDayUtc());
    Seme = Seme * 134775813u + 1u;
    // Seme * n is below 2^32 * n, so the shifted result lies in 0..n-1 for positive n.
    return static_cast<int32_t>((static_cast<uint64_t>(Seme) * static_cast<uint32_t>(n)) >> 32);
}

// Stops only the riding and pickup timers. The fuel blink is left for Prepara_Gioco, which stops
// it itself.
void TForm1::stopRide()
{
    for (CountdownTimer* t : {&Timer_Pista, &Timer_Avversari, &Timer_Benzina, &Timer_ChiaveOn, &Timer_ChiaveOff,
                              &Timer_PompaOn, &Timer_PompaOff})
        t->setEnabled(false);
}

// Lane index 0, the Im_Blank padding, is skipped.
void TForm1::hideOpponents()
{
    for (size_t row = 1; row <= 4; ++row)
        for (size_t lane = 1; lane <= 3; ++lane)
            Hide(Avversari[row][lane]);
}

// The file is reopened for every effect, even with sound off. A failure raised by Open or Play
// ends the caller there, which is why each caller enables its timer after this call.
void TForm1::playEffect(const char* name)
{
    MediaPlayer1.FileName = soundFile(name);
    MediaPlayer1.Open();
    if (Suono)
        MediaPlayer1.Play();
}

} // namespace game
