/*
 * Tests three pieces of platform error reporting. The first is errorBoxText, which decides whether
 * a failure text gets a closing full stop. The second is ErrorBoxes, which keeps at most one box
 * per box text and asks a front end, through the Windows interface, to open, raise or reopen those
 * boxes. The third is guarded, which stops a step at a thrown PlatformError and passes its message
 * to an ErrorDisplay. The fakes record each call as a string, so every test compares whole call
 * sequences.
 */
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A dot is appended only when the last character sorts after '.'. So '!' and ',' keep the text
// unchanged, '/' and '?' gain a dot, and the empty text stays empty.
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

// Keeps every text it is shown, in order.
struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

// The box windows a front end is asked for, as "open:text" and "raise:text".
struct BoxWindows : platform::ErrorBoxes::Windows {
    std::vector<std::string> calls;
    void openBox(const std::string& t) override { calls.push_back("open:" + t); }
    void raiseBox(const std::string& t) override { calls.push_back("raise:" + t); }
};

// Texts are normalised before lookup, so the forms with and without a dot share one box.
// windowShown raises every open box in opening order. A box that is closed and opened again moves
// to the end of that order, as the last step and open() show.
TEST(ErrorBoxes, OneBoxPerTextRepeatsRaiseClosedTextsOpenAgain)
{
    // Each step: a failure text (or "closed:<box text>", or "window" for another window
    // of the program coming up) and the calls it makes.
    const struct {
        const char* step;
        std::vector<std::string> calls;
    } steps[] = {
        {"Format not recognised.", {"open:Format not recognised."}},
        {"Format not recognised.", {"raise:Format not recognised."}},
        {"No MCI device open", {"open:No MCI device open."}},
        {"No MCI device open.", {"raise:No MCI device open."}},   // the same box text
        {"window", {"raise:Format not recognised.", "raise:No MCI device open."}},   // oldest first
        {"closed:Format not recognised.", {}},
        {"window", {"raise:No MCI device open."}},
        {"Format not recognised.", {"open:Format not recognised."}},
        {"window", {"raise:No MCI device open.", "raise:Format not recognised."}},
    };
    BoxWindows windows;
    platform::ErrorBoxes boxes(windows);
    for (const auto& s : steps) {
        // Cleared per step, so each expected list covers only that step's calls.
        windows.calls.clear();
        const std::string step = s.step;
        if (step == "window")
            boxes.windowShown();
        else if (step.rfind("closed:", 0) == 0)
            boxes.closed(step.substr(7));
        else
            boxes.showError(step);
        EXPECT_EQ(windows.calls, s.calls) << "step: " << step;
    }
    EXPECT_EQ(boxes.open(), (std::vector<std::string>{"No MCI device open.", "Format not recognised."}));
}

TEST(ErrorBoxes, AFailureEveryTickForAnHourLeavesOneBox)
{
    BoxWindows windows;
    platform::ErrorBoxes boxes(windows);
    // Integer division gives 872 repeats of the same text, and only the first of them may open a
    // box.
    for (int i = 0; i < 3600 * 1000 / 4125; ++i)
        boxes.showError("Format not recognised.");
    EXPECT_EQ(boxes.open().size(), 1u);
    EXPECT_EQ(std::count(windows.calls.begin(), windows.calls.end(), "open:Format not recognised."), 1);
}

// guarded stops the lambda at the throw and passes the error's message on unchanged. "boom"
// reaches the display without a dot added, since errorBoxText is not applied here.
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
