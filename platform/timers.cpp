#include "platform/timers.h"

#include <algorithm>

namespace platform {

TimerQueue::TimerQueue(const MonotonicClock& clock) : clock_(clock) {}

void TimerQueue::attach(CountdownTimer* timer) { timers_.push_back(timer); }

void TimerQueue::detach(CountdownTimer* timer)
{
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
    changed();
}

namespace {

// Where a tick's failure goes when the queue has no error display.
ErrorDisplay& droppedErrors()
{
    struct Dropped final : ErrorDisplay {
        void showError(const std::string&) override {}
    };
    static Dropped dropped;
    return dropped;
}

} // namespace

void TimerQueue::changed()
{
    // A handler's changes are told once, after it returns.
    if (delivering_)
        return;
    if (listener_)
        listener_();
}

CountdownTimer* TimerQueue::earliest() const
{
    CountdownTimer* best = nullptr;
    for (CountdownTimer* t : timers_) {
        if (!t->running_)
            continue;
        if (!best || t->due_ < best->due_ || (t->due_ == best->due_ && t->seq_ < best->seq_))
            best = t;
    }
    return best;
}

std::optional<int64_t> TimerQueue::nextDue() const
{
    if (const CountdownTimer* t = earliest())
        return t->due_;
    return std::nullopt;
}

bool TimerQueue::deliverOne()
{
    if (delivering_)
        return false;
    CountdownTimer* t = earliest();
    const int64_t now = clock_.nowMs();
    if (!t || t->due_ > now)
        return false;

    // The next period is counted from this one's due time, so periodic ticks do not
    // drift; periods missed while the program was busy are skipped, not queued up.
    const int64_t interval = t->interval_;
    t->due_ += interval;
    if (t->due_ <= now)
        t->due_ += ((now - t->due_) / interval + 1) * interval;

    // A failure ends the handler; the timer stays as the handler left it, so a one-shot
    // that failed before stopping itself ticks again one interval later.
    delivering_ = true;
    guarded(errors_ ? *errors_ : droppedErrors(), t->onTimer_);
    delivering_ = false;
    if (listener_)
        listener_();
    return true;
}

void TimerQueue::deliverDue()
{
    while (deliverOne()) {
    }
}

CountdownTimer::CountdownTimer(TimerQueue& queue, std::string name, bool enabled, int32_t interval)
    : queue_(queue), name_(std::move(name)), enabled_(enabled), interval_(interval)
{
    queue_.attach(this);
}

CountdownTimer::~CountdownTimer() { queue_.detach(this); }

void CountdownTimer::restart()
{
    running_ = enabled_ && interval_ > 0 && static_cast<bool>(onTimer_);
    if (running_) {
        due_ = queue_.clock_.nowMs() + interval_;
        seq_ = queue_.nextSeq_++;
    }
    queue_.changed();
}

void CountdownTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    restart();
}

void CountdownTimer::setInterval(int32_t interval)
{
    if (interval == interval_)
        return;
    interval_ = interval;
    restart();
}

void CountdownTimer::setOnTimer(std::function<void()> handler)
{
    onTimer_ = std::move(handler);
    restart();
}

void VirtualTimeline::advanceTo(int64_t t)
{
    while (true) {
        const auto due = queue_.nextDue();
        if (!due || *due > t)
            break;
        if (*due > clock_.nowMs())
            clock_.set(*due);
        queue_.deliverOne();
    }
    if (t > clock_.nowMs())
        clock_.set(t);
}

void VirtualTimeline::advance(int64_t ms) { advanceTo(clock_.nowMs() + ms); }

} // namespace platform
