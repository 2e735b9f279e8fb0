#pragma once
// A sound output for PipeWire desktops (measured by bench/sound_path --output pipewire;
// the game plays through PulseAudioOutput): one playback stream, mixed on PipeWire's
// data thread (realtime where the system allows it) straight into the graph's
// buffers, so that nothing stands between a clip and the device but that thread.
//
// Every sound is placed in time, not just queued: a play, stop or load takes effect
// exactly kDelayNs after its call, to the sample, whatever quantum boundary the graph
// is at. Sounds therefore follow each other as evenly as the calls did, and the time
// from a call to the sound is the same every time.
//
// Voice calls take one lock for a moment and return; the data thread only ever
// tries that lock (it renders from what it already has when the lock is busy) and
// never allocates or frees. After kSleepAfterNs without sound the stream is made
// inactive, so an idle game causes no wake-ups; the next play wakes it. With no
// server, or one that never answers, nothing is heard and nothing is reported.

#include "platform/sound.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace app {

// The voices' rules over a timeline of "heard time" (CLOCK_MONOTONIC nanoseconds at
// which a frame reaches the server's device): the part of the PipeWire output that
// needs no server, so that tests can drive it with their own clock. Output is
// interleaved stereo int16 at platform::kMixSampleRate.
class ScheduledMixer final : public platform::AudioOutput {
public:
    static constexpr int kMaxVoices = 16;
    // A play whose start is found already past by at most this much starts late but
    // whole; later than that, it starts where it would be by now.
    static constexpr int64_t kLateShiftNs = 100'000'000;

    // `delayNs`: from a voice call to its effect. `now`: the monotonic clock.
    // `wake`: called after a play when the mixer was asleep (see trySleep), outside
    // the lock.
    ScheduledMixer(int64_t delayNs, std::function<int64_t()> now, std::function<void()> wake = {});
    ~ScheduledMixer() override;

    ScheduledMixer(const ScheduledMixer&) = delete;
    ScheduledMixer& operator=(const ScheduledMixer&) = delete;

    // Up to kMaxVoices voices are heard; more are silent.
    std::unique_ptr<platform::AudioVoice> createVoice() override;

    // For the rendering thread: writes `frames` (at most kMaxRenderFrames) frames
    // whose first is heard at `firstFrameNs`. Picks up the voices' latest calls when
    // their lock is free. Returns true while some sound is playing or scheduled.
    static constexpr int kMaxRenderFrames = 8192;
    bool render(int16_t* out, int frames, int64_t firstFrameNs);

    // True, and the mixer counts as asleep until the next play, when no voice has
    // played or been stopped or loaded for `quietNs`, nothing plays, and the
    // rendering thread has picked up every call.
    bool trySleep(int64_t quietNs);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

class PipeWireOutput final : public platform::AudioOutput {
public:
    // From a voice call to its effect in the stream's buffers. At the 5.3 ms quantum
    // asked for, the first cycle after a call comes within a quantum, and the first
    // after waking a sleeping stream within about 8 ms (measured), so the buffer
    // holding the sound's time is still to be rendered when the call is picked up.
    // The sink mixes it one quantum later: 17 ms from call to sink in bench/sound_path.
    static constexpr int64_t kDelayNs = 12'000'000;
    // Silence after which the stream sleeps. Waking it costs less than a quantum
    // (the next play is still placed on time), so it sleeps soon: while sounds come
    // every few hundred milliseconds, most quanta pass without waking this process.
    static constexpr int64_t kSleepAfterNs = 30'000'000;

    // Connects to the PipeWire server (PIPEWIRE_REMOTE or the default socket) and
    // creates the stream in the background. `name` is the name the server shows.
    explicit PipeWireOutput(const char* name = "Dunaclivo", int64_t sleepAfterNs = kSleepAfterNs);
    ~PipeWireOutput() override;

    PipeWireOutput(const PipeWireOutput&) = delete;
    PipeWireOutput& operator=(const PipeWireOutput&) = delete;

    std::unique_ptr<platform::AudioVoice> createVoice() override;

    // True when a server took the connection (decided in the constructor).
    bool reachable() const;
    // True once the stream has run in the server's graph, while the server stays
    // connected (for tests and benchmarks that must not count the connection in a
    // sound's latency).
    bool ready() const;

    struct Client;

private:
    std::shared_ptr<Client> client_;
};

} // namespace app
