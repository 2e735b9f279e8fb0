// Lateness of the Windows timer driver (one waitable timer armed for the earliest due
// time, waited on with the window messages): how long after its due time each tick's
// handler starts. The same plan as the Linux benchmark: several periodic countdowns per
// interval side by side, started at staggered moments, as the game's timers are.
//
//   timer_lateness.exe [seconds]     (default 60)
//
// Prints, per interval, the number of ticks and the median, p99 and maximum lateness.

#include "platform/clock.h"
#include "platform/timers.h"
#include "win32/timer_driver.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

int64_t nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

double percentile(std::vector<int64_t> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return static_cast<double>(v[i]) / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    platform::SystemMonotonicClock clock;
    platform::TimerQueue queue(clock);
    win32::TimerDriver driver(queue);

    const std::vector<std::pair<int, int>> plan{{100, 1}, {350, 2}, {500, 3}, {4125, 12}};
    std::map<int, std::vector<int64_t>> lateness;
    std::vector<std::unique_ptr<platform::CountdownTimer>> timers;
    // The staggered starts, themselves countdowns of the queue.
    std::vector<std::unique_ptr<platform::CountdownTimer>> starters;

    for (const auto& [interval, count] : plan) {
        for (int k = 0; k < count; ++k) {
            auto t = std::make_unique<platform::CountdownTimer>(queue, "t", false, interval);
            platform::CountdownTimer* raw = t.get();
            const int iv = interval;
            raw->setOnTimer([raw, iv, &lateness] {
                const int64_t dueUs = (raw->dueAt() - iv) * 1000;
                lateness[iv].push_back(nowUs() - dueUs);
            });
            auto start = std::make_unique<platform::CountdownTimer>(queue, "start", false, k * interval / count + 7 * k + 1);
            platform::CountdownTimer* s = start.get();
            s->setOnTimer([raw, s] {
                s->setEnabled(false);
                raw->setEnabled(true);
            });
            s->setEnabled(true);
            timers.push_back(std::move(t));
            starters.push_back(std::move(start));
        }
    }
    std::printf("timer driver lateness over %d s (ms after the due time)\n", seconds);
    std::fflush(stdout);

    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    HANDLE timer = driver.handle();
    while (GetTickCount64() < end) {
        const DWORD left = static_cast<DWORD>(end - GetTickCount64());
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &timer, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            driver.wake();
            continue;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }

    std::printf("%9s %7s %8s %8s %8s\n", "interval", "ticks", "median", "p99", "max");
    for (const auto& [interval, v] : lateness)
        std::printf("%7d ms %7zu %8.3f %8.3f %8.3f\n", interval, v.size(), percentile(v, 0.5), percentile(v, 0.99),
                    v.empty() ? 0.0 : static_cast<double>(*std::max_element(v.begin(), v.end())) / 1000.0);
    return 0;
}
