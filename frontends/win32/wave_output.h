#pragma once
// Sound output through waveOut: the game's voices (one per sound channel) are mixed by
// platform::AudioMixer and a worker thread feeds the mix to the device in 20 ms
// buffers, up to kBuffers of them queued ahead while a sound plays; a sound that starts
// from silence fills the whole queue at once. After the last sound, kTailBuffers of
// silence follow it; then nothing is written (the device runs dry), and the device is closed after kCloseAfterMs of that, so an
// idle game keeps no stream running and wakes nothing. The device is also opened once
// at start-up, so that the first sound does not pay the system's first open, and a
// reopened device starts with kPrimeBuffers of silence. Voice calls return at once;
// with no device, sounds play to nobody at their own pace.

#include "win32/mixer_output.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace win32 {

class WaveOutput final : public MixerOutput {
public:
    static constexpr int kBufferFrames = platform::kMixSampleRate / 50;   // 20 ms
    // Queued ahead while a sound plays: rides out the device's feeder (or this thread)
    // being held off the processor for up to about this long, 120 ms.
    static constexpr int kBuffers = 6;
    static constexpr DWORD kCloseAfterMs = 1000;
    // Silence ahead of the first sound of a reopened device (100 ms): under Wine the
    // first second of a new stream came through with holes without it.
    static constexpr int kPrimeBuffers = 5;
    // Silence written after the last sound ends (100 ms), so that the sound has reached
    // the server before the device runs dry: the system stops a dry device at once,
    // judging by what it has handed on, not by what has been heard.
    static constexpr int kTailBuffers = 5;

    WaveOutput();
    ~WaveOutput() override;

private:
    void run();
    bool open();
    void close();
    bool drained() const;
    void prime();
    void fill();

    HANDLE done_ = nullptr;   // the device returned a buffer
    HWAVEOUT device_ = nullptr;
    std::array<std::vector<int16_t>, kBuffers> data_;
    std::array<WAVEHDR, kBuffers> headers_{};
    int next_ = 0;              // the header written next: the device plays them in turn
    int tail_ = 0;              // silent buffers still to write after the last sound
};

} // namespace win32
