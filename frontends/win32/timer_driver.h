#pragma once
// Drives the game's timer queue from one waitable timer, armed for the earliest due
// time and re-armed whenever the schedule changes: nothing wakes the program while
// nothing is due. The message loop waits on handle() together with the window
// messages. While a modal loop of the system runs (the popup menu, a move by the
// title bar), which does not wait on the handle, a window timer on the main window
// stands in for it.

#include "platform/timers.h"

#include <windows.h>

namespace win32 {

class TimerDriver {
public:
    explicit TimerDriver(platform::TimerQueue& queue);
    ~TimerDriver();
    TimerDriver(const TimerDriver&) = delete;
    TimerDriver& operator=(const TimerDriver&) = delete;

    HANDLE handle() const { return timer_; }
    // The waitable timer fired (or the stand-in window timer did): delivers what is due.
    void wake();
    // A modal loop of the system starts or ends on this window.
    void setModal(HWND window, bool modal);
    static constexpr UINT_PTR kModalTimerId = 0x7D01;

private:
    void rearm();

    platform::TimerQueue& queue_;
    HANDLE timer_ = nullptr;
    HWND modalWindow_ = nullptr;
    bool waking_ = false;
};

} // namespace win32
