/*
 * Wakes the timer queue from the Qt event loop: one precise single-shot timer waits for the
 * queue's earliest due time, delivers what is due, then re-arms for the next.
 */
#include "qt/qt_timer_driver.h"

#include <algorithm>

namespace qt {
QtTimerDriver::QtTimerDriver(platform::TimerQueue& queue, QObject* parent) : QObject(parent), queue_(queue)
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &QtTimerDriver::wake);
    queue_.setScheduleListener([this] { rearm(); });
    rearm();
}

QtTimerDriver::~QtTimerDriver() { queue_.setScheduleListener({}); }

void QtTimerDriver::rearm()
{
    if (waking_)
        return; // wake() re-arms once the due ticks are delivered
    const auto due = queue_.nextDue();
    if (!due) {
        timer_.stop();
        return;
    }
    const int64_t wait = *due - queue_.clock().nowMs();
    // A due time already past fires at once; waits are capped at one day to fit QTimer's int.
    timer_.start(static_cast<int>(std::clamp<int64_t>(wait, 0, 24 * 3600 * 1000)));
}

void QtTimerDriver::wake()
{
    waking_ = true;
    queue_.deliverDue();
    waking_ = false;
    rearm();
}

} // namespace qt
