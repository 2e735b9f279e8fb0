// The reference for the game's sound path: the least a Windows program does to play the
// traffic tick on cue, through waveOut or through WASAPI's shared mode, on the same plan
// as sound_latency.exe (the tick every 600, 450 and 350 ms for N seconds each) and with
// the same output, so that sound_latency.py measures both alike.
//
//   bare_player.exe waveout|wasapi TEMPO.WAV [seconds per tick interval]   (default 10)
//
// waveout: the device opened once in the clip's own format, the clip one prepared buffer
//          written at each tick.
// wasapi:  the default endpoint's shared-mode stream in its mix format, event-driven with
//          the shortest buffer it takes; started at the first tick and left running; a
//          feeder thread writes the clip on the stream's events while it plays and waits
//          on nothing but the next tick otherwise, so nothing is written in between.
//
// Lines: "play tick TEMPO REALTIME_NS", "cpu riding CPU_MS WALL_MS", "idle",
// "cpu idle CPU_MS 5000", "opens 1".

#include <windows.h>
#include <mmsystem.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include "ride_plan.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// A 16-bit PCM WAV file: its format and samples (interleaved).
struct Clip {
    WAVEFORMATEX format{};
    std::vector<int16_t> samples;
};

bool readWav(const char* path, Clip& clip)
{
    std::ifstream f(path, std::ios::binary);
    const std::vector<char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= d.size();) {
        uint32_t size;
        std::memcpy(&size, d.data() + at + 4, 4);
        const char* body = d.data() + at + 8;
        if (at + 8 + size > d.size())
            return false;
        if (std::memcmp(d.data() + at, "fmt ", 4) == 0 && size >= 16) {
            std::memcpy(&clip.format, body, 16);
            clip.format.cbSize = 0;
            haveFormat = clip.format.wFormatTag == WAVE_FORMAT_PCM && clip.format.wBitsPerSample == 16;
        } else if (std::memcmp(d.data() + at, "data", 4) == 0) {
            clip.samples.resize(size / 2);
            std::memcpy(clip.samples.data(), body, clip.samples.size() * 2);
        }
        at += 8 + size + (size & 1);
    }
    return haveFormat && !clip.samples.empty();
}

void idle()
{
    Sleep(1500);
    std::printf("idle\n");
    std::fflush(stdout);
    const double cpu = bench::cpuMs();
    Sleep(5000);
    std::printf("cpu idle %.1f 5000\nopens 1\n", bench::cpuMs() - cpu);
    std::fflush(stdout);
}

int playWaveOut(Clip& clip, int seconds)
{
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &clip.format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        std::fprintf(stderr, "waveOutOpen failed\n");
        return 3;
    }
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(clip.samples.data());
    header.dwBufferLength = static_cast<DWORD>(clip.samples.size() * 2);
    waveOutPrepareHeader(device, &header, sizeof header);
    header.dwFlags |= WHDR_DONE;
    Sleep(1000);
    bench::ride(seconds, [&] {
        if (header.dwFlags & WHDR_DONE)   // the last tick has played out
            waveOutWrite(device, &header, sizeof header);
    });
    idle();
    waveOutReset(device);
    waveOutUnprepareHeader(device, &header, sizeof header);
    waveOutClose(device);
    return 0;
}

// The clip in the stream's mix format (32-bit float or 16-bit integer, any rate and
// channel count), by nearest sample.
std::vector<char> toMixFormat(const Clip& clip, const WAVEFORMATEX& mix, bool isFloat)
{
    const int inChannels = clip.format.nChannels;
    const size_t inFrames = clip.samples.size() / static_cast<size_t>(inChannels);
    const size_t inRate = clip.format.nSamplesPerSec, outRate = mix.nSamplesPerSec;
    const size_t outFrames = inFrames * outRate / inRate;
    std::vector<char> out(outFrames * mix.nBlockAlign);
    for (size_t i = 0; i < outFrames; ++i) {
        const size_t src = std::min(inFrames - 1, i * inRate / outRate);
        for (int c = 0; c < mix.nChannels; ++c) {
            const int16_t v = clip.samples[src * static_cast<size_t>(inChannels) + static_cast<size_t>(std::min(c, inChannels - 1))];
            char* at = out.data() + i * mix.nBlockAlign + static_cast<size_t>(c) * (mix.wBitsPerSample / 8);
            if (isFloat) {
                const float f = static_cast<float>(v) / 32768.0f;
                std::memcpy(at, &f, 4);
            } else {
                std::memcpy(at, &v, 2);
            }
        }
    }
    return out;
}

int playWasapi(Clip& clip, int seconds)
{
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IMMDeviceEnumerator* devices = nullptr;
    IMMDevice* endpoint = nullptr;
    IAudioClient* client = nullptr;
    IAudioRenderClient* render = nullptr;
    WAVEFORMATEX* mix = nullptr;
    REFERENCE_TIME defaultPeriod = 0, minimumPeriod = 0;
    HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&devices))) ||
        FAILED(devices->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint)) ||
        FAILED(endpoint->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client))) ||
        FAILED(client->GetMixFormat(&mix)) || FAILED(client->GetDevicePeriod(&defaultPeriod, &minimumPeriod)) ||
        FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, minimumPeriod, 0, mix,
                                  nullptr)) ||
        FAILED(client->SetEventHandle(ready)) ||
        FAILED(client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&render)))) {
        std::fprintf(stderr, "WASAPI shared mode is not available\n");
        return 3;
    }
    bool isFloat = mix->wBitsPerSample == 32;
    if (mix->wFormatTag == WAVE_FORMAT_EXTENSIBLE)
        isFloat = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(mix)->SubFormat.Data1 == WAVE_FORMAT_IEEE_FLOAT;
    if (!isFloat && mix->wBitsPerSample != 16) {
        std::fprintf(stderr, "mix format of %u bits not handled\n", mix->wBitsPerSample);
        return 3;
    }
    const std::vector<char> pcm = toMixFormat(clip, *mix, isFloat);
    const size_t frameBytes = mix->nBlockAlign;
    const UINT32 clipFrames = static_cast<UINT32>(pcm.size() / frameBytes);
    UINT32 bufferFrames = 0;
    client->GetBufferSize(&bufferFrames);
    std::fprintf(stderr, "WASAPI: %lu Hz, %u channels, %s, period %lld us (minimum %lld), buffer %u frames\n",
                 mix->nSamplesPerSec, mix->nChannels, isFloat ? "float" : "int16", defaultPeriod / 10,
                 minimumPeriod / 10, bufferFrames);

    HANDLE cue = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> quit{false};
    std::thread feeder([&] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        bool started = false, playing = false;
        UINT32 position = 0;
        const HANDLE events[2] = {cue, ready};
        for (;;) {
            // While the clip plays: the cue and the stream's events; otherwise the cue alone.
            const DWORD woke = WaitForMultipleObjects(playing ? 2 : 1, events, FALSE, INFINITE);
            if (quit)
                break;
            if (woke == WAIT_OBJECT_0) {   // a tick: the clip from its start
                position = 0;
                playing = true;
            }
            if (!playing)
                continue;
            UINT32 padding = 0;
            client->GetCurrentPadding(&padding);
            const UINT32 frames = std::min(bufferFrames - padding, clipFrames - position);
            BYTE* data = nullptr;
            if (frames > 0 && SUCCEEDED(render->GetBuffer(frames, &data))) {
                std::memcpy(data, pcm.data() + static_cast<size_t>(position) * frameBytes, frames * frameBytes);
                render->ReleaseBuffer(frames, 0);
                position += frames;
            }
            if (!started) {
                client->Start();
                started = true;
            }
            playing = position < clipFrames;
        }
        client->Stop();
    });
    Sleep(1000);
    bench::ride(seconds, [&] { SetEvent(cue); });
    idle();
    quit = true;
    SetEvent(cue);
    feeder.join();
    render->Release();
    client->Release();
    CoTaskMemFree(mix);
    endpoint->Release();
    devices->Release();
    CloseHandle(cue);
    CloseHandle(ready);
    CoUninitialize();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bare_player.exe waveout|wasapi TEMPO.WAV [seconds]\n");
        return 2;
    }
    const std::string api = argv[1];
    const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    Clip clip;
    if (!readWav(argv[2], clip)) {
        std::fprintf(stderr, "cannot read %s as 16-bit PCM\n", argv[2]);
        return 2;
    }
    timeBeginPeriod(1);   // Sleep to the millisecond, as sound_latency.exe does
    // A window, as the game has before its first sound (Wine's sound device waits for the
    // display's desktop process otherwise).
    HWND window = CreateWindowExA(0, "STATIC", "bare_player", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    const int result = api == "wasapi" ? playWasapi(clip, seconds) : api == "waveout" ? playWaveOut(clip, seconds) : 2;
    DestroyWindow(window);
    timeEndPeriod(1);
    return result;
}
