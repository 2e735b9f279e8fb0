#include "controls/keyboard_input.h"

namespace controls {

KeyboardInput::KeyboardInput(game::TForm1& form, platform::TimerQueue& timers)
    : form_(form), repeat_(timers, "START repeat", false, kRepeatDelayMs)
{
    repeat_.setOnTimer([this] { repeatTick(); });
}

void KeyboardInput::keyDown(uint16_t key, game::ShiftState shift, bool platformRepeat)
{
    if (key == game::vk::Control) {
        if (platformRepeat)
            return;
        // A press of its own (also one whose release never came): the delay starts again.
        startShift_ = shift;
        startShift_.ctrl = true;
        repeat_.setEnabled(false);
        repeat_.setInterval(kRepeatDelayMs);
        repeat_.setEnabled(true);
    }
    form_.entry([&] { form_.FormKeyDown(key, shift); });
}

void KeyboardInput::keyUp(uint16_t key, game::ShiftState shift)
{
    if (key == game::vk::Control)
        repeat_.setEnabled(false);
    form_.entry([&] { form_.FormKeyUp(key, shift); });
}

void KeyboardInput::keyboardLost() { repeat_.setEnabled(false); }

void KeyboardInput::repeatTick()
{
    // After the first repeat the countdown runs at the repeat interval.
    repeat_.setInterval(kRepeatIntervalMs);
    form_.entry([&] { form_.FormKeyDown(game::vk::Control, startShift_); });
}

} // namespace controls
