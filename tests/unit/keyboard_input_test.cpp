// The keyboard as the front ends deliver it: a held START repeats its press on the timer
// queue, whatever the platform does with the key.
#include "controls/keyboard_input.h"
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using controls::KeyboardInput;
using face::ElementId;
using gametest::GameFixture;

namespace {

// Runs a script of "<ms>:<event>" steps (d: START down, a: START down marked as the
// platform's repeat, u: START up, L: the left arrow down, l: its release, lost: the
// keyboard lost) and returns the times at which the game saw a START press. Every press
// hides Im_Start; the listener shows it again at once, so each one is seen.
std::vector<int64_t> startPresses(const std::string& script, int64_t until)
{
    GameFixture g;
    KeyboardInput keys(g.form(), g.tl.queue());
    std::vector<int64_t> presses;
    g.form().Elements.setChangeListener([&](ElementId id) {
        if (id == ElementId::Im_Start && !g.form().Visible(ElementId::Im_Start)) {
            presses.push_back(g.tl.now());
            g.form().Show(ElementId::Im_Start);
        }
    });
    std::istringstream steps(script);
    std::string step;
    while (steps >> step) {
        const auto colon = step.find(':');
        g.tl.advanceTo(std::stoll(step.substr(0, colon)));
        const std::string event = step.substr(colon + 1);
        game::ShiftState ctrl;
        ctrl.ctrl = true;
        if (event == "d" || event == "a")
            keys.keyDown(game::vk::Control, ctrl, event == "a");
        else if (event == "u")
            keys.keyUp(game::vk::Control, {});
        else if (event == "L")
            keys.keyDown(game::vk::Left, {});
        else if (event == "l")
            keys.keyUp(game::vk::Left, {});
        else if (event == "lost")
            keys.keyboardLost();
        else
            ADD_FAILURE() << "unknown step " << step;
    }
    g.tl.advanceTo(until);
    EXPECT_FALSE(keys.startRepeating()) << script;
    return presses;
}

TEST(KeyboardInput, HeldStartRepeatsOnTheQueueUntilReleasedOrTheKeyboardIsLost)
{
    const struct {
        const char* what;
        const char* script;
        std::vector<int64_t> presses;
    } cases[] = {
        {"held 600 ms", "0:d 600:u", {0, 500, 533, 566, 599}},
        {"released before the delay", "0:d 499:u", {0}},
        {"the platform's own repeats are dropped", "0:d 30:a 60:a 90:a 520:a 540:u", {0, 500, 533}},
        {"the keyboard lost", "0:d 520:lost", {0, 500}},
        {"a press of its own starts the delay again", "0:d 300:d 850:u", {0, 300, 800, 833}},
        {"another key's release leaves it repeating", "0:d 100:L 200:l 540:u", {0, 500, 533}},
        {"an arrow held does not repeat START", "0:L 1000:l", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startPresses(c.script, 2000), c.presses) << c.what;
}

} // namespace
