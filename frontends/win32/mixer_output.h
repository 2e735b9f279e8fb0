#pragma once
// What the Windows sound outputs (WasapiOutput, WaveOutput) share: the game's voices mixed
// by platform::AudioMixer, one worker thread that feeds the mix to the system, woken by
// wake() when a voice starts or the output ends, and the pace of sounds nobody hears.
// A derived output starts the worker at the end of its constructor (startWorker) and
// stops it first thing in its destructor (stopWorker), while its own members live.

#include "platform/audio_mixer.h"
#include "platform/sound.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace win32 {

class MixerOutput : public platform::AudioOutput {
public:
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    std::unique_ptr<platform::AudioVoice> createVoice() override { return mixer_.createVoice(); }

    // Times the device or stream was opened (a benchmark and the tests read it).
    int deviceOpens() const { return opens_.load(); }

protected:
    MixerOutput();

    void startWorker(std::function<void()> run);
    void stopWorker();
    // Nobody listens: the sounds still take their time, so a voice ends when it would have.
    void playToNobody();

    platform::AudioMixer mixer_;
    HANDLE wake_ = nullptr;   // a voice started, or the output ends
    std::atomic<bool> quit_{false};
    std::atomic<int> opens_{0};

private:
    std::thread worker_;
};

} // namespace win32
