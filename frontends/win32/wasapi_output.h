#pragma once
// Sound output through WASAPI's shared mode, the system's audio engine without the
// waveOut layer over it: the game's voices are mixed by platform::AudioMixer into one
// event-driven stream of the default endpoint, which a worker thread feeds on the
// stream's events while a sound plays. Between sounds the stream keeps running with
// nothing written and the thread waits for the next sound only; after kCloseAfterMs of
// nothing the stream is stopped and released, so an idle game keeps no stream and
// wakes nothing. The stream is also made once at start-up, so that the first sound does
// not pay the system's first set-up. Voice calls return at once; with no stream, sounds
// play to nobody at their own pace. Where the system has no WASAPI (before Vista),
// available() is false and the program plays through WaveOutput.

#include "win32/mixer_output.h"

#include <windows.h>

#include <memory>

struct IAudioClient;
struct IAudioRenderClient;

namespace win32 {

class WasapiOutput final : public MixerOutput {
public:
    static constexpr DWORD kCloseAfterMs = 1000;
    // Times in 100 ns units. Queued ahead while a sound plays (100 ms): rides out this
    // thread being held off the processor for most of that; with the engine's shortest
    // buffer (three of its 10 ms periods under Wine) a loaded machine broke the start
    // tune up.
    static constexpr long long kAheadTime = 1000000;
    // Silence ahead of the first sound of a stream that starts (100 ms): under Wine a
    // new stream's first tens of milliseconds came through with a hole of 30 to 40 ms
    // without it.
    static constexpr long long kPrimeTime = 1000000;
    static constexpr long long kBufferTime = kAheadTime + kPrimeTime;

    // True where the system has WASAPI.
    static bool available();

    WasapiOutput();
    ~WasapiOutput() override;

private:
    void run();
    bool open();
    void close();
    void fill();

    HANDLE ready_ = nullptr;   // the stream wants data
    IAudioClient* client_ = nullptr;
    IAudioRenderClient* render_ = nullptr;
    unsigned bufferFrames_ = 0;
    bool started_ = false;
};

} // namespace win32
