// Lateness of the application's timer driver in a real Qt event loop: how long after
// its due time each tick's handler starts. Several periodic countdowns per interval run
// side by side, started at staggered moments, as the game's timers do.
//
//   timer_lateness [seconds]     (default 60)
//
// Prints, per interval, the number of ticks and the median, p99 and maximum lateness.

#include "lateness.h"
#include "qt/qt_timer_driver.h"
#include "platform/clock.h"
#include "platform/timers.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    platform::SystemMonotonicClock clock;
    platform::TimerQueue queue(clock);
    qt::QtTimerDriver driver(queue);
    bench::LatenessLoad load(queue);

    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    load.printHeader(seconds);
    app.exec();
    load.printReport();
    return 0;
}
