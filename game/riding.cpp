// Riding: the bike on the road, the track-side stripes scrolling towards it and the
// traffic tick that moves the opponents, crashes, scores and draws a new far row.
#include "game/form1.h"

namespace game {

using E = ElementId;

namespace {

// Milliseconds between track steps and between traffic ticks, by speed.
struct SpeedIntervals {
    int32_t track, traffic;
};
constexpr SpeedIntervals kSpeeds[] = {{0, 0}, {380, 600}, {250, 450}, {100, 350}};

} // namespace

void TForm1::setSpeedIntervals(int32_t speed)
{
    Timer_Pista.setInterval(kSpeeds[speed].track);
    Timer_Avversari.setInterval(kSpeeds[speed].traffic);
}

void TForm1::Proc_Gioca()
{
    Corsia = 2;
    Hide(E::Im_Moto1);
    Show(E::Im_Moto2);
    Hide(E::Im_Moto3);

    Velocita = 1;
    setSpeedIntervals(1);

    Show(E::Im_Speed1);
    Hide(E::Im_Speed2);
    Hide(E::Im_Speed3);

    // Riding always starts from the far row of stripes alone.
    Show(E::Im_Linea3sx1);
    Show(E::Im_Linea3sx2);
    Show(E::Im_Linea3dx);
    Hide(E::Im_Linea2sx);
    Hide(E::Im_Linea2dx);
    Hide(E::Im_Linea1sx);
    Hide(E::Im_Linea1dx);

    Timer_Pista.setEnabled(true);
    Timer_Avversari.setEnabled(true);
    Timer_Benzina.setEnabled(true);

    // A wrench is offered only below four lives, a pump only below a full tank.
    if (Vite < 4) {
        const int32_t r = Estrai_Numero(36);
        Timer_ChiaveOn.setInterval((r + 10) * 1000);
        Timer_ChiaveOn.setEnabled(true);
    }
    if (Benzina < 3) {
        const int32_t r = Estrai_Numero(26);
        Timer_PompaOn.setInterval((r + 10) * 1000);
        Timer_PompaOn.setEnabled(true);
    }
}

// One stripe step. Each test reads the stripes as the steps before it left them; from
// the far row alone this cycles far row -> middle row -> near row -> far row.
void TForm1::Timer_PistaTimer()
{
    SetVisible(E::Im_Linea3sx1, !Visible(E::Im_Linea3sx1));
    SetVisible(E::Im_Linea3sx2, !Visible(E::Im_Linea3sx2));
    SetVisible(E::Im_Linea3dx, Visible(E::Im_Linea3sx1));

    if (!Visible(E::Im_Linea3sx1) && !Visible(E::Im_Linea2sx)) {
        Show(E::Im_Linea2sx);
        SetVisible(E::Im_Linea2dx, Visible(E::Im_Linea2sx));
    }

    if (Visible(E::Im_Linea3sx1) && Visible(E::Im_Linea2sx)) {
        SetVisible(E::Im_Linea3sx1, !Visible(E::Im_Linea3sx1));
        SetVisible(E::Im_Linea3sx2, !Visible(E::Im_Linea3sx2));
        SetVisible(E::Im_Linea3dx, Visible(E::Im_Linea3sx1));
        SetVisible(E::Im_Linea2sx, !Visible(E::Im_Linea2sx));
        SetVisible(E::Im_Linea2dx, Visible(E::Im_Linea2sx));
        SetVisible(E::Im_Linea1sx, !Visible(E::Im_Linea1sx));
        SetVisible(E::Im_Linea1dx, Visible(E::Im_Linea1sx));
    }

    if (Visible(E::Im_Linea3sx1) && Visible(E::Im_Linea1sx)) {
        Hide(E::Im_Linea1sx);
        SetVisible(E::Im_Linea1dx, Visible(E::Im_Linea1sx));
    }
}

// The traffic tick: crash test, scoring of the front row, moving every row one
// nearer, a new far row, the tick sound.
void TForm1::Timer_AvversariTimer()
{
    // An opponent on the front row in the bike's lane: the crash takes over and this
    // tick does nothing more.
    if (Corsia >= 1 && Corsia <= 3 && Visible(Avversari[1][static_cast<size_t>(Corsia)])) {
        Proc_Errore();
        return;
    }

    // Every front-row opponent is passed. Reaching the level's target keeps the
    // completed hundreds only and changes level; the loop still goes on, so a second
    // opponent in the same tick scores, rounds and changes level again.
    for (size_t lane = 1; lane <= 3; ++lane) {
        if (!Visible(Avversari[1][lane]))
            continue;
        Punteggio += Velocita;
        Punti_Livello += Velocita;
        Trasforma_Score(Punteggio);
        if (Punti_Livello >= Traguardo) {
            Punteggio = (Punteggio / 100) * 100;
            Trasforma_Score(Punteggio);
            Cambia_Livello();
        }
    }

    for (size_t row = 1; row <= 3; ++row)
        for (size_t lane = 1; lane <= 3; ++lane)
            SetVisible(Avversari[row][lane], Visible(Avversari[row + 1][lane]));

    // The faster the ride, the fewer empty patterns can be drawn.
    const auto k = static_cast<size_t>(Estrai_Numero(14 - 2 * Velocita) + 1);
    for (size_t lane = 1; lane <= 3; ++lane)
        SetVisible(Avversari[4][lane], Schemi[k][lane]);

    // The tick's file was opened once at creation; an unopened channel fails here,
    // after the traffic has moved.
    if (Suono)
        MediaPlayerTempo.Play();
}

} // namespace game
