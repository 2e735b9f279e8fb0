#pragma once
// X11's auto-repeat pairs: X11 sends a release-press pair for every auto-repeat and Qt
// marks only the pairs it finds whole in its queue; for the rest the server's key state
// tells: a key still down was not released, so its release is held back until the press
// of the pair arrives (then dropped) or something shows the key really went up. What
// comes out is a held key as the core expects it: presses (the repeats marked) and one
// release. The repeat of a held START is the core's (controls::KeyboardInput).

#include <QtGlobal>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

namespace qt {

class KeyRepeat {
public:
    struct Key {
        int qtKey = 0;
        quint32 scanCode = 0;
        quint64 timestamp = 0;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat = false;
    };
    // What the game is given: a press (autoRepeat: one of the platform's repeats) or a
    // release of a Qt key.
    using Deliver = std::function<void(bool press, int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat)>;
    // Whether the key with this scan code is down now (none: not known).
    using KeyIsDown = std::function<std::optional<bool>(quint32 scanCode)>;

    // Without the query: the X server's answer (none off X11).
    explicit KeyRepeat(Deliver deliver, KeyIsDown keyIsDown = {});

    void press(const Key& key);
    void release(const Key& key);
    // The keyboard left the window: a release held back is a release.
    void keyboardLost();

    int heldBack() const { return static_cast<int>(heldBack_.size()); }

private:
    Deliver deliver_;
    KeyIsDown keyIsDown_;
    struct HeldBackRelease {
        int qtKey;
        quint32 scanCode;
        quint64 timestamp;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<HeldBackRelease> heldBack_;
};

} // namespace qt
