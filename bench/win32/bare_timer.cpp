// The least a Windows program does for the timer-lateness benchmark's ticks: the same
// periodic countdowns (the same intervals, counts and staggered starts as
// bench/lateness.h) kept in a plain array, one high-resolution waitable timer armed for
// the earliest due time, waited on with the window messages as the game's loop waits.
// Windows' own libraries only.
//
//   bare_timer.exe [seconds]     (default 60)
//
// Prints, per interval, the number of ticks and the median, p99 and maximum lateness
// (ms after the due time), as timer_lateness.exe does.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

struct Countdown {
    int interval;
    long long dueUs;
};

long long nowUs()
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart / frequency * 1000000 + c.QuadPart % frequency * 1000000 / frequency;
}

double percentileMs(std::vector<long long> us, double p)
{
    if (us.empty())
        return 0;
    std::sort(us.begin(), us.end());
    const size_t i = std::min(us.size() - 1, static_cast<size_t>(p * static_cast<double>(us.size() - 1) + 0.5));
    return static_cast<double>(us[i]) / 1000.0;
}

} // namespace

int main(int argc, char* argv[])
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::printf("bare waitable timer lateness over %d s (ms after the due time)\n", seconds);
    std::fflush(stdout);

    // Due times in whole milliseconds from the start, as the game's queue counts them.
    const long long origin = nowUs() / 1000 * 1000;
    std::vector<Countdown> countdowns;
    for (const auto& [interval, count] : std::vector<std::pair<int, int>>{{100, 1}, {350, 2}, {500, 3}, {4125, 12}})
        for (int k = 0; k < count; ++k)
            countdowns.push_back({interval, origin + (k * interval / count + 7 * k + 1 + interval) * 1000LL});
    std::map<int, std::vector<long long>> lateness;

    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer)
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    auto arm = [&] {
        long long first = countdowns.front().dueUs;
        for (const Countdown& c : countdowns)
            first = std::min(first, c.dueUs);
        const long long waitMs = std::max(0LL, (first - nowUs() + 999) / 1000);
        LARGE_INTEGER when;
        when.QuadPart = waitMs > 0 ? -waitMs * 10000 : -1;
        SetWaitableTimer(timer, &when, 0, nullptr, nullptr, FALSE);
    };
    arm();

    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    while (GetTickCount64() < end) {
        const DWORD left = static_cast<DWORD>(end - GetTickCount64());
        const DWORD woke = MsgWaitForMultipleObjectsEx(1, &timer, left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            const long long now = nowUs();
            for (Countdown& c : countdowns) {
                if (c.dueUs > now)
                    continue;
                lateness[c.interval].push_back(now - c.dueUs);
                // The next period; periods missed meanwhile are skipped.
                while (c.dueUs <= now)
                    c.dueUs += c.interval * 1000LL;
            }
            arm();
            continue;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    CloseHandle(timer);

    std::printf("%9s %7s %8s %8s %8s\n", "interval", "ticks", "median", "p99", "max");
    for (const auto& [interval, v] : lateness)
        std::printf("%7d ms %7zu %8.3f %8.3f %8.3f\n", interval, v.size(), percentileMs(v, 0.5), percentileMs(v, 0.99),
                    v.empty() ? 0.0 : static_cast<double>(*std::max_element(v.begin(), v.end())) / 1000.0);
    return 0;
}
