// Fuel and pit services. (Being written.)
#include "game/form1.h"

namespace game {

void TForm1::Timer_BenzinaTimer() {}
void TForm1::Timer_LampeggioBenzinaTimer() {}
void TForm1::Timer_ChiaveOnTimer() {}
void TForm1::Timer_ChiaveOffTimer() {}
void TForm1::Timer_PompaOnTimer() {}
void TForm1::Timer_PompaOffTimer() {}
void TForm1::Aggiungi_Vita() {}
void TForm1::Aggiungi_Benzina() {}

} // namespace game
