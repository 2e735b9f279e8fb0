#include "qt/x11_keyboard.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <X11/Xlib.h>
#endif

namespace qt::x11 {

namespace {
#if QT_CONFIG(xcb)
// Qt's own Xlib connection (thread-safe: the xcb platform initialises Xlib for threads).
Display* display()
{
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}
#endif
} // namespace

std::optional<bool> keyIsDown(quint32 keycode)
{
#if QT_CONFIG(xcb)
    Display* d = display();
    if (!d || keycode == 0 || keycode > 255)
        return std::nullopt;
    char keys[32] = {};
    XQueryKeymap(d, keys);
    return (static_cast<unsigned char>(keys[keycode / 8]) >> (keycode % 8) & 1u) != 0;
#else
    Q_UNUSED(keycode);
    return std::nullopt;
#endif
}

} // namespace qt::x11
