// The game's sound path on Windows driven as the game drives it: its two channels over
// the program's waveOut output, playing the start tune, then the traffic tick every
// 600, 450 and 350 ms for N seconds each, then a pit chime cut by the other. Prints one
// line per play call with the call's time, and the process's CPU time while riding and
// while idle afterwards (the device stays open then, with nothing written).
// sound_latency.py finds each sound's arrival at a sound server and prints the figures.
//
//   sound_latency.exe SOUND_DIR [seconds per tick interval] [wasapi|waveout]
//                                     (defaults 10 and the output the game chooses)
//
// Lines: "play KIND FILE REALTIME_NS" (Unix time, ns), "cpu PHASE CPU_MS WALL_MS",
// "idle" as the 5 s of nothing begin, "opens N".

#include "platform/sound.h"
#include "win32/wasapi_output.h"
#include "win32/wave_output.h"
#include "ride_plan.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sound_latency.exe SOUND_DIR [seconds]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    timeBeginPeriod(1);   // Sleep to the millisecond, as the game's waitable timer is

    // A window, as the game has before its first sound: under Wine the first one waits
    // for the display's desktop process, which the sound device needs too (without it
    // the first waveOutOpen took about ten seconds).
    HWND window = CreateWindowExA(0, "STATIC", "sound_latency", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);

    const std::string api = argc > 3 ? argv[3] : (win32::WasapiOutput::available() ? "wasapi" : "waveout");
    std::unique_ptr<win32::MixerOutput> output;
    if (api == "wasapi")
        output = std::make_unique<win32::WasapiOutput>();
    else
        output = std::make_unique<win32::WaveOutput>();
    platform::SoundChannel effects(*output, false);
    platform::SoundChannel tempo(*output, true);
    auto file = [&](const char* name) { return dir + "\\" + name + ".WAV"; };
    try {
        effects.FileName = file("INIZIO");
        effects.Open();
        tempo.FileName = file("TEMPO");
        tempo.Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    auto played = [](const char* kind, const char* name, int64_t t) {
        std::printf("play %s %s %lld\n", kind, name, static_cast<long long>(t));
    };

    // The output opens the device at start-up and closes it after a second of nothing:
    // the start tune comes later, as in the game, and opens it again.
    Sleep(1500);
    int64_t t = bench::realtimeNs();
    effects.Play();
    played("tune", "INIZIO", t);
    Sleep(4200);

    bench::ride(seconds, [&] { tempo.Play(); });

    // A chime, cut by the other: the second starts while the first's buffers are queued.
    Sleep(400);
    for (const char* name : {"SERVIZ1", "SERVIZ2"}) {
        effects.FileName = file(name);
        effects.Open();
        t = bench::realtimeNs();
        effects.Play();
        played("chime", name, t);
        Sleep(200);
    }
    Sleep(2000);   // past the device's closing, a second after the last sound

    std::printf("idle\n");
    std::fflush(stdout);
    const double idleCpu = bench::cpuMs();
    Sleep(5000);
    std::printf("cpu idle %.1f 5000\n", bench::cpuMs() - idleCpu);
    std::printf("opens %d\n", output->deviceOpens());
    std::printf("output %s\n", api.c_str());
    std::fflush(stdout);
    DestroyWindow(window);
    timeEndPeriod(1);
    return 0;
}
