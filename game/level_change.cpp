// Level change, game over and continue. (Being written.)
#include "game/form1.h"

namespace game {

void TForm1::Cambia_Livello() {}
void TForm1::Game_Over() {}
void TForm1::Timer_MusicaLivelloTimer() {}
void TForm1::Timer_MusicaFineTimer() {}
void TForm1::Timer_ContinueTimer() {}

} // namespace game
