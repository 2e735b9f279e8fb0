#pragma once
// Wakes the timer queue on the Qt event loop: one precise single-shot timer is armed
// for the earliest due countdown and re-armed whenever the schedule changes. All the
// countdown rules live in the queue; Qt only says when.

#include "platform/timers.h"

#include <QObject>
#include <QTimer>

namespace qt {
class QtTimerDriver : public QObject {
    Q_OBJECT
public:
    explicit QtTimerDriver(platform::TimerQueue& queue, QObject* parent = nullptr);
    ~QtTimerDriver() override;

private:
    void rearm();
    void wake();

    platform::TimerQueue& queue_;
    QTimer timer_;
    bool waking_ = false;
};

} // namespace qt
