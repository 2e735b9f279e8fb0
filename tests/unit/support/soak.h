#pragma once
// A soak of the game machine on the virtual clock. Random input goes in through the
// same entries the window uses: keys tapped, held with auto-repeat or never released,
// stray key releases; clicks, double clicks, holds, drags and lost releases on the
// case with each mouse button; waits of every length. Between them a player, using
// only keys and clicks, switches on, starts games, takes offers, speeds up, steers
// round the traffic and collects pit signals, so games reach the later levels. Every
// so often the program starts over (a new machine, as after a restart). Optionally
// the sound files are broken, removed and restored at random meanwhile.
//
// After every input event and every instant at which ticks fall due these must hold:
//  - no level above 5 is started: the level's target is at most 500 and the level
//    display shows 1 to 5;
//  - Livello stays within 0..6;
//  - while the track runs, exactly one bike shows, the one of the lane;
//  - once set, the lane and the speed stay within 1..3;
//  - lives never go below 0; in a game the marks show min(lives, 4), the bare frame
//    staying for a lost last life (with sound faults a failed collecting chime may
//    leave fewer marks, never more);
//  - nothing escapes an entry; without sound faults no error is shown at all, with
//    them only the texts of a missing or broken sound file and of a closed channel.
//
// Shared by the unit test (a bounded run) and bench/soak (long runs).

#include <cstdint>
#include <string>
#include <vector>

namespace gametest {

struct SoakOptions {
    uint32_t seed = 1;
    double gameHours = 1.0;     // virtual time to cover
    bool breakSounds = false;   // break, remove and restore sound files at random
    size_t keptFailures = 20;   // failure texts kept in the report (all are counted)
};

struct SoakReport {
    int64_t virtualMs = 0;
    uint64_t inputs = 0;        // input events delivered
    uint64_t instants = 0;      // instants at which ticks fell due
    uint64_t checks = 0;        // invariant checks made
    uint64_t runs = 0;          // program runs (a new machine each)
    uint64_t gamesStarted = 0;
    uint64_t levelsCompleted = 0;
    uint64_t gamesCompleted = 0;
    uint64_t crashes = 0;
    uint64_t continues = 0;
    uint64_t soundFaults = 0;   // files broken, removed or restored
    uint64_t errorsShown = 0;
    uint64_t failureCount = 0;
    std::vector<std::string> failures;   // the first keptFailures, each with where it happened
};

SoakReport runSoak(const SoakOptions& options);

// One line per figure, for the bench and for test failures.
std::string describe(const SoakReport& report);

} // namespace gametest
