/*
 * Holds the wake event and the worker thread that the sound outputs share. A voice starting sets
 * the event. stopWorker drops that listener, raises quit_ and sets the event before it joins the
 * worker.
 */
#include "win32/mixer_output.h"

#include <vector>

namespace win32 {

MixerOutput::MixerOutput()
{
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    mixer_.setStartListener([this] { SetEvent(wake_); });
}

MixerOutput::~MixerOutput()
{
    stopWorker();
    CloseHandle(wake_);
}

void MixerOutput::startWorker(std::function<void()> run)
{
    worker_ = std::thread(std::move(run));
}

void MixerOutput::stopWorker()
{
    mixer_.setStartListener({});
    quit_ = true;
    SetEvent(wake_);
    if (worker_.joinable())
        worker_.join();
}

void MixerOutput::playToNobody()
{
    // Each pass mixes a fiftieth of a second of frames and then sleeps 20 ms.
    constexpr int kFrames = platform::kMixSampleRate / 50;   // 20 ms
    std::vector<int16_t> scratch(static_cast<size_t>(kFrames) * platform::kMixChannels);
    while (!quit_ && mixer_.playing()) {
        mixer_.mix(scratch.data(), kFrames);
        Sleep(20);
    }
}

} // namespace win32
