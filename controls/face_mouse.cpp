#include "controls/face_mouse.h"

namespace controls {

using E = ElementId;
using face::MouseEvents;

namespace {
int relX(ElementId id, int x) { return x - face::element(id).rect.left; }
int relY(ElementId id, int y) { return y - face::element(id).rect.top; }
} // namespace

void FaceMouse::down(ElementId target, MouseButton button, ShiftState shift, int x, int y)
{
    const int ex = relX(target, x), ey = relY(target, y);
    switch (face::element(target).events) {
    case MouseEvents::DragPair:
        form_.entry([&] { form_.FormMouseDown(target, button, shift, ex, ey); });
        break;
    case MouseEvents::CaseButton:
        form_.entry([&] {
            if (target == E::Im_OnOff)
                form_.Im_OnOffMouseDown(button, shift, ex, ey);
            else if (target == E::Im_Sound)
                form_.Im_SoundMouseDown(button, shift, ex, ey);
            else
                form_.Im_ACLMouseDown(button, shift, ex, ey);
        });
        break;
    case MouseEvents::None:
        break;
    }
}

void FaceMouse::up(ElementId target, MouseButton button, ShiftState shift, int x, int y)
{
    if (face::element(target).events != MouseEvents::CaseButton)
        return;
    const int ex = relX(target, x), ey = relY(target, y);
    form_.entry([&] {
        if (target == E::Im_OnOff)
            form_.Im_OnOffMouseUp(button, shift, ex, ey);
        else if (target == E::Im_Sound)
            form_.Im_SoundMouseUp(button, shift, ex, ey);
        else
            form_.Im_ACLMouseUp(button, shift, ex, ey);
    });
}

void FaceMouse::click(ElementId target)
{
    if (face::element(target).events != MouseEvents::CaseButton)
        return;
    form_.entry([&] {
        if (target == E::Im_OnOff)
            form_.Im_OnOffClick();
        else if (target == E::Im_Sound)
            form_.Im_SoundClick();
        else
            form_.Im_ACLClick();
    });
}

void FaceMouse::press(MouseButton button, int x, int y, ShiftState shift, bool doubleClick)
{
    // The left button went down again while still held: its release never came (the
    // window manager took it over a system move, or another window took the mouse).
    // That hold ends first, so this press goes where it lands.
    if (button == MouseButton::Left)
        endLostHold(x, y);
    const auto target = holder_ ? holder_ : form_.Elements.hitTest(x, y);
    if (!target)
        return;
    if (button == MouseButton::Left) {
        holder_ = target;
        clicked_ = !doubleClick;
        if (doubleClick) {
            shift.dbl = true;
            click(*target);
        }
    }
    down(*target, button, shift, x, y);
}

void FaceMouse::endLostHold(int x, int y)
{
    // As a release outside would end it, without a click: a case button's picture
    // comes back.
    if (!holder_)
        return;
    const ElementId stale = *holder_;
    holder_.reset();
    clicked_ = false;
    up(stale, MouseButton::Left, ShiftState{}, x, y);
}

void FaceMouse::move(int x, int y, ShiftState shift)
{
    // A hold with the left button up lost its release somewhere (released where the
    // window never heard of it, the grab taken away): it ends first.
    if (!shift.left)
        endLostHold(x, y);
    const auto target = holder_ ? holder_ : form_.Elements.hitTest(x, y);
    if (!target || face::element(*target).events != MouseEvents::DragPair)
        return;
    form_.entry([&] { form_.FormMouseMove(*target, shift, relX(*target, x), relY(*target, y)); });
}

std::optional<ElementId> FaceMouse::release(MouseButton button, int x, int y, ShiftState shift)
{
    std::optional<ElementId> target;
    if (button == MouseButton::Left && holder_) {
        target = holder_;
        holder_.reset();
        const bool wasClick = clicked_;
        clicked_ = false;
        if (wasClick && face::element(*target).rect.contains(x, y))
            click(*target);
    } else {
        target = holder_ ? holder_ : form_.Elements.hitTest(x, y);
    }
    if (target)
        up(*target, button, shift, x, y);
    return target;
}

} // namespace controls
