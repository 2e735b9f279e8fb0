#pragma once
// What the sound benchmarks share, so that the game's path and the bare players are
// timed alike: the clocks, and the ride's tick plan (the tick every 600, 450 and 350 ms
// for N seconds each), printing "play tick TEMPO REALTIME_NS" per tick and
// "cpu riding CPU_MS WALL_MS" at its end. Windows' own headers only.

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace bench {

// Unix time in nanoseconds, as the sound server's timestamps are compared with.
inline int64_t realtimeNs()
{
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const int64_t ticks = (int64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime;   // 100 ns since 1601
    return (ticks - 116444736000000000LL) * 100;
}

// The process's CPU time, kernel and user, in milliseconds.
inline double cpuMs()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& f) { return double((int64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

// play() at each tick of the ride, the call's time printed after it.
template <typename Play>
void ride(int seconds, Play play)
{
    const double cpu = cpuMs();
    const ULONGLONG from = GetTickCount64();
    for (int interval : {600, 450, 350}) {
        const int count = seconds * 1000 / interval;
        const ULONGLONG start = GetTickCount64();
        for (int k = 1; k <= count; ++k) {
            const ULONGLONG due = start + static_cast<ULONGLONG>(k * interval);
            const ULONGLONG now = GetTickCount64();
            if (due > now)
                Sleep(static_cast<DWORD>(due - now));
            const int64_t t = realtimeNs();
            play();
            std::printf("play tick TEMPO %lld\n", static_cast<long long>(t));
        }
    }
    std::printf("cpu riding %.1f %llu\n", cpuMs() - cpu, static_cast<unsigned long long>(GetTickCount64() - from));
}

} // namespace bench
