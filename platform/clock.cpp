/*
 * Reads the machine's steady and system clocks in milliseconds.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

int64_t SystemMonotonicClock::nowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int32_t SystemUtcClock::msOfDayUtc() const
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    constexpr int64_t kDay = 86'400'000;
    // Adding kDay after the first % keeps pre-epoch times, whose remainder is negative, in range.
    return static_cast<int32_t>(((sinceEpoch % kDay) + kDay) % kDay);
}

} // namespace platform
