#pragma once
// Held keys as the game expects them: a held key repeats its press and is released once.
// X11 sends a release-press pair for every auto-repeat and Qt marks only the pairs it
// finds whole in its queue; for the rest the server's key state tells: a key still down
// was not released, so its release is held back until the press of the pair arrives
// (then dropped) or something shows the key really went up. Modifier keys never repeat
// on X11 or Wayland, yet a held START (CTRL) repeats its press: it is repeated here at
// the desktop's delay and rate until its release or the keyboard leaves the window.

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace qt {

class KeyRepeat : public QObject {
    Q_OBJECT
public:
    struct Key {
        int qtKey = 0;
        quint32 scanCode = 0;
        quint64 timestamp = 0;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat = false;
    };
    struct Timing {
        int delayMs;
        int intervalMs;
    };
    // What the game is given: a press (repeats included) or a release of a Qt key.
    using Deliver = std::function<void(bool press, int qtKey, Qt::KeyboardModifiers modifiers)>;
    // Whether the key with this scan code is down now (none: not known).
    using KeyIsDown = std::function<std::optional<bool>(quint32 scanCode)>;
    // The desktop's repeat delay and interval (none: not known).
    using RepeatTiming = std::function<std::optional<Timing>()>;

    // Without the two queries: the X server's answers (none off X11).
    explicit KeyRepeat(Deliver deliver, KeyIsDown keyIsDown = {}, RepeatTiming timing = {});

    void press(const Key& key);
    void release(const Key& key);
    // The keyboard left the window: CTRL stops repeating, a release held back is a release.
    void keyboardLost();

    bool ctrlRepeating() const { return ctrlRepeat_.isActive(); }
    int heldBack() const { return static_cast<int>(heldBack_.size()); }

    // The repeat delay where the desktop does not tell its own.
    static constexpr int kDefaultRepeatDelayMs = 500;

private:
    void deliverRelease(int qtKey, Qt::KeyboardModifiers modifiers);
    void startCtrlRepeat(Qt::KeyboardModifiers modifiers);
    void ctrlRepeatTick();

    Deliver deliver_;
    KeyIsDown keyIsDown_;
    RepeatTiming timing_;
    struct HeldBackRelease {
        int qtKey;
        quint32 scanCode;
        quint64 timestamp;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<HeldBackRelease> heldBack_;
    QTimer ctrlRepeat_;
    int ctrlRepeatIntervalMs_ = 0;
    Qt::KeyboardModifiers ctrlModifiers_;
};

} // namespace qt
