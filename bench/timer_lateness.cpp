// Lateness of the application's timer driver in a real Qt event loop: how long after
// its due time each tick's handler starts. Several periodic countdowns per interval run
// side by side, started at staggered moments, as the game's timers do.
//
//   timer_lateness [seconds]     (default 60)
//
// Prints, per interval, the number of ticks and the median, p99 and maximum lateness.

#include "qt/qt_timer_driver.h"
#include "platform/clock.h"
#include "platform/timers.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace qt;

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
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;

    platform::SystemMonotonicClock clock;
    platform::TimerQueue queue(clock);
    QtTimerDriver driver(queue);

    const std::vector<std::pair<int, int>> plan{{100, 1}, {350, 2}, {500, 3}, {4125, 12}};
    std::map<int, std::vector<int64_t>> lateness;
    std::vector<std::unique_ptr<platform::CountdownTimer>> timers;

    for (const auto& [interval, count] : plan) {
        for (int k = 0; k < count; ++k) {
            auto t = std::make_unique<platform::CountdownTimer>(queue, "t", false, interval);
            platform::CountdownTimer* raw = t.get();
            const int iv = interval;
            raw->setOnTimer([raw, iv, &lateness] {
                // The queue has already counted the next period: this tick was due one
                // interval before it.
                const int64_t dueUs = (raw->dueAt() - iv) * 1000;
                lateness[iv].push_back(nowUs() - dueUs);
            });
            // Stagger the starts so the ticks of one interval do not all coincide.
            QTimer::singleShot(k * interval / count + 7 * k, [raw] { raw->setEnabled(true); });
            timers.push_back(std::move(t));
        }
    }
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    std::printf("timer driver lateness over %d s (ms after the due time)\n", seconds);
    app.exec();

    std::printf("%9s %7s %8s %8s %8s\n", "interval", "ticks", "median", "p99", "max");
    for (const auto& [interval, v] : lateness)
        std::printf("%7d ms %7zu %8.3f %8.3f %8.3f\n", interval, v.size(), percentile(v, 0.5), percentile(v, 0.99),
                    v.empty() ? 0.0 : static_cast<double>(*std::max_element(v.begin(), v.end())) / 1000.0);
    return 0;
}
