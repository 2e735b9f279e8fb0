#include "qt/key_repeat.h"

#include "qt/x11_keyboard.h"

#include <utility>

namespace qt {

KeyRepeat::KeyRepeat(Deliver deliver, KeyIsDown keyIsDown)
    : deliver_(std::move(deliver)), keyIsDown_(std::move(keyIsDown))
{
    if (!keyIsDown_)
        keyIsDown_ = [](quint32 scanCode) { return x11::keyIsDown(scanCode); };
}

void KeyRepeat::press(const Key& key)
{
    // A release held back for this key: a press with its timestamp is the other half
    // of an auto-repeat pair; any other press means the key really went up meanwhile.
    bool pairPress = key.autoRepeat;
    for (auto it = heldBack_.begin(); it != heldBack_.end(); ++it) {
        if (it->scanCode != key.scanCode)
            continue;
        const HeldBackRelease release = *it;
        heldBack_.erase(it);
        if (release.timestamp != key.timestamp)
            deliver_(false, release.qtKey, release.modifiers, false);
        else
            pairPress = true;
        break;
    }
    deliver_(true, key.qtKey, key.modifiers, pairPress);
}

void KeyRepeat::release(const Key& key)
{
    if (key.autoRepeat)
        return;
    if (keyIsDown_(key.scanCode).value_or(false)) {
        heldBack_.push_back({key.qtKey, key.scanCode, key.timestamp, key.modifiers});
        return;
    }
    deliver_(false, key.qtKey, key.modifiers, false);
}

void KeyRepeat::keyboardLost()
{
    const auto held = std::exchange(heldBack_, {});
    for (const HeldBackRelease& release : held)
        deliver_(false, release.qtKey, release.modifiers, false);
}

} // namespace qt
