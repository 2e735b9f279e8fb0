#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorBoxText, AddsFullStopOnlyWhenLastCharacterSortsAfterDot)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"No MCI device open", "No MCI device open."},
        {"Ends with dot.", "Ends with dot."},
        {"Question?", "Question?."},            // '?' sorts after '.'
        {"Bang!", "Bang!"},                     // '!' sorts before '.'
        {"comma,", "comma,"},                   // ',' sorts before '.'
        {"slash/", "slash/."},                  // '/' sorts right after '.'
        {"digit 7", "digit 7."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::errorBoxText(c.in), c.out) << "input: '" << c.in << "'";
}

struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

TEST(Guarded, FailureStopsTheStepAndReachesTheDisplay)
{
    Recorder display;
    int steps = 0;
    platform::guarded(display, [&] {
        ++steps;
        throw platform::PlatformError("boom");
        ++steps; // never runs
    });
    EXPECT_EQ(steps, 1);
    ASSERT_EQ(display.shown.size(), 1u);
    EXPECT_EQ(display.shown[0], "boom");
}

} // namespace
