#pragma once
// Sound output through waveOut: the game's voices (one per sound channel) are mixed by
// platform::AudioMixer and a worker thread feeds the mix to the device in 20 ms
// buffers. The device is opened when a voice starts and closed 250 ms after the last
// sound ends, so an idle game keeps no stream running and wakes nothing. Voice calls
// return at once; with no device, sounds play to nobody at their own pace.

#include "platform/sound.h"
#if __has_include("platform/audio_mixer.h")
#include "platform/audio_mixer.h"
#endif

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

namespace win32 {

class WaveOutput final : public platform::AudioOutput {
public:
    WaveOutput();
    ~WaveOutput() override;
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    std::unique_ptr<platform::AudioVoice> createVoice() override { return mixer_.createVoice(); }

    // Times the device was opened (a benchmark and the tests read it).
    int deviceOpens() const { return opens_.load(); }

private:
    void run();
    void playUntilIdle();

    platform::AudioMixer mixer_;
    HANDLE wake_ = nullptr;   // a voice started, or the output ends
    std::atomic<bool> quit_{false};
    std::atomic<int> opens_{0};
    std::thread worker_;
};

} // namespace win32
