#pragma once
// What the X server knows about the keyboard that Qt's key events do not carry: whether
// a key is down right now, and the auto-repeat delay and interval the desktop set.
// Both answer nothing when the program does not run on X11.

#include <QtGlobal>

#include <optional>

namespace qt::x11 {

// Whether the key with this X keycode (QKeyEvent::nativeScanCode) is down on the server.
std::optional<bool> keyIsDown(quint32 keycode);

struct RepeatTiming {
    int delayMs;      // from the press to the first repeat
    int intervalMs;   // between repeats
};
std::optional<RepeatTiming> repeatTiming();

} // namespace qt::x11
