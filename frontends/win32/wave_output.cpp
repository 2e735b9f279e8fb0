#include "win32/wave_output.h"

#include <algorithm>

namespace win32 {

WaveOutput::WaveOutput()
{
    done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (auto& d : data_)
        d.resize(static_cast<size_t>(kBufferFrames) * platform::kMixChannels);
    startWorker([this] { run(); });
}

WaveOutput::~WaveOutput()
{
    stopWorker();
    CloseHandle(done_);
}

void WaveOutput::run()
{
    // Late buffers are heard as holes: this thread goes before the game's own work.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    // Opened once at start-up and left to close as idle: the system's first open does its
    // one-time set-up (under Wine: the device list, the sound server's connection and
    // their threads), which otherwise runs beside the first sound and breaks it up.
    open();
    const HANDLE events[2] = {wake_, done_};
    while (!quit_) {
        // An open device costs its driver's timer even when nothing is queued (Wine's
        // PulseAudio driver wakes every few milliseconds): closed after a second of
        // nothing, which a ride's ticks, 350 to 600 ms apart, never leave.
        const DWORD woke = WaitForMultipleObjects(2, events, FALSE, device_ ? kCloseAfterMs : INFINITE);
        if (quit_)
            break;
        if (woke == WAIT_TIMEOUT) {
            if (!mixer_.playing() && drained())
                close();
            continue;
        }
        if (!device_ && mixer_.playing()) {
            if (!open()) {
                playToNobody();
                continue;
            }
            prime();
        }
        if (device_)
            fill();
    }
    close();
}

bool WaveOutput::drained() const
{
    for (const WAVEHDR& h : headers_)
        if (!(h.dwFlags & WHDR_DONE))
            return false;
    return true;
}

bool WaveOutput::open()
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = platform::kMixChannels;
    format.nSamplesPerSec = platform::kMixSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    if (waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done_), 0, CALLBACK_EVENT)
        != MMSYSERR_NOERROR) {
        device_ = nullptr;
        return false;
    }
    ++opens_;
    for (int i = 0; i < kBuffers; ++i) {
        WAVEHDR& h = headers_[static_cast<size_t>(i)];
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<LPSTR>(data_[static_cast<size_t>(i)].data());
        h.dwBufferLength = static_cast<DWORD>(data_[static_cast<size_t>(i)].size() * sizeof(int16_t));
        waveOutPrepareHeader(device_, &h, sizeof(WAVEHDR));
        h.dwFlags |= WHDR_DONE;   // free to fill
    }
    next_ = 0;
    tail_ = 0;
    return true;
}

void WaveOutput::close()
{
    if (!device_)
        return;
    waveOutReset(device_);
    for (WAVEHDR& h : headers_)
        waveOutUnprepareHeader(device_, &h, sizeof(WAVEHDR));
    waveOutClose(device_);
    device_ = nullptr;
}

// A fresh stream starts with silence queued ahead of the first sound.
void WaveOutput::prime()
{
    for (int i = 0; i < kPrimeBuffers; ++i) {
        WAVEHDR& h = headers_[static_cast<size_t>(next_)];
        std::fill(data_[static_cast<size_t>(next_)].begin(), data_[static_cast<size_t>(next_)].end(), int16_t{0});
        h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        if (waveOutWrite(device_, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            h.dwFlags |= WHDR_DONE;
        next_ = (next_ + 1) % kBuffers;
    }
}

// Writes the mix into every free buffer, in turn, while a voice plays, then kTailBuffers
// of silence after the last sound; after that nothing more is written and the queued
// buffers play out. The silence keeps the device from running dry the moment the sound's
// last buffer is handed over: a waveOut device whose queue runs dry is stopped by the
// system (Wine corks its server stream), and whatever of the sound the server had not
// played by then waits for the next start or is dropped. A sound that starts before the
// device is closed goes straight to it.
void WaveOutput::fill()
{
    for (;;) {
        const bool sound = mixer_.playing();
        if (!sound && tail_ == 0)
            return;
        WAVEHDR& h = headers_[static_cast<size_t>(next_)];
        if (!(h.dwFlags & WHDR_DONE))
            return;
        mixer_.mix(data_[static_cast<size_t>(next_)].data(), kBufferFrames);   // silence where none plays
        tail_ = sound ? kTailBuffers : tail_ - 1;
        h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        if (waveOutWrite(device_, &h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            h.dwFlags |= WHDR_DONE;
        next_ = (next_ + 1) % kBuffers;
    }
}

} // namespace win32
