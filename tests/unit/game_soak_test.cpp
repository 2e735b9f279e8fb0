// The soak on the virtual clock, bounded for the suite: a fixed list of seeds, each
// for a few game-hours, with the sound files intact and with them broken, removed and
// restored at random. The invariants are listed in support/soak.h; bench/soak runs
// the same soak for as long as asked.
#include "support/soak.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kSeeds[] = {1, 2, 3};
// About 5 s in all in a Release build.
constexpr double kGameHoursIntact = 40.0;
constexpr double kGameHoursBroken = 20.0;

TEST(Soak, RandomInputBreaksNoInvariant)
{
    for (uint32_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        const gametest::SoakReport r = gametest::runSoak({seed, kGameHoursIntact, false});
        EXPECT_EQ(r.failureCount, 0u) << gametest::describe(r);
        EXPECT_GT(r.gamesCompleted, 0u) << "the soak reaches the end of level 5\n" << gametest::describe(r);
        EXPECT_GT(r.continues, 0u) << "and takes continue offers\n" << gametest::describe(r);
    }
}

TEST(Soak, RandomInputWithBrokenSoundFilesBreaksNoInvariant)
{
    for (uint32_t seed : kSeeds) {
        SCOPED_TRACE(seed);
        const gametest::SoakReport r = gametest::runSoak({seed, kGameHoursBroken, true});
        EXPECT_EQ(r.failureCount, 0u) << gametest::describe(r);
        EXPECT_GT(r.errorsShown, 0u) << gametest::describe(r);
    }
}

} // namespace
