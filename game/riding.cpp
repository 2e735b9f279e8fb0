// Riding: track and traffic.
#include "game/form1.h"

namespace game {

// The level start hands over here when the last start light goes out. The riding
// rules (track stripes, traffic, fuel and pit timers) are not built yet, so for now
// the level start ends with the board as the lights left it.
void TForm1::Proc_Gioca() {}

} // namespace game
