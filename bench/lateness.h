#pragma once
// The timer-lateness benchmark's load and report, shared by the desktop and Windows
// builds: countdowns at the game's periodic intervals on the real clock, each tick noting
// how long after its due time it came. Each build's main() drives the queue with its own
// timer driver and event loop.

#include "platform/timers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace bench {

inline int64_t nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

inline double percentileMs(std::vector<int64_t> us, double p)
{
    if (us.empty())
        return 0;
    std::sort(us.begin(), us.end());
    const size_t i = std::min(us.size() - 1, static_cast<size_t>(p * static_cast<double>(us.size() - 1) + 0.5));
    return static_cast<double>(us[i]) / 1000.0;
}

class LatenessLoad {
public:
    // Creates the timers (interval, how many): the stripes, the traffic at two speeds,
    // and a dozen slow ones; each starts after a staggered delay, itself a countdown of
    // the queue, so the ticks of one interval do not all coincide.
    explicit LatenessLoad(platform::TimerQueue& queue)
    {
        const std::vector<std::pair<int, int>> plan{{100, 1}, {350, 2}, {500, 3}, {4125, 12}};
        for (const auto& [interval, count] : plan) {
            for (int k = 0; k < count; ++k) {
                auto t = std::make_unique<platform::CountdownTimer>(queue, "t", false, interval);
                platform::CountdownTimer* raw = t.get();
                const int iv = interval;
                raw->setOnTimer([this, raw, iv] {
                    // The queue has already counted the next period: this tick was due
                    // one interval before it.
                    const int64_t dueUs = (raw->dueAt() - iv) * 1000;
                    lateness_[iv].push_back(nowUs() - dueUs);
                });
                auto start =
                    std::make_unique<platform::CountdownTimer>(queue, "start", false, k * interval / count + 7 * k + 1);
                platform::CountdownTimer* s = start.get();
                s->setOnTimer([raw, s] {
                    s->setEnabled(false);
                    raw->setEnabled(true);
                });
                s->setEnabled(true);
                timers_.push_back(std::move(t));
                timers_.push_back(std::move(start));
            }
        }
    }

    void printHeader(int seconds) const
    {
        std::printf("timer driver lateness over %d s (ms after the due time)\n", seconds);
        std::fflush(stdout);
    }

    void printReport() const
    {
        std::printf("%9s %7s %8s %8s %8s\n", "interval", "ticks", "median", "p99", "max");
        for (const auto& [interval, v] : lateness_)
            std::printf("%7d ms %7zu %8.3f %8.3f %8.3f\n", interval, v.size(), percentileMs(v, 0.5),
                        percentileMs(v, 0.99),
                        v.empty() ? 0.0 : static_cast<double>(*std::max_element(v.begin(), v.end())) / 1000.0);
    }

private:
    std::map<int, std::vector<int64_t>> lateness_;
    std::vector<std::unique_ptr<platform::CountdownTimer>> timers_;
};

} // namespace bench
