#include "win32/timer_driver.h"

#include <algorithm>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace win32 {

TimerDriver::TimerDriver(platform::TimerQueue& queue) : queue_(queue)
{
    // A high-resolution timer wakes on time without raising the system's timer
    // resolution; where the system has none, a plain one.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer_)
        timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    queue_.setScheduleListener([this] { rearm(); });
    rearm();
}

TimerDriver::~TimerDriver()
{
    queue_.setScheduleListener({});
    if (timer_)
        CloseHandle(timer_);
}

void TimerDriver::rearm()
{
    if (waking_)
        return;   // wake() re-arms once the due ticks are delivered
    const auto due = queue_.nextDue();
    if (!due) {
        CancelWaitableTimer(timer_);
        if (modalWindow_)
            KillTimer(modalWindow_, kModalTimerId);
        return;
    }
    const int64_t waitMs = std::clamp<int64_t>(*due - queue_.clock().nowMs(), 0, 24 * 3600 * 1000);
    LARGE_INTEGER when;
    when.QuadPart = waitMs > 0 ? -waitMs * 10000 : -1;   // relative, in 100 ns units
    SetWaitableTimer(timer_, &when, 0, nullptr, nullptr, FALSE);
    if (modalWindow_)
        SetTimer(modalWindow_, kModalTimerId, static_cast<UINT>(std::max<int64_t>(waitMs, USER_TIMER_MINIMUM)), nullptr);
}

void TimerDriver::wake()
{
    waking_ = true;
    queue_.deliverDue();
    waking_ = false;
    rearm();
}

void TimerDriver::setModal(HWND window, bool modal)
{
    if (modalWindow_)
        KillTimer(modalWindow_, kModalTimerId);
    modalWindow_ = modal ? window : nullptr;
    rearm();
}

} // namespace win32
