// The countdown rules on the virtual clock.
#include "platform/timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::CountdownTimer;
using platform::VirtualTimeline;

namespace {

// Collects the texts the queue shows instead of displaying them, so a test can compare them.
struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

// A timeline with a log of "name@time" for every tick.
struct TimerTest : ::testing::Test {
    VirtualTimeline tl;
    std::vector<std::string> log;

    // Logs each tick as the timer's name and the virtual time its handler ran, such as "t@150".
    void watch(CountdownTimer& t)
    {
        t.setOnTimer([this, &t] { log.push_back(t.name() + "@" + std::to_string(tl.now())); });
    }
    // Returns the ticks logged since the last call and empties the log, so each check sees only
    // its own window of time.
    std::vector<std::string> take()
    {
        auto out = log;
        log.clear();
        return out;
    }
};

using Log = std::vector<std::string>;

// Enabled at 50 with a 100 ms interval, the ticks fall at 150, then 250, 350 and 450 by the time
// the clock reaches 450.
TEST_F(TimerTest, FirstTickOneIntervalAfterStartThenEveryInterval)
{
    CountdownTimer t(tl.queue(), "t", false, 100);
    watch(t);
    tl.advance(50);
    t.setEnabled(true); // starts at 50
    tl.advance(99);
    EXPECT_TRUE(take().empty()) << "never at once, never early";
    tl.advance(1);
    EXPECT_EQ(take(), (Log{"t@150"}));
    tl.advance(300);
    EXPECT_EQ(take(), (Log{"t@250", "t@350", "t@450"}));
}

TEST_F(TimerTest, NewTimerIsEnabledWithOneSecond)
{
    CountdownTimer t(tl.queue(), "t");
    EXPECT_TRUE(t.Enabled());
    EXPECT_EQ(t.Interval(), 1000);
    EXPECT_FALSE(t.running()) << "no handler, no countdown";
    watch(t);
    tl.advance(1000);
    EXPECT_EQ(take(), (Log{"t@1000"}));
}

TEST_F(TimerTest, SettingTheValueItHoldsChangesNothing)
{
    CountdownTimer t(tl.queue(), "t", true, 100);
    watch(t);
    tl.advance(60);
    t.setEnabled(true);   // already enabled: the countdown goes on
    t.setInterval(100);   // same interval: the countdown goes on
    tl.advance(40);
    EXPECT_EQ(take(), (Log{"t@100"}));
}

// Setting a new interval at 90 restarts the count from 90, so the tick comes at 290 rather than at
// 100 or 200.
TEST_F(TimerTest, NewIntervalRestartsARunningCountdown)
{
    CountdownTimer t(tl.queue(), "t", true, 100);
    watch(t);
    tl.advance(90);
    t.setInterval(200);
    tl.advance(199);
    EXPECT_TRUE(take().empty());
    tl.advance(1);
    EXPECT_EQ(take(), (Log{"t@290"}));
}

// Each change comes 80 ms after the last, which is shorter than either interval, so no tick ever
// falls due. The loop ends at 800 with i = 9 setting 100, so the only tick is at 900.
TEST_F(TimerTest, BackToBackIntervalChangesHoldTheTickBack)
{
    CountdownTimer t(tl.queue(), "t", true, 100);
    watch(t);
    // Alternate faster than the intervals: each change restarts the count.
    for (int i = 0; i < 10; ++i) {
        tl.advance(80);
        t.setInterval(i % 2 ? 100 : 90);
    }
    EXPECT_TRUE(take().empty());
    tl.advance(100);
    EXPECT_EQ(take(), (Log{"t@900"}));
}

// Enabled at 1000 with the interval of 300, the first tick falls at 1300.
TEST_F(TimerTest, DisabledTimerWithNewIntervalStartsNothingUntilEnabled)
{
    CountdownTimer t(tl.queue(), "t", false, 100);
    watch(t);
    t.setInterval(300);
    EXPECT_FALSE(t.running());
    tl.advance(1000);
    EXPECT_TRUE(take().empty());
    t.setEnabled(true);
    tl.advance(300);
    EXPECT_EQ(take(), (Log{"t@1300"}));
}

TEST_F(TimerTest, ZeroIntervalNeverTicks)
{
    CountdownTimer t(tl.queue(), "t", true, 0);
    watch(t);
    EXPECT_FALSE(t.running());
    tl.advance(5000);
    EXPECT_TRUE(take().empty());
}

// a ticks at 100 and starts b inside its handler, so b ticks at 350, 600 and 850. a stops itself
// in the same handler and does not tick again.
TEST_F(TimerTest, HandlerThatStopsItsOwnTimerTicksOnceAndCanStartTheNext)
{
    CountdownTimer a(tl.queue(), "a", false, 100), b(tl.queue(), "b", false, 250);
    a.setOnTimer([&] {
        log.push_back("a@" + std::to_string(tl.now()));
        b.setEnabled(true);
        a.setEnabled(false);
    });
    watch(b);
    a.setEnabled(true);
    tl.advance(1000);
    EXPECT_EQ(take(), (Log{"a@100", "b@350", "b@600", "b@850"}));
}

// The next tick of a periodic timer is counted before its handler runs, so what the
// handler does to its own timer at its first tick decides the ticks that follow.
TEST_F(TimerTest, APeriodicHandlerThatChangesItsOwnTimerGetsWhatItSet)
{
    // Each case acts at the first tick, at 100. A new interval of 150 gives 250 and then 400.
    // Stopping and starting again restarts the count from 100, so it matches doing nothing.
    // Stopping alone leaves only the first tick.
    const struct {
        const char* change;
        void (*act)(CountdownTimer&);
        Log ticks;
    } cases[] = {
        {"nothing", [](CountdownTimer&) {}, {"t@100", "t@200", "t@300", "t@400"}},
        {"new interval", [](CountdownTimer& t) { t.setInterval(150); }, {"t@100", "t@250", "t@400"}},
        {"the interval it holds", [](CountdownTimer& t) { t.setInterval(100); }, {"t@100", "t@200", "t@300", "t@400"}},
        {"stop and start", [](CountdownTimer& t) {
             t.setEnabled(false);
             t.setEnabled(true);
         },
         {"t@100", "t@200", "t@300", "t@400"}},
        {"stop", [](CountdownTimer& t) { t.setEnabled(false); }, {"t@100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        VirtualTimeline timeline;
        Log ticks;
        // Each case gets its own timeline, so time spent by earlier cases does not shift the
        // expected ticks.
        CountdownTimer t(timeline.queue(), "t", false, 100);
        t.setOnTimer([&] {
            ticks.push_back("t@" + std::to_string(timeline.now()));
            // Only the first tick acts, so the later ticks show the schedule that the change
            // produced.
            if (ticks.size() == 1)
                c.act(t);
        });
        t.setEnabled(true);
        timeline.advance(400);
        EXPECT_EQ(ticks, c.ticks);
    }
}

TEST_F(TimerTest, StoppedTimerDeliversNoFurtherTick)
{
    CountdownTimer a(tl.queue(), "a", true, 100), b(tl.queue(), "b", true, 100);
    // a, due at the same moment as b but started first, stops b before b's tick.
    a.setOnTimer([&] {
        log.push_back("a@" + std::to_string(tl.now()));
        b.setEnabled(false);
    });
    watch(b);
    tl.advance(100);
    EXPECT_EQ(take(), (Log{"a@100"}));
}

TEST_F(TimerTest, TiesGoInTheOrderTheCountdownsWereStarted)
{
    // z is started at 0 and y at 100, and both fall due at 200. z started its countdown first, so
    // it ticks first.
    CountdownTimer x(tl.queue(), "x", false, 300), y(tl.queue(), "y", false, 100), z(tl.queue(), "z", false, 200);
    watch(x);
    watch(y);
    watch(z);
    z.setEnabled(true); // due 200
    tl.advance(100);
    y.setEnabled(true); // due 200, started after z
    tl.advance(0);
    x.setEnabled(true); // due 400: not in this window
    tl.advance(100);
    EXPECT_EQ(take(), (Log{"z@200", "y@200"}));
}

// Three intervals of 4125 ms give ticks at 4125, 8250 and 12375. Each throw is shown as its text
// and does not stop the timer.
TEST_F(TimerTest, ThrowingHandlerIsReportedAndTicksAgainOneIntervalLater)
{
    Recorder errors;
    tl.queue().setErrorDisplay(&errors);
    CountdownTimer t(tl.queue(), "t", false, 4125);
    int calls = 0;
    t.setOnTimer([&] {
        ++calls;
        log.push_back("t@" + std::to_string(tl.now()));
        throw platform::PlatformError("cannot open");
        // never reached: the handler would have stopped its own timer here
    });
    t.setEnabled(true);
    tl.advance(3 * 4125);
    EXPECT_EQ(take(), (Log{"t@4125", "t@8250", "t@12375"}));
    EXPECT_EQ(errors.shown, (std::vector<std::string>{"cannot open", "cannot open", "cannot open"}));
    EXPECT_TRUE(t.Enabled());
}

TEST_F(TimerTest, TickDueDuringAHandlerWaitsForItToReturn)
{
    CountdownTimer a(tl.queue(), "a", true, 100), b(tl.queue(), "b", true, 100);
    bool inA = false;
    bool overlapped = false;
    a.setOnTimer([&] {
        inA = true;
        // A nested attempt to deliver (as a nested event loop would) delivers nothing.
        EXPECT_FALSE(tl.queue().deliverOne());
        inA = false;
        log.push_back("a");
    });
    b.setOnTimer([&] {
        // Records whether b ever ran while a's handler was still on the stack.
        overlapped = overlapped || inA;
        log.push_back("b");
    });
    tl.advance(100);
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(take(), (Log{"a", "b"}));
}

TEST_F(TimerTest, ScheduleListenerHearsOfStartsAndStops)
{
    int heard = 0;
    tl.queue().setScheduleListener([&] { ++heard; });
    CountdownTimer t(tl.queue(), "t", false, 100);
    watch(t);
    // The count is zeroed after setup, so that only the enable and the disable below are counted.
    heard = 0;
    t.setEnabled(true);
    EXPECT_EQ(heard, 1);
    ASSERT_TRUE(tl.queue().nextDue().has_value());
    // Started at 0 with 100, the timer is due at 100. Stopping the only timer leaves the queue
    // with no due time.
    EXPECT_EQ(*tl.queue().nextDue(), 100);
    t.setEnabled(false);
    EXPECT_EQ(heard, 2);
    EXPECT_FALSE(tl.queue().nextDue().has_value());
}

} // namespace
