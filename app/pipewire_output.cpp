#include "app/pipewire_output.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

namespace app {

namespace {

constexpr int kRate = platform::kMixSampleRate;
constexpr int kChannels = platform::kMixChannels;
constexpr int64_t kNever = INT64_MAX;
constexpr int64_t kSecondNs = 1'000'000'000;

int64_t monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * kSecondNs + ts.tv_nsec;
}

int64_t framesIn(int64_t ns)
{
    // Bounded first, so that far-off times cannot overflow the product.
    ns = std::clamp<int64_t>(ns, -1000 * kSecondNs, 1000 * kSecondNs);
    return ns >= 0 ? (ns * kRate + kSecondNs / 2) / kSecondNs : -((-ns * kRate + kSecondNs / 2) / kSecondNs);
}

int64_t nsIn(int64_t frames)
{
    return frames * kSecondNs / kRate;
}

// What a voice plays, in heard time, as handed to the rendering thread.
struct Segment {
    const int16_t* data = nullptr;   // mix format
    int64_t frames = 0;
    int64_t from = 0;                // the first frame played
    int64_t startNs = kNever;        // when `from` is heard; kNever: nothing plays
    int64_t cutPreviousNs = 0;       // what the voice played before ends here
    uint64_t serial = 0;
};

// One voice as the voice calls see it, guarded by the mixer's lock. Positions are
// worked out from the clock: a play started at startNs (heard time) is at frame
// startPosition + the frames since.
struct VoiceSlot {
    bool used = false;
    std::shared_ptr<const std::vector<int16_t>> pcm;
    int64_t frames = 0;
    bool playing = false;
    int64_t position = 0;   // while not playing
    int64_t startPosition = 0;
    int64_t startNs = 0;
    uint64_t playSerial = 0;   // the segment of the current play
    Segment published;

    // Written by the rendering thread when it picks up the calls.
    uint64_t syncedSerial = 0;
    uint64_t lateSerial = 0;   // a play that started later than its time
    int64_t lateNs = 0;

    int64_t positionAt(int64_t heardNs) const
    {
        const int64_t late = lateSerial == playSerial ? lateNs : 0;
        return startPosition + std::max<int64_t>(0, framesIn(heardNs - startNs - late));
    }
    void settle(int64_t heardNs)
    {
        if (playing && positionAt(heardNs) >= frames) {
            playing = false;
            position = frames;
        }
    }
};

// One voice as the rendering thread plays it; only that thread touches it.
struct Track {
    Segment current;
    Segment next;   // waits for its cut time
    bool hasNext = false;
    uint64_t latestSerial = 0;
    bool started = false;
    int64_t position = 0;   // the next frame of `current` once started
    uint64_t startedSerial = 0;
    int64_t startedLateNs = 0;
};

} // namespace

struct ScheduledMixer::Shared {
    const int64_t delayNs;
    const std::function<int64_t()> now;
    const std::function<void()> wake;

    std::mutex mutex;   // the voice calls' lock; the rendering thread only tries it
    std::array<VoiceSlot, kMaxVoices> slots;
    uint64_t nextSerial = 1;
    int64_t lastPlayNs = INT64_MIN / 2;
    bool asleep = false;
    // Clips no longer published, kept until the rendering thread is known to be
    // done with them: it holds only what it had at its last pick-up (inUse).
    std::vector<std::shared_ptr<const std::vector<int16_t>>> retired;
    std::array<const int16_t*, 2 * kMaxVoices> inUse{};

    // The rendering thread's own.
    std::array<Track, kMaxVoices> tracks;
    std::vector<int32_t> sum = std::vector<int32_t>(static_cast<size_t>(kMaxRenderFrames) * kChannels);

    // Clips converted to the mix format, for as long as the clip lives; touched only
    // by load(), outside the voices' lock.
    std::mutex convertedMutex;
    std::vector<std::pair<std::weak_ptr<const platform::PcmClip>, std::shared_ptr<const std::vector<int16_t>>>> converted;

    Shared(int64_t delay, std::function<int64_t()> clock, std::function<void()> wakeUp)
        : delayNs(delay), now(std::move(clock)), wake(std::move(wakeUp))
    {
    }

    std::shared_ptr<const std::vector<int16_t>> mixFormatOf(const std::shared_ptr<const platform::PcmClip>& clip)
    {
        std::lock_guard lock(convertedMutex);
        std::erase_if(converted, [](const auto& e) { return e.first.expired(); });
        for (const auto& [source, pcm] : converted)
            if (!source.owner_before(clip) && !clip.owner_before(source))
                return pcm;
        auto pcm = std::make_shared<const std::vector<int16_t>>(platform::convertToMixFormat(*clip));
        converted.emplace_back(clip, pcm);
        return pcm;
    }

    // --- voice side, with `mutex` held ------------------------------------------

    void publish(VoiceSlot& v, int64_t cutNs, int64_t from, int64_t startNs)
    {
        // Calls the rendering thread never saw are not heard, but what played before
        // them still ends at the first one's time.
        if (v.syncedSerial != v.published.serial)
            cutNs = std::min(cutNs, v.published.cutPreviousNs);
        v.published = Segment{v.pcm ? v.pcm->data() : nullptr, v.frames, from, startNs, cutNs, nextSerial++};
    }

    // Hands a clip no longer published to `retired` (once: it may come back
    // many times while the rendering thread does not run), and moves out of it into
    // `release` every clip the rendering thread has let go of.
    using Pcm = std::shared_ptr<const std::vector<int16_t>>;
    void retire(Pcm pcm, std::vector<Pcm>& release)
    {
        if (pcm && std::find(retired.begin(), retired.end(), pcm) == retired.end())
            retired.push_back(std::move(pcm));
        auto held = [this](const Pcm& p) { return std::find(inUse.begin(), inUse.end(), p->data()) != inUse.end(); };
        auto gone = std::partition(retired.begin(), retired.end(), held);
        std::move(gone, retired.end(), std::back_inserter(release));
        retired.erase(gone, retired.end());
    }

    // --- rendering side -----------------------------------------------------------

    // Takes the voices' latest calls; with `mutex` held.
    void pickUp()
    {
        for (int i = 0; i < kMaxVoices; ++i) {
            VoiceSlot& v = slots[static_cast<size_t>(i)];
            Track& t = tracks[static_cast<size_t>(i)];
            if (v.published.serial != t.latestSerial) {
                // Calls in between that were never picked up are not heard; what
                // played before ends at the earliest of their times.
                const int64_t cut = t.hasNext ? std::min(t.next.cutPreviousNs, v.published.cutPreviousNs)
                                              : v.published.cutPreviousNs;
                t.next = v.published;
                t.next.cutPreviousNs = cut;
                t.hasNext = true;
                t.latestSerial = v.published.serial;
            }
            v.syncedSerial = t.latestSerial;
            if (t.startedSerial != v.lateSerial && t.startedLateNs > 0) {
                v.lateSerial = t.startedSerial;
                v.lateNs = t.startedLateNs;
            }
            inUse[static_cast<size_t>(2 * i)] = t.current.data;
            inUse[static_cast<size_t>(2 * i + 1)] = t.hasNext ? t.next.data : nullptr;
        }
    }

    // Plays the track's current segment into sum[a, b); true while it plays or waits.
    static bool play(Track& t, int32_t* sum, int64_t a, int64_t b, int64_t firstFrameNs)
    {
        const Segment& s = t.current;
        if (!s.data || s.startNs == kNever || a >= b)
            return false;
        if (!t.started) {
            int64_t at = framesIn(s.startNs - firstFrameNs);
            if (at >= b)
                return true;
            int64_t from = s.from;
            t.startedLateNs = 0;
            if (at < a) {
                const int64_t lateNs = nsIn(a - at);
                if (lateNs > kLateShiftNs)
                    from += a - at;   // keeps time: starts where it would be by now
                else
                    t.startedLateNs = lateNs;   // starts whole, late
                at = a;
            }
            t.started = true;
            t.startedSerial = s.serial;
            t.position = from;
            a = at;
        }
        const int64_t n = std::min(b - a, s.frames - t.position);
        if (n <= 0)
            return false;
        const int16_t* src = s.data + t.position * kChannels;
        int32_t* dst = sum + a * kChannels;
        for (int64_t i = 0; i < n * kChannels; ++i)
            dst[i] += src[i];
        t.position += n;
        return t.position < s.frames;
    }

    bool render(int16_t* out, int frames, int64_t firstFrameNs)
    {
        frames = std::clamp(frames, 0, kMaxRenderFrames);
        if (mutex.try_lock()) {
            pickUp();
            mutex.unlock();
        }
        int32_t* acc = sum.data();
        std::fill(acc, acc + static_cast<ptrdiff_t>(frames) * kChannels, 0);
        bool busy = false;
        for (Track& t : tracks) {
            for (int64_t k = 0;;) {
                int64_t end = frames;
                bool cut = false;
                if (t.hasNext) {
                    const int64_t at = framesIn(t.next.cutPreviousNs - firstFrameNs);
                    if (at < frames) {
                        end = std::max(at, k);
                        cut = true;
                    }
                    busy = true;
                }
                busy |= play(t, acc, k, end, firstFrameNs);
                if (!cut)
                    break;
                t.current = t.next;
                t.hasNext = false;
                t.started = false;
                k = end;
            }
        }
        for (int i = 0; i < frames * kChannels; ++i)
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(acc[i], INT16_MIN, INT16_MAX));
        return busy;
    }
};

namespace {

class ScheduledVoice final : public platform::AudioVoice {
public:
    ScheduledVoice(std::shared_ptr<ScheduledMixer::Shared> shared, size_t slot) : shared_(std::move(shared)), slot_(slot)
    {
    }

    ~ScheduledVoice() override
    {
        std::vector<ScheduledMixer::Shared::Pcm> release;
        {
            auto& s = *shared_;
            std::lock_guard lock(s.mutex);
            VoiceSlot& v = s.slots[slot_];
            v.playing = false;
            s.retire(std::move(v.pcm), release);
            v.frames = 0;
            s.publish(v, s.now() + s.delayNs, 0, kNever);
            v.used = false;
        }
    }

    void load(std::shared_ptr<const platform::PcmClip> clip) override
    {
        // Converted once per clip, outside the lock; clips let go of are freed
        // outside it too.
        std::shared_ptr<const std::vector<int16_t>> pcm;
        if (clip)
            pcm = shared_->mixFormatOf(clip);
        std::vector<ScheduledMixer::Shared::Pcm> release;
        auto& s = *shared_;
        std::lock_guard lock(s.mutex);
        VoiceSlot& v = s.slots[slot_];
        std::swap(v.pcm, pcm);
        s.retire(std::move(pcm), release);
        v.frames = v.pcm ? static_cast<int64_t>(v.pcm->size()) / kChannels : 0;
        v.playing = false;
        v.position = 0;
        s.publish(v, s.now() + s.delayNs, 0, kNever);
    }

    void play(bool rewindAtEnd) override
    {
        bool wake = false;
        {
            auto& s = *shared_;
            std::lock_guard lock(s.mutex);
            VoiceSlot& v = s.slots[slot_];
            const int64_t now = s.now();
            const int64_t heard = now + s.delayNs;
            if (!v.pcm)
                return;
            v.settle(heard);
            if (v.playing)
                return;
            const int64_t from = platform::playStartFrame(v.position, v.frames, rewindAtEnd);
            if (from < 0)
                return;
            v.position = from;
            v.playing = true;
            v.startPosition = v.position;
            v.startNs = heard;
            s.publish(v, heard, v.position, heard);
            v.playSerial = v.published.serial;
            s.lastPlayNs = now;
            wake = std::exchange(s.asleep, false);
        }
        if (wake && shared_->wake)
            shared_->wake();
    }

    void stop() override
    {
        auto& s = *shared_;
        std::lock_guard lock(s.mutex);
        VoiceSlot& v = s.slots[slot_];
        const int64_t heard = s.now() + s.delayNs;
        v.settle(heard);
        if (!v.playing)
            return;
        v.position = std::min(v.positionAt(heard), v.frames);
        v.playing = false;
        s.publish(v, heard, 0, kNever);
    }

    void close() override { load(nullptr); }

private:
    std::shared_ptr<ScheduledMixer::Shared> shared_;
    size_t slot_;
};

} // namespace

ScheduledMixer::ScheduledMixer(int64_t delayNs, std::function<int64_t()> now, std::function<void()> wake)
    : shared_(std::make_shared<Shared>(delayNs, std::move(now), std::move(wake)))
{
}

ScheduledMixer::~ScheduledMixer() = default;

std::unique_ptr<platform::AudioVoice> ScheduledMixer::createVoice()
{
    std::lock_guard lock(shared_->mutex);
    for (size_t i = 0; i < shared_->slots.size(); ++i) {
        if (!shared_->slots[i].used) {
            shared_->slots[i].used = true;
            return std::make_unique<ScheduledVoice>(shared_, i);
        }
    }
    return platform::SilentAudioOutput().createVoice();
}

bool ScheduledMixer::render(int16_t* out, int frames, int64_t firstFrameNs)
{
    return shared_->render(out, frames, firstFrameNs);
}

bool ScheduledMixer::trySleep(int64_t quietNs)
{
    auto& s = *shared_;
    std::lock_guard lock(s.mutex);
    const int64_t now = s.now();
    if (now - s.lastPlayNs < quietNs)
        return false;
    for (VoiceSlot& v : s.slots) {
        v.settle(now);
        if (v.playing || v.syncedSerial != v.published.serial)
            return false;
    }
    s.asleep = true;
    return true;
}

// ---------------------------------------------------------------------------
// PipeWire

namespace {

// The graph quantum asked for: 256 frames at 48 kHz (5.3 ms).
constexpr const char* kNodeLatency = "256/48000";
// Frames rendered when the stream does not say how many it wants.
constexpr int kDefaultFrames = 256;
// While idle the data thread asks for sleep this often until it is granted.
constexpr int64_t kSleepRetryNs = 500'000'000;

// How the data thread reaches the loop thread: events signalled from any thread,
// for as long as the output lives.
struct Signals {
    std::mutex mutex;
    pw_loop* loop = nullptr;
    spa_source* wake = nullptr;
    spa_source* sleep = nullptr;

    void signalWake()
    {
        std::lock_guard lock(mutex);
        if (loop && wake)
            pw_loop_signal_event(loop, wake);
    }
};

std::once_flag pipewireInit;

} // namespace

struct PipeWireOutput::Client {
    std::shared_ptr<Signals> signals = std::make_shared<Signals>();
    std::unique_ptr<ScheduledMixer> mixer;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    spa_source* wakeEvent = nullptr;
    spa_source* sleepEvent = nullptr;
    std::atomic<bool> ready{false};

    int64_t sleepAfterNs = kSleepAfterNs;
    // The data thread's own.
    int64_t lastBusyNs = 0;
    int64_t lastSleepAskNs = 0;

    Client()
    {
        auto signals = this->signals;
        mixer = std::make_unique<ScheduledMixer>(kDelayNs, &monotonicNs, [signals] { signals->signalWake(); });
    }

    ~Client()
    {
        {
            std::lock_guard lock(signals->mutex);
            signals->loop = nullptr;
        }
        if (loop)
            pw_thread_loop_stop(loop);
        if (stream) {
            spa_hook_remove(&streamListener);
            pw_stream_destroy(stream);
        }
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
        }
        if (loop) {
            pw_loop* l = pw_thread_loop_get_loop(loop);
            if (wakeEvent)
                pw_loop_destroy_source(l, wakeEvent);
            if (sleepEvent)
                pw_loop_destroy_source(l, sleepEvent);
        }
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }

    // --- on the data thread ---------------------------------------------------

    static void onProcess(void* self)
    {
        auto& c = *static_cast<Client*>(self);
        pw_buffer* b = pw_stream_dequeue_buffer(c.stream);
        if (!b)
            return;
        spa_buffer* buf = b->buffer;
        spa_data& d = buf->datas[0];
        if (!d.data) {
            pw_stream_queue_buffer(c.stream, b);
            return;
        }
        constexpr int kFrameBytes = kChannels * static_cast<int>(sizeof(int16_t));
        int frames = std::min<int>(static_cast<int>(d.maxsize / kFrameBytes), ScheduledMixer::kMaxRenderFrames);
        if (b->requested)
            frames = std::min<int>(frames, static_cast<int>(b->requested));
        else
            frames = std::min(frames, kDefaultFrames);

        // When this buffer's first frame will be heard: the graph's delay to the
        // device from this cycle, plus what waits in the stream and its resampler.
        pw_time time{};
        int64_t firstFrameNs = monotonicNs();
        if (pw_stream_get_time_n(c.stream, &time, sizeof time) == 0 && time.now > 0) {
            firstFrameNs = time.now;
            if (time.rate.denom > 0)
                firstFrameNs += time.delay * kSecondNs * time.rate.num / time.rate.denom;
            firstFrameNs += nsIn(static_cast<int64_t>(time.queued + time.buffered));
        }

        const bool busy = c.mixer->render(static_cast<int16_t*>(d.data), frames, firstFrameNs);
        d.chunk->offset = 0;
        d.chunk->stride = kFrameBytes;
        d.chunk->size = static_cast<uint32_t>(frames * kFrameBytes);
        b->size = static_cast<uint64_t>(frames);
        pw_stream_queue_buffer(c.stream, b);

        if (busy || c.lastBusyNs == 0) {
            c.lastBusyNs = firstFrameNs;
        } else if (firstFrameNs - c.lastBusyNs >= c.sleepAfterNs &&
                   firstFrameNs - c.lastSleepAskNs >= std::min(kSleepRetryNs, c.sleepAfterNs)) {
            c.lastSleepAskNs = firstFrameNs;
            pw_loop_signal_event(pw_thread_loop_get_loop(c.loop), c.sleepEvent);
        }
    }

    // --- on the loop thread ---------------------------------------------------

    static void onSleep(void* self, uint64_t)
    {
        auto& c = *static_cast<Client*>(self);
        if (c.stream && c.mixer->trySleep(c.sleepAfterNs))
            pw_stream_set_active(c.stream, false);
    }

    static void onWake(void* self, uint64_t)
    {
        auto& c = *static_cast<Client*>(self);
        if (c.stream)
            pw_stream_set_active(c.stream, true);
    }

    static void onStreamState(void* self, pw_stream_state, pw_stream_state state, const char*)
    {
        auto& c = *static_cast<Client*>(self);
        if (state == PW_STREAM_STATE_STREAMING)
            c.ready = true;
        else if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
            c.ready = false;
    }

    static void onCoreError(void* self, uint32_t id, int, int res, const char*)
    {
        auto& c = *static_cast<Client*>(self);
        if (id == PW_ID_CORE && res == -EPIPE)
            c.ready = false;   // the server went away: silent from now on
    }
};

PipeWireOutput::PipeWireOutput(const char* name, int64_t sleepAfterNs) : client_(std::make_shared<Client>())
{
    client_->sleepAfterNs = sleepAfterNs;
    std::call_once(pipewireInit, [] { pw_init(nullptr, nullptr); });
    auto& c = *client_;
    c.loop = pw_thread_loop_new("dunaclivo-sound", nullptr);
    if (!c.loop)
        return;
    pw_loop* loop = pw_thread_loop_get_loop(c.loop);
    // The realtime client configuration: its data thread asks for realtime priority.
    c.context = pw_context_new(loop, pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
    if (!c.context)
        return;
    c.core = pw_context_connect(c.context,
                                pw_properties_new(PW_KEY_APP_NAME, name, PW_KEY_APP_ID, "io.github.dunaclivo.Dunaclivo",
                                                  PW_KEY_APP_ICON_NAME, "io.github.dunaclivo.Dunaclivo", nullptr),
                                0);
    if (!c.core)
        return;   // no server: silent
    static const pw_core_events coreEvents = [] {
        pw_core_events e{};
        e.version = PW_VERSION_CORE_EVENTS;
        e.error = &Client::onCoreError;
        return e;
    }();
    pw_core_add_listener(c.core, &c.coreListener, &coreEvents, &c);

    c.wakeEvent = pw_loop_add_event(loop, &Client::onWake, &c);
    c.sleepEvent = pw_loop_add_event(loop, &Client::onSleep, &c);
    {
        std::lock_guard lock(c.signals->mutex);
        c.signals->loop = loop;
        c.signals->wake = c.wakeEvent;
    }

    c.stream = pw_stream_new(c.core, "sound effects",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                               PW_KEY_MEDIA_ROLE, "Game", PW_KEY_NODE_LATENCY, kNodeLatency, nullptr));
    if (!c.stream)
        return;
    static const pw_stream_events streamEvents = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = &Client::onStreamState;
        e.process = &Client::onProcess;
        return e;
    }();
    pw_stream_add_listener(c.stream, &c.streamListener, &streamEvents, &c);

    uint8_t podBuffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof podBuffer);
    spa_audio_info_raw format{};
    format.format = SPA_AUDIO_FORMAT_S16;
    format.rate = kRate;
    format.channels = kChannels;
    format.position[0] = SPA_AUDIO_CHANNEL_FL;
    format.position[1] = SPA_AUDIO_CHANNEL_FR;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &format)};
    const auto flags =
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    if (pw_stream_connect(c.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0)
        return;
    pw_thread_loop_start(c.loop);
}

PipeWireOutput::~PipeWireOutput() = default;

std::unique_ptr<platform::AudioVoice> PipeWireOutput::createVoice()
{
    return client_->mixer->createVoice();
}

bool PipeWireOutput::reachable() const
{
    return client_->core != nullptr;
}

bool PipeWireOutput::ready() const
{
    return client_->ready;
}

} // namespace app
