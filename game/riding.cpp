// Riding: track and traffic. (Being written.)
#include "game/form1.h"

namespace game {

void TForm1::Proc_Gioca() {}
void TForm1::Timer_PistaTimer() {}
void TForm1::Timer_AvversariTimer() {}

} // namespace game
