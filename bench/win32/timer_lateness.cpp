// Lateness of the Windows timer driver (one waitable timer armed for the earliest due
// time, waited on with the window messages): how long after its due time each tick's
// handler starts. The same plan as the Linux benchmark: several periodic countdowns per
// interval side by side, started at staggered moments, as the game's timers are.
//
//   timer_lateness.exe [seconds]     (default 60)
//
// Prints, per interval, the number of ticks and the median, p99 and maximum lateness.

#include "../lateness.h"
#include "platform/clock.h"
#include "platform/timers.h"
#include "win32/timer_driver.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

int main(int argc, char* argv[])
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    platform::SystemMonotonicClock clock;
    platform::TimerQueue queue(clock);
    win32::TimerDriver driver(queue);
    bench::LatenessLoad load(queue);
    load.printHeader(seconds);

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

    load.printReport();
    return 0;
}
