#include "qt/key_repeat.h"

#include "qt/x11_keyboard.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <utility>

namespace qt {

KeyRepeat::KeyRepeat(Deliver deliver, KeyIsDown keyIsDown, RepeatTiming timing)
    : deliver_(std::move(deliver)), keyIsDown_(std::move(keyIsDown)), timing_(std::move(timing))
{
    if (!keyIsDown_)
        keyIsDown_ = [](quint32 scanCode) { return x11::keyIsDown(scanCode); };
    if (!timing_) {
        timing_ = []() -> std::optional<Timing> {
            const auto t = x11::repeatTiming();
            if (!t)
                return std::nullopt;
            return Timing{t->delayMs, t->intervalMs};
        };
    }
    connect(&ctrlRepeat_, &QTimer::timeout, this, &KeyRepeat::ctrlRepeatTick);
}

void KeyRepeat::press(const Key& key)
{
    // A release held back for this key: a press with its timestamp is the other half
    // of an auto-repeat pair; any other press means the key really went up meanwhile.
    for (auto it = heldBack_.begin(); it != heldBack_.end(); ++it) {
        if (it->scanCode != key.scanCode)
            continue;
        const HeldBackRelease release = *it;
        heldBack_.erase(it);
        if (release.timestamp != key.timestamp)
            deliverRelease(release.qtKey, release.modifiers);
        break;
    }
    if (key.qtKey == Qt::Key_Control) {
        if (key.autoRepeat)
            ctrlRepeat_.stop();   // the platform repeats CTRL itself
        else if (!ctrlRepeat_.isActive())
            startCtrlRepeat(key.modifiers);
    }
    deliver_(true, key.qtKey, key.modifiers);
}

void KeyRepeat::release(const Key& key)
{
    if (key.autoRepeat)
        return;
    if (keyIsDown_(key.scanCode).value_or(false)) {
        heldBack_.push_back({key.qtKey, key.scanCode, key.timestamp, key.modifiers});
        return;
    }
    deliverRelease(key.qtKey, key.modifiers);
}

void KeyRepeat::deliverRelease(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey == Qt::Key_Control)
        ctrlRepeat_.stop();
    deliver_(false, qtKey, modifiers);
}

void KeyRepeat::startCtrlRepeat(Qt::KeyboardModifiers modifiers)
{
    ctrlModifiers_ = modifiers | Qt::ControlModifier;
    const auto timing = timing_();
    const int rate = std::max(1, QGuiApplication::styleHints()->keyboardAutoRepeatRate());
    ctrlRepeatIntervalMs_ = timing ? timing->intervalMs : std::max(1, 1000 / rate);
    ctrlRepeat_.start(timing ? timing->delayMs : kDefaultRepeatDelayMs);
}

void KeyRepeat::ctrlRepeatTick()
{
    ctrlRepeat_.setInterval(ctrlRepeatIntervalMs_);
    deliver_(true, Qt::Key_Control, ctrlModifiers_);
}

void KeyRepeat::keyboardLost()
{
    ctrlRepeat_.stop();
    const auto held = std::exchange(heldBack_, {});
    for (const HeldBackRelease& release : held)
        deliverRelease(release.qtKey, release.modifiers);
}

} // namespace qt
