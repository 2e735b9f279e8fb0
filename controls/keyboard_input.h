#pragma once
// Delivers the keyboard to the form as a held key behaves on the platform the game was
// written for: every press and release goes to FormKeyDown / FormKeyUp, and a held START
// (CTRL) repeats its press on the timer queue, kRepeatDelayMs after the press and then
// every kRepeatIntervalMs, until its release or until the window loses the keyboard.
// The platform's own repeats of START are dropped (X11 and Wayland never send them,
// Windows and browsers do, each at its own rate), so a held START retries a pit service
// at the same rate everywhere and on the game's clock. The other keys' repeats are the
// platform's and pass as they come: the arrows' latch makes them count once.

#include "game/form1.h"
#include "platform/timers.h"

namespace controls {

class KeyboardInput {
public:
    static constexpr int32_t kRepeatDelayMs = 500;
    static constexpr int32_t kRepeatIntervalMs = 33;

    KeyboardInput(game::TForm1& form, platform::TimerQueue& timers);
    KeyboardInput(const KeyboardInput&) = delete;
    KeyboardInput& operator=(const KeyboardInput&) = delete;

    // platformRepeat: the platform marked this press as its own auto-repeat.
    void keyDown(uint16_t key, game::ShiftState shift, bool platformRepeat = false);
    void keyUp(uint16_t key, game::ShiftState shift);
    // The window lost the keyboard: keys released elsewhere never come back, so START
    // stops repeating.
    void keyboardLost();

    bool startRepeating() const { return repeat_.Enabled(); }

private:
    void repeatTick();

    game::TForm1& form_;
    platform::CountdownTimer repeat_;
    game::ShiftState startShift_;
};

} // namespace controls
