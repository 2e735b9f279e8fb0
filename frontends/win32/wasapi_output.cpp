#include "win32/wasapi_output.h"

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <objbase.h>

#include <algorithm>

namespace win32 {

namespace {

UINT32 framesOf(long long time100ns)
{
    return static_cast<UINT32>(time100ns * platform::kMixSampleRate / 10000000);
}

template <typename T>
void release(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

IMMDevice* defaultEndpoint()
{
    IMMDeviceEnumerator* devices = nullptr;
    IMMDevice* endpoint = nullptr;
    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(&devices))))
        devices->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint);
    release(devices);
    return endpoint;
}

} // namespace

bool WasapiOutput::available()
{
    // Looked up without loading it: loading the audio stack here would cost the start-up
    // what the output's own thread does later.
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n + 14 >= MAX_PATH)
        return false;
    lstrcatW(path, L"\\mmdevapi.dll");
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

WasapiOutput::WasapiOutput()
{
    ready_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    startWorker([this] { run(); });
}

WasapiOutput::~WasapiOutput()
{
    stopWorker();
    CloseHandle(ready_);
}

void WasapiOutput::run()
{
    // Late data is heard as holes: this thread goes before the game's own work.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Made once at start-up and released as idle: the system's first stream does its
    // one-time set-up (under Wine: the device list, the sound server's connection and
    // their threads), which otherwise runs beside the first sound.
    open();
    const HANDLE events[2] = {wake_, ready_};
    while (!quit_) {
        // The stream's events only while a sound plays; between sounds the thread waits
        // for the next one, and a stream left a second with nothing is released (a
        // stream costs its driver's timer even when nothing is written).
        const bool playing = started_ && mixer_.playing();
        const DWORD woke = WaitForMultipleObjects(playing ? 2 : 1, events, FALSE, client_ ? kCloseAfterMs : INFINITE);
        if (quit_)
            break;
        if (woke == WAIT_TIMEOUT) {
            if (!mixer_.playing())
                close();
            continue;
        }
        if (!client_ && mixer_.playing() && !open()) {
            playToNobody();
            continue;
        }
        if (client_)
            fill();
    }
    close();
    CoUninitialize();
}

bool WasapiOutput::open()
{
    IMMDevice* endpoint = defaultEndpoint();
    if (!endpoint)
        return false;
    endpoint->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client_));
    release(endpoint);
    if (!client_)
        return false;
    // The mixer's own format; the engine converts it to its mix format.
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = platform::kMixChannels;
    format.nSamplesPerSec = platform::kMixSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
    const DWORD convert = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
    // Where the engine converts no format by itself (before Windows 7), the stream is
    // made without asking it to.
    HRESULT made = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags | convert, kBufferTime, 0, &format, nullptr);
    if (FAILED(made)) {
        release(client_);
        IMMDevice* again = defaultEndpoint();
        if (again)
            again->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client_));
        release(again);
        if (client_)
            made = client_->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, kBufferTime, 0, &format, nullptr);
    }
    UINT32 frames = 0;
    if (!client_ || FAILED(made) || FAILED(client_->SetEventHandle(ready_)) ||
        FAILED(client_->GetBufferSize(&frames)) ||
        FAILED(client_->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render_)))) {
        release(render_);
        release(client_);
        return false;
    }
    bufferFrames_ = frames;
    started_ = false;
    ++opens_;
    return true;
}

void WasapiOutput::close()
{
    if (!client_)
        return;
    if (started_)
        client_->Stop();
    started_ = false;
    release(render_);
    release(client_);
}

// Keeps kAheadTime of the mix queued while a voice plays; the stream is started with its
// first data and keeps running between sounds with nothing written (it plays silence),
// so nothing of a sound waits on a stopped stream. A stream that starts gets
// kPrimeTime of silence ahead of its first sound.
void WasapiOutput::fill()
{
    if (!mixer_.playing())
        return;
    UINT32 padding = 0;
    if (FAILED(client_->GetCurrentPadding(&padding))) {
        close();   // the endpoint went away: the next sound makes a new stream
        return;
    }
    BYTE* data = nullptr;
    if (!started_) {
        const UINT32 prime = std::min(bufferFrames_ - std::min(padding, bufferFrames_), framesOf(kPrimeTime));
        if (prime > 0 && SUCCEEDED(render_->GetBuffer(prime, &data))) {
            render_->ReleaseBuffer(prime, AUDCLNT_BUFFERFLAGS_SILENT);
            padding += prime;
        }
    }
    const UINT32 target = std::min(bufferFrames_, padding + framesOf(kAheadTime));
    const UINT32 frames = target - std::min(padding, target);
    if (frames == 0 || FAILED(render_->GetBuffer(frames, &data)))
        return;
    mixer_.mix(reinterpret_cast<int16_t*>(data), frames);   // silence past the last sound's end
    render_->ReleaseBuffer(frames, 0);
    if (!started_)
        started_ = SUCCEEDED(client_->Start());
}

} // namespace win32
