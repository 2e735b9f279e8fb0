#pragma once
// What the X server knows about the keyboard that Qt's key events do not carry: whether
// a key is down right now. It answers nothing when the program does not run on X11.

#include <QtGlobal>

#include <optional>

namespace qt::x11 {

// Whether the key with this X keycode (QKeyEvent::nativeScanCode) is down on the server.
std::optional<bool> keyIsDown(quint32 keycode);

} // namespace qt::x11
