#pragma once
// What screen readers see of the program's own window classes: the main window as a
// window, the splash and about windows as dialogs, the splash's addresses as links
// that can be pressed, the LCD's parts as static text; on X11, positions and sizes
// in screen pixels at any display scale. Installed once, before the windows are created.

#include "face/readout.h"

#include <QWidget>

#include <array>
#include <functional>

class QAbstractButton;

namespace qt {
void installAccessibility();


// The face for screen readers, on the main window: invisible stand-ins over the case
// buttons and pad arms (named ON/OFF, SOUND, ACL, START and the four directions; a
// screen reader's press calls `press`), and one static text per part of the LCD (the
// number row, the bike, the opponents, lives, fuel, speed, start lights, pit signals,
// game over, sound) whose name is what that part shows; a change of it is announced.
// None of them draws or takes the mouse.
class AccessibleFace {
public:
    AccessibleFace(QWidget* window, std::function<void(face::ElementId)> press);
    // The face changed: the LCD texts follow.
    void changed(const face::Face& face);

private:
    std::array<QWidget*, face::kReadoutParts> parts_{};
};

} // namespace qt
