#pragma once
// Countdown timers with the rules the game relies on:
//  - setting Enabled or Interval to the value it already holds does nothing;
//  - a new value cancels the countdown in progress and, when the timer is then
//    enabled with a non-zero interval and a handler, starts a full one at once;
//  - the first tick comes one interval after the start, never at once; ticks
//    repeat every interval while the timer stays enabled;
//  - a handler that disables its own timer gets exactly one tick.
// One TimerQueue holds every countdown with its due time and delivers ticks one at
// a time, each handler to its end, in due order (ties: the order they were started).
// A driver decides when "now" moves: the virtual timeline in tests, one precise Qt
// timer in the application.

#include "platform/clock.h"
#include "platform/errors.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CountdownTimer;

class TimerQueue {
public:
    explicit TimerQueue(const MonotonicClock& clock);
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // Where an error escaping a tick handler goes. Without one it is dropped.
    void setErrorDisplay(ErrorDisplay* display) { errors_ = display; }
    // Called whenever the earliest due time may have changed (the driver re-arms).
    void setScheduleListener(std::function<void()> listener) { listener_ = std::move(listener); }

    const MonotonicClock& clock() const { return clock_; }
    // The earliest due time of any running countdown.
    std::optional<int64_t> nextDue() const;
    // Delivers the earliest tick if it is due at or before the clock's now.
    // Returns false when nothing was due. Never re-enters a running handler.
    bool deliverOne();
    // Delivers every tick due at or before the clock's now, one at a time.
    void deliverDue();

private:
    friend class CountdownTimer;
    void attach(CountdownTimer* timer);
    void detach(CountdownTimer* timer);
    void changed();
    CountdownTimer* earliest() const;

    const MonotonicClock& clock_;
    ErrorDisplay* errors_ = nullptr;
    std::function<void()> listener_;
    std::vector<CountdownTimer*> timers_;
    uint64_t nextSeq_ = 0;
    bool delivering_ = false;
};

class CountdownTimer {
public:
    // A new timer is enabled with 1000 ms, as the component's defaults; pass the
    // stored values to create it as designed without starting anything.
    explicit CountdownTimer(TimerQueue& queue, std::string name = {}, bool enabled = true,
                            int32_t interval = 1000);
    ~CountdownTimer();
    CountdownTimer(const CountdownTimer&) = delete;
    CountdownTimer& operator=(const CountdownTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int32_t Interval() const { return interval_; }
    void setInterval(int32_t interval);
    // Assigning a handler restarts the countdown like a new value does.
    void setOnTimer(std::function<void()> handler);

    const std::string& name() const { return name_; }
    // Counting down: enabled, with a non-zero interval and a handler.
    bool running() const { return running_; }
    int64_t dueAt() const { return due_; }

private:
    friend class TimerQueue;
    void restart();

    TimerQueue& queue_;
    std::string name_;
    bool enabled_;
    int32_t interval_;
    std::function<void()> onTimer_;
    bool running_ = false;
    int64_t due_ = 0;
    uint64_t seq_ = 0;
};

// A clock that moves only when told, and a queue on it: tests drive the game with it.
class VirtualClock final : public MonotonicClock {
public:
    int64_t nowMs() const override { return now_; }
    void set(int64_t now) { now_ = now; }

private:
    int64_t now_ = 0;
};

class VirtualTimeline {
public:
    VirtualTimeline() : queue_(clock_) {}
    TimerQueue& queue() { return queue_; }
    const VirtualClock& clock() const { return clock_; }
    int64_t now() const { return clock_.nowMs(); }
    // Moves time forward by ms, delivering every tick that falls due on its exact
    // due time; the clock reads that time while the handler runs.
    void advance(int64_t ms);
    // Moves to an absolute time (not backwards).
    void advanceTo(int64_t t);

private:
    VirtualClock clock_;
    TimerQueue queue_;
};

} // namespace platform
