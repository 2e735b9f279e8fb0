// What the game machine costs per game-hour of riding with the real sound mixer,
// next to the same ride with a silent output: the difference is what sound
// channels cost the UI thread (opening, decoding, converting, playing).
//
//   game_hour [game-hours] [sound folder]      (defaults: 1, assets/SOUND)
//
// A scripted player on the virtual clock switches on, starts a game with CTRL,
// accelerates and changes lane now and then, collects with CTRL, and starts again
// after each game over. Nothing pulls the mix: only the UI thread's share is timed.

#include "controls/face_mouse.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/audio_mixer.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

class NoWindow final : public game::WindowHost {
public:
    int Left() const override { return 0; }
    int Top() const override { return 0; }
    void setLeft(int) override {}
    void setTop(int) override {}
    void showSplash() override {}
};

class CountingErrors final : public platform::ErrorDisplay {
public:
    void showError(const std::string&) override { ++count; }
    long count = 0;
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Result {
    double cpuS = 0;
    long plays = 0;
    long errors = 0;
};

Result ride(platform::AudioOutput& audio, double gameHours)
{
    platform::VirtualTimeline tl;
    platform::FixedUtcClock utc;
    CountingErrors errors;
    NoWindow window;
    tl.queue().setErrorDisplay(&errors);
    game::TForm1 form(game::Platform{tl.queue(), audio, utc, errors, &window});
    controls::FaceMouse mouse(form);
    std::mt19937 random(7);

    const double start = cpuSeconds();
    form.entry([&] { form.FormCreate(); });
    game::ShiftState left;
    left.left = true;
    mouse.press(game::MouseButton::Left, 212, 494, left);   // ON/OFF
    mouse.release(game::MouseButton::Left, 212, 494, {});
    const int64_t end = static_cast<int64_t>(gameHours * 3600 * 1000);
    auto key = [&](uint16_t k) {
        form.entry([&] { form.FormKeyDown(k, {}); });
        form.entry([&] { form.FormKeyUp(k, {}); });
    };
    while (tl.now() < end) {
        if (!form.In_Gioco)
            key(game::vk::Control);
        const int r = static_cast<int>(random() % 10);
        if (r < 3)
            key(game::vk::Up);
        else if (r < 5)
            key(r == 3 ? game::vk::Left : game::vk::Right);
        else if (r < 7)
            key(game::vk::Control);
        tl.advance(150 + static_cast<int64_t>(random() % 400));
    }
    Result result;
    result.cpuS = cpuSeconds() - start;
    result.errors = errors.count;
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    const double hours = argc > 1 ? std::atof(argv[1]) : 1.0;
    const std::filesystem::path sounds = std::filesystem::absolute(argc > 2 ? argv[2] : "assets/SOUND");
    if (!std::filesystem::exists(sounds / "TEMPO.WAV")) {
        std::fprintf(stderr, "no sound files in %s\n", sounds.c_str());
        return 2;
    }
    // The game opens ./SOUND/...: run from a folder whose SOUND is the given one.
    const auto folder = std::filesystem::temp_directory_path() / ("game_hour-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::create_directory_symlink(sounds, folder / "SOUND");
    std::filesystem::current_path(folder);

    platform::SilentAudioOutput silent;
    platform::AudioMixer mixer;
    const Result quiet = ride(silent, hours);
    const Result mixed = ride(mixer, hours);
    std::printf("game-hours: %.2f each\n", hours);
    std::printf("silent output: %.1f ms of CPU per game-hour (%ld errors shown)\n", quiet.cpuS * 1000 / hours, quiet.errors);
    std::printf("real mixer:    %.1f ms of CPU per game-hour (%ld errors shown)\n", mixed.cpuS * 1000 / hours, mixed.errors);
    std::printf("sound's share: %.1f ms per game-hour\n", (mixed.cpuS - quiet.cpuS) * 1000 / hours);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}
