// Crash and lives. (Being written.)
#include "game/form1.h"

namespace game {

void TForm1::Proc_Errore() {}
void TForm1::Timer_MusicaErroreTimer() {}
void TForm1::Timer_Lampeggio1Timer() {}
void TForm1::Timer_Lampeggio2Timer() {}
void TForm1::Timer_Lampeggio3Timer() {}
void TForm1::Togli_Vita() {}

} // namespace game
