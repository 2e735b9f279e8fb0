// The main window's own handlers: first activation, and dragging the window by
// its face.
#include "game/form1.h"

namespace game {

void TForm1::FormActivate()
{
    if (!Primo_Avvio)
        return;
    Primo_Avvio = false;
    if (!window_)
        return;
    window_->showSplash();
    // An error raised during creation (a missing sound file) is already on screen:
    // its box goes above the splash so it can be read.
    errors_.windowShown();
}

// Every press on a drag element records the anchor, whatever the button.
void TForm1::FormMouseDown(ElementId, MouseButton, ShiftState, int x, int y)
{
    Mouse_X = x;
    Mouse_Y = y;
}

// With the left button held the window moves so that the pointer comes back to the
// anchor: first vertically, then horizontally, as two moves.
void TForm1::FormMouseMove(ElementId, ShiftState shift, int x, int y)
{
    if (!shift.left || !window_)
        return;
    window_->setTop(window_->Top() + y - Mouse_Y);
    window_->setLeft(window_->Left() + x - Mouse_X);
}

} // namespace game
