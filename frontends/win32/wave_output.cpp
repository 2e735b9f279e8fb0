#include "win32/wave_output.h"

#include <mmsystem.h>

#include <array>
#include <vector>

namespace win32 {

namespace {

constexpr int kBufferFrames = platform::kMixSampleRate / 50;   // 20 ms
constexpr int kBuffers = 3;
constexpr int kIdleBuffersBeforeClose = 13;                      // about 250 ms of silence

} // namespace

WaveOutput::WaveOutput()
{
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    mixer_.setStartListener([this] { SetEvent(wake_); });
    worker_ = std::thread([this] { run(); });
}

WaveOutput::~WaveOutput()
{
    mixer_.setStartListener({});
    quit_ = true;
    SetEvent(wake_);
    if (worker_.joinable())
        worker_.join();
    CloseHandle(wake_);
}

void WaveOutput::run()
{
    while (!quit_) {
        WaitForSingleObject(wake_, INFINITE);
        if (quit_)
            break;
        if (mixer_.playing())
            playUntilIdle();
    }
}

void WaveOutput::playUntilIdle()
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = platform::kMixChannels;
    format.nSamplesPerSec = platform::kMixSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0, CALLBACK_EVENT)
        != MMSYSERR_NOERROR) {
        // Nobody listens: the sounds still take their time, so a voice ends when it would have.
        CloseHandle(done);
        std::vector<int16_t> scratch(static_cast<size_t>(kBufferFrames) * platform::kMixChannels);
        while (!quit_ && mixer_.playing()) {
            mixer_.mix(scratch.data(), kBufferFrames);
            Sleep(20);
        }
        return;
    }
    ++opens_;

    std::array<std::vector<int16_t>, kBuffers> data;
    std::array<WAVEHDR, kBuffers> headers{};
    for (int i = 0; i < kBuffers; ++i) {
        data[i].resize(static_cast<size_t>(kBufferFrames) * platform::kMixChannels);
        headers[i].lpData = reinterpret_cast<LPSTR>(data[i].data());
        headers[i].dwBufferLength = static_cast<DWORD>(data[i].size() * sizeof(int16_t));
        waveOutPrepareHeader(device, &headers[i], sizeof(WAVEHDR));
        headers[i].dwFlags |= WHDR_DONE;   // free to fill
    }

    int idle = 0;
    for (;;) {
        bool queued = false;
        for (int i = 0; i < kBuffers; ++i) {
            WAVEHDR& h = headers[i];
            if (!(h.dwFlags & WHDR_DONE)) {
                queued = true;
                continue;
            }
            if (quit_ || idle >= kIdleBuffersBeforeClose)
                continue;
            const bool sounding = mixer_.playing();
            mixer_.mix(data[i].data(), kBufferFrames);
            idle = sounding ? 0 : idle + 1;
            h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
            waveOutWrite(device, &h, sizeof(WAVEHDR));
            queued = true;
        }
        if (!queued)
            break;
        // A voice that starts while the last buffers drain keeps the device open.
        if (idle >= kIdleBuffersBeforeClose && mixer_.playing())
            idle = 0;
        WaitForSingleObject(done, 50);
    }
    waveOutReset(device);
    for (WAVEHDR& h : headers)
        waveOutUnprepareHeader(device, &h, sizeof(WAVEHDR));
    waveOutClose(device);
    CloseHandle(done);
    // A start that came in meanwhile is noticed by the next wait.
    if (mixer_.playing())
        SetEvent(wake_);
}

} // namespace win32
