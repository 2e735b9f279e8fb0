// Level change, game over and continue.
//   Cambia_Livello: the ride stops and the level tune plays; 4500 ms later the track
//   is cleared and the next level starts, or, after level 5, the game-over tune.
//   Game_Over: the game-over tune; 4000 ms later the continue offer (10000 ms), or
//   the idle picture once the game was completed.
#include "game/form1.h"

namespace game {

using E = ElementId;

// The level's target is reached; the traffic tick may call this twice in one tick,
// which reopens the tune but leaves the running tune timer as it is.
void TForm1::Cambia_Livello()
{
    stopRide();

    playEffect("LIVELLO");
    Timer_MusicaLivello.setEnabled(true);
}

// The game is lost, or completed: the LCD stays as it is while the tune plays.
void TForm1::Game_Over()
{
    playEffect("GAMEOVER");
    Timer_MusicaFine.setEnabled(true);
}

// End of the level tune. If the start tune or the game-over tune cannot be opened,
// this timer keeps running and the step comes again; the level is then raised only
// while the completed level is still pending (its points still reach its target,
// which the failed level start has reset), and never past 6.
void TForm1::Timer_MusicaLivelloTimer()
{
    for (E id : {E::Im_Chiave1, E::Im_Chiave2, E::Im_Pompa1, E::Im_Pompa2})
        Hide(id);
    hideOpponents();

    if (Livello < 6 && Punti_Livello >= Traguardo)
        Livello = Livello + 1;

    if (Livello >= 6)
        Game_Over();
    else
        Prepara_Gioco();
    Timer_MusicaLivello.setEnabled(false);
}

// End of the game-over tune: the end of a completed game, or the continue offer.
void TForm1::Timer_MusicaFineTimer()
{
    if (Livello >= 6) {
        In_Gioco = false;
        Attesa_Continua = false;
        Azzera_LCD();
        Azzera_Timer();
    } else {
        Attesa_Continua = true;
        Elements.copyPicture(Posizioni[1], E::Im_Blank);
        Elements.copyPicture(Posizioni[2], E::Im_NumC);
        Elements.copyPicture(Posizioni[3], Cifre[0]);
        Elements.copyPicture(Posizioni[4], E::Im_NumN);
        Hide(E::Im_Num00);
        Timer_MusicaFine.setEnabled(false);
        Timer_Continue.setEnabled(true);
    }
}

// The continue offer lapsed: the game ends and the hand-held goes idle.
void TForm1::Timer_ContinueTimer()
{
    In_Gioco = false;
    Attesa_Continua = false;
    Azzera_LCD();
    Azzera_Timer();
    Timer_Continue.setEnabled(false);
}

} // namespace game
