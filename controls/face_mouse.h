#pragma once
// Delivers the mouse to the face's elements as the form's controls receive it:
//  - a press goes to the topmost visible element under the pointer; a left press
//    makes that element hold the mouse until the left button is released, and every
//    move meanwhile goes to it, relative to it, even outside it;
//  - a left release ends the hold; after a plain press (not the second of a double
//    click) released inside the element, its click handler runs; then its mouse-up;
//  - the second press of a double click runs the click handler, then the mouse-down
//    with the double flag; its release runs no click;
//  - right and middle presses and releases go to the element under the pointer, or
//    to the holder while there is one;
//  - a left press, or a move with the left button up, while a hold is still recorded
//    means its release was lost: the hold ends with a mouse-up (no click) before the
//    press or move is delivered.
// Coordinates in and out are client pixels of the main window.

#include "game/form1.h"

#include <optional>

namespace controls {

using game::MouseButton;
using game::ShiftState;
using face::ElementId;

class FaceMouse {
public:
    explicit FaceMouse(game::TForm1& form) : form_(form) {}

    // doubleClick: this press is the second of a double click.
    void press(MouseButton button, int x, int y, ShiftState shift, bool doubleClick = false);
    void move(int x, int y, ShiftState shift);
    // Returns the element that received the release (nothing over a bare window).
    std::optional<ElementId> release(MouseButton button, int x, int y, ShiftState shift);

    // Ends the hold whose left release will not come (a menu took the mouse, or the
    // button is found up): the holder gets its mouse-up, without a click.
    void endLostHold(int x, int y);

    // The element holding the mouse, if any.
    std::optional<ElementId> holder() const { return holder_; }

private:
    void down(ElementId target, MouseButton button, ShiftState shift, int x, int y);
    void up(ElementId target, MouseButton button, ShiftState shift, int x, int y);
    void click(ElementId target);

    game::TForm1& form_;
    std::optional<ElementId> holder_;
    bool clicked_ = false;   // a plain left press is waiting for its release
};

} // namespace controls
