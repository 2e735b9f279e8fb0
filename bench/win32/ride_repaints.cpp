// The repaints of a ride, for the bare repaint window to replay: the game machine on the
// virtual clock, driven as the ride benchmark drives the real program (ON/OFF clicked,
// SOUND clicked to mute, CTRL). The time of day, which every random draw reseeds from,
// stands still at the one the benchmark gives the real program, so that both ride the
// same road. From the first speed mark on, every element that changes is a rectangle the
// main window repaints; the rectangles of one tick are repainted together.
//
//   ride_repaints.exe [seconds] [ms of day]   (defaults 60 and 0; run from the play folder)
//
// Prints "repaint MS LEFT TOP WIDTH HEIGHT" per changed element (MS from the ride's
// start, face pixels), in time order, then "end MS".

#include "controls/face_mouse.h"
#include "controls/keyboard_input.h"
#include "face/catalogue.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using E = face::ElementId;

class NoErrors final : public platform::ErrorDisplay {
public:
    void showError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
};

class StillWindow final : public game::WindowHost {
public:
    int Left() const override { return 0; }
    int Top() const override { return 0; }
    void setLeft(int) override {}
    void setTop(int) override {}
    void showSplash() override {}
};

} // namespace

int main(int argc, char* argv[])
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int32_t timeOfDay = argc > 2 ? std::atoi(argv[2]) : 0;

    platform::VirtualTimeline timeline;
    platform::SilentAudioOutput audio;
    platform::FixedUtcClock utc(timeOfDay);
    NoErrors errors;
    StillWindow window;
    game::TForm1 form(game::Platform{timeline.queue(), audio, utc, errors, &window});
    controls::FaceMouse mouse(form);
    controls::KeyboardInput keyboard(form, timeline.queue());

    bool recording = false;
    int64_t rideStart = 0;
    form.Elements.setChangeListener([&](E id) {
        if (!recording)
            return;
        const face::Rect& r = face::element(id).rect;
        std::printf("repaint %lld %d %d %d %d\n", static_cast<long long>(timeline.now() - rideStart), r.left, r.top,
                    r.width, r.height);
    });
    form.entry([&] { form.FormCreate(); });
    form.entry([&] { form.FormActivate(); });

    auto click = [&](E id) {
        const face::Rect& r = face::element(id).rect;
        const int x = r.left + r.width / 2, y = r.top + r.height / 2;
        game::ShiftState left;
        left.left = true;
        mouse.press(game::MouseButton::Left, x, y, left);
        timeline.advance(80);
        mouse.release(game::MouseButton::Left, x, y, game::ShiftState{});
        timeline.advance(500);
    };
    click(E::Im_OnOff);
    click(E::Im_Sound);
    keyboard.keyDown(0x11, game::ShiftState{});   // CTRL: START
    timeline.advance(60);
    keyboard.keyUp(0x11, game::ShiftState{});
    for (int waited = 0; !form.Visible(E::Im_Speed1); waited += 5) {
        if (waited > 30000) {
            std::fprintf(stderr, "the ride never started\n");
            return 1;
        }
        timeline.advance(5);
    }
    recording = true;
    rideStart = timeline.now();
    timeline.advance(int64_t{seconds} * 1000);
    std::printf("end %d\n", seconds * 1000);
    return 0;
}
