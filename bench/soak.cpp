// The game machine's soak for as long as asked: random keys, clicks, double clicks,
// holds and lost releases on the virtual clock, with the invariants of
// tests/unit/support/soak.h checked after every event. Half of the game-hours run
// with the sound files intact, half with them broken, removed and restored at random.
//
//   soak [game-hours] [seed]     (defaults: 100, 1)
//
// Prints the game-hours covered, the events, the wall time and every invariant failure;
// exits with 1 when there was one.

#include "support/soak.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const double hours = argc > 1 ? std::atof(argv[1]) : 100.0;
    const auto seed = static_cast<uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
    if (!(hours > 0)) {
        std::fprintf(stderr, "usage: soak [game-hours] [seed]\n");
        return 2;
    }

    uint64_t failures = 0;
    for (bool broken : {false, true}) {
        const auto start = std::chrono::steady_clock::now();
        const gametest::SoakReport r = gametest::runSoak({seed + (broken ? 1u : 0u), hours / 2, broken});
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("== sound files %s, seed %u\n%swall time: %.1f s\n\n", broken ? "broken at random" : "intact",
                    seed + (broken ? 1u : 0u), gametest::describe(r).c_str(), wall);
        std::fflush(stdout);
        failures += r.failureCount;
    }
    std::printf("total invariant failures: %llu\n", static_cast<unsigned long long>(failures));
    return failures ? 1 : 0;
}
