#pragma once
#include <cstdint>

namespace platform {

// Monotonic milliseconds: what countdowns are measured on.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual int64_t nowMs() const = 0;
};

// Time of day in UTC, in milliseconds since midnight (0 .. 86 399 999):
// what the random draw reseeds from.
class UtcClock {
public:
    virtual ~UtcClock() = default;
    virtual int32_t msOfDayUtc() const = 0;
};

// The real clocks of the machine.
class SystemMonotonicClock final : public MonotonicClock {
public:
    int64_t nowMs() const override;
};

class SystemUtcClock final : public UtcClock {
public:
    int32_t msOfDayUtc() const override;
};

// A UTC clock a test sets by hand.
class FixedUtcClock final : public UtcClock {
public:
    explicit FixedUtcClock(int32_t ms = 0) : ms_(ms) {}
    void set(int hour, int minute, int second, int millisecond)
    {
        ms_ = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
    }
    int32_t msOfDayUtc() const override { return ms_; }

private:
    int32_t ms_;
};

} // namespace platform
