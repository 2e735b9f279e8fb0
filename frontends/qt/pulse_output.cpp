#include "qt/pulse_output.h"

#include "platform/audio_mixer.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <pulse/rtclock.h>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace qt {

namespace {

using Clock = std::chrono::steady_clock;

int64_t micros(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}
using std::chrono::milliseconds;

// The most a play hands over at once (the game's sounds are far shorter); a longer
// sound is handed over in pieces, each a while before the server runs out of the last.
constexpr size_t kWriteChunkBytes = size_t{1} << 20;
constexpr int kRefillLeadMs = 1000;
// The latency each stream asks the server for: small, so that a play starts soon
// after the call (the clip itself is queued well beyond it). PipeWire runs its graph
// at about half of it: 10 ms gives a 5.3 ms quantum, so a sound starts within one
// quantum of its call; 20 ms doubled both the wait and its spread.
constexpr pa_usec_t kTargetLatencyUs = 10000;
// How much a stream plays between two of the server's requests for more. PipeWire's
// server asks each time the stream has played this much, whether or not it still holds
// plenty; at 10 ms that woke the client a hundred times a second while a stream
// played. The client never answers them (it writes on its own schedule), so
// they are made rare: one a second. The server derives the latency from the target
// length less twice this, so the target length is set to keep the latency above.
constexpr pa_usec_t kRequestEveryUs = 1000000;
// Bounds the request size for formats with many bytes a second (the server holds at
// most 4 MB a stream).
constexpr size_t kMaxRequestBytes = size_t{1} << 20;
// A stream stays awake this long after its last sound, so that sounds coming often
// (the traffic tick) start on a running stream; it sleeps (corked: no wake-ups at
// all) after that. Waking a corked stream costs the server a few milliseconds.
constexpr int kAwakeMs = 1500;
// An awake stream is never left without data: every play and every stop queues
// silence behind it up to this margin past the moment the stream sleeps, so the
// server never runs dry (it tells the client each time it does and each time data
// comes again).
constexpr int kTailMarginMs = 250;
// Margin on the client's estimate of what the server still holds (it starts playing
// a write a little after the client makes it).
constexpr int kQueueMarginMs = 100;

// A stream's format: 16-bit samples at a clip's own rate and channel count.
using StreamFormat = pa_sample_spec;

StreamFormat streamFormat(int rate, int channels)
{
    return {PA_SAMPLE_S16LE, static_cast<uint32_t>(std::max(rate, 0)), static_cast<uint8_t>(std::clamp(channels, 0, 255))};
}

// One voice's stream and sound, guarded by the client's main-loop lock. It lives as
// long as the client, so that callbacks never see it freed.
struct VoiceState {
    PulseAudioOutput::Client* client = nullptr;
    pa_stream* stream = nullptr;
    StreamFormat format{};
    bool streamReady = false;
    bool closed = false;   // the voice was destroyed

    // The sound as the stream plays it.
    std::shared_ptr<const platform::PcmClip> clip;
    std::shared_ptr<const std::vector<int16_t>> converted;   // when the clip needed it
    const int16_t* data = nullptr;
    int64_t frames = 0;
    int rate = 0;
    int channels = 0;

    platform::Playhead head;      // where the play stands on the client's clock
    int64_t nextWriteFrame = 0;   // what the server has of the current play
    bool awake = false;           // uncorked

    // What the server holds, on the client's clock (as if each write started playing
    // where the server reads next the moment it was made).
    bool firstWrite = false;         // the next write goes where the server reads next
    Clock::time_point writtenEnd;    // where the data written since then ends
    Clock::time_point heldUntil;     // where anything the server may still hold ends
    Clock::time_point sleepAt;       // when an awake stream is corked
    std::vector<char> scratch;       // a write's sound and silence
    pa_time_event* timer = nullptr;  // the next piece of a long sound, or the cork
    bool timerArmed = false;
    Clock::time_point timerDue;

    bool moreToWrite() const { return head.running() && nextWriteFrame < frames; }
};

} // namespace

struct PulseAudioOutput::Client {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    bool connected = false;
    bool gaveUp = false;   // no server, or it went away: silent for good
    int underflows = 0;    // times the server found a stream of ours without data
    std::vector<std::shared_ptr<VoiceState>> voices;

    ~Client()
    {
        if (loop)
            pa_threaded_mainloop_stop(loop);
        for (auto& v : voices) {
            if (v->timer && context)
                pa_threaded_mainloop_get_api(loop)->time_free(v->timer);
            v->timer = nullptr;
            dropStream(*v);
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_threaded_mainloop_free(loop);
    }

    // --- everything below runs with the main-loop lock held ----------------------

    void ensureStream(VoiceState& v)
    {
        if (!connected || v.closed || !v.data)
            return;
        const StreamFormat format = streamFormat(v.rate, v.channels);
        if (v.stream && format.rate == v.format.rate && format.channels == v.format.channels)
            return;
        dropStream(v);
        v.format = format;
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
        v.stream = pa_stream_new_with_proplist(context, "sound effect", &format, nullptr, props);
        pa_proplist_free(props);
        if (!v.stream)
            return;
        pa_stream_set_state_callback(v.stream, &Client::onStreamState, &v);
        pa_stream_set_underflow_callback(v.stream, &Client::onUnderflow, &v);
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        const size_t frame = pa_frame_size(&format);
        size_t minreq = std::min(pa_usec_to_bytes(kRequestEveryUs, &format), kMaxRequestBytes);
        minreq -= minreq % frame;
        attr.minreq = static_cast<uint32_t>(minreq);
        attr.tlength = static_cast<uint32_t>(2 * minreq + 2 * pa_usec_to_bytes(kTargetLatencyUs, &format));
        attr.prebuf = 0;   // a started stream plays what it has at once
        attr.fragsize = static_cast<uint32_t>(-1);
        // No write callback: the client writes on its own schedule (the sound whole, or
        // a long one's pieces by a timer) and never waits for the server's requests.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(v.stream, nullptr, &attr, flags, nullptr, nullptr) < 0)
            dropStream(v);
    }

    static void dropStream(VoiceState& v)
    {
        if (!v.stream)
            return;
        pa_stream_set_state_callback(v.stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(v.stream, nullptr, nullptr);
        pa_stream_disconnect(v.stream);
        pa_stream_unref(v.stream);
        v.stream = nullptr;
        v.streamReady = false;
        v.awake = false;
    }

    // Ends what the stream plays. An awake stream gets silence written over what it
    // still holds (where the server reads next), so a sound that replaces it (an open,
    // then a play) follows without a gap; a sleeping one is simply emptied.
    void silence(VoiceState& v, Clock::time_point now)
    {
        if (!v.streamReady)
            return;
        if (v.awake) {
            writeFromReadPoint(v, now);
            v.sleepAt = now + milliseconds(kAwakeMs);
            writeSilence(v, tailBytes(v, v.writtenEnd));
            armTimer(v);
        } else {
            emptyCorked(v, now);
        }
    }

    void emptyCorked(VoiceState& v, Clock::time_point now)
    {
        unrefIf(pa_stream_flush(v.stream, nullptr, nullptr));
        v.heldUntil = now;
    }

    // Hands the server the sound from where the play stands now (written where the
    // server reads next, over whatever it still holds), and starts the stream.
    void startStream(VoiceState& v, Clock::time_point now)
    {
        if (!v.streamReady || !v.head.running())
            return;
        if (!v.awake)
            emptyCorked(v, now);
        v.nextWriteFrame = v.head.frameAt(micros(now));
        const int64_t remainingMs = (v.frames - v.nextWriteFrame) * 1000 / std::max(v.rate, 1);
        writeFromReadPoint(v, now);
        v.sleepAt = now + milliseconds(remainingMs + kAwakeMs);
        writeMore(v);
        if (!v.awake) {
            unrefIf(pa_stream_cork(v.stream, 0, nullptr, nullptr));
            v.awake = true;
        }
        armTimer(v);
    }

    // The next write replaces what the server holds from where it reads next.
    static void writeFromReadPoint(VoiceState& v, Clock::time_point now)
    {
        v.firstWrite = true;
        v.writtenEnd = now;
    }

    static bool write(VoiceState& v, const void* data, size_t bytes, pa_free_cb_t freeData)
    {
        const pa_seek_mode_t seek = v.firstWrite ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
        if (pa_stream_write(v.stream, data, bytes, freeData, 0, seek) != 0)
            return false;
        v.firstWrite = false;
        v.writtenEnd += std::chrono::microseconds(pa_bytes_to_usec(bytes, &v.format));
        v.heldUntil = std::max(v.heldUntil, v.writtenEnd);
        return true;
    }

    // The next piece of the sound, and once it is all there the silence behind it, in
    // one write: the server then gets the sound's end and the silence in the same
    // packet. Were the silence to come later, a server that reached the end of the
    // sound first would drop the rest of its last graph period (a hole of a few ms).
    static void writeMore(VoiceState& v)
    {
        const size_t frameBytes = static_cast<size_t>(v.channels) * sizeof(int16_t);
        const int64_t chunkFrames = static_cast<int64_t>(kWriteChunkBytes / frameBytes);
        const int64_t n = std::clamp<int64_t>(v.frames - v.nextWriteFrame, 0, chunkFrames);
        const size_t soundBytes = static_cast<size_t>(n) * frameBytes;
        const bool last = v.nextWriteFrame + n >= v.frames;
        const size_t silenceBytes =
            last ? tailBytes(v, v.writtenEnd + std::chrono::microseconds(pa_bytes_to_usec(soundBytes, &v.format))) : 0;
        if (soundBytes == 0)
            return writeSilence(v, silenceBytes);
        // Copied by the client library, so the buffer serves the next write too.
        v.scratch.resize(soundBytes + silenceBytes);
        std::memcpy(v.scratch.data(), v.data + v.nextWriteFrame * v.channels, soundBytes);
        std::memset(v.scratch.data() + soundBytes, 0, silenceBytes);
        if (write(v, v.scratch.data(), v.scratch.size(), nullptr))
            v.nextWriteFrame += n;
        else
            v.nextWriteFrame = v.frames;   // refused: the rest is not offered again and again
    }

    // The silence behind what is written up to `from`: up to past the moment the stream
    // sleeps, and over anything older the server may still hold beyond it (so none of
    // it is heard again).
    static size_t tailBytes(const VoiceState& v, Clock::time_point from)
    {
        const auto until = std::max(v.heldUntil + milliseconds(kQueueMarginMs), v.sleepAt + milliseconds(kTailMarginMs));
        if (until <= from)
            return 0;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(until - from).count();
        const size_t frame = pa_frame_size(&v.format);
        const size_t bytes = pa_usec_to_bytes(static_cast<pa_usec_t>(us), &v.format);
        return bytes - bytes % frame;
    }

    static void writeSilence(VoiceState& v, size_t bytes)
    {
        static const std::vector<char> zeros(64 * 1024, 0);
        const size_t frame = pa_frame_size(&v.format);
        while (bytes > 0) {
            const size_t n = std::min(bytes, zeros.size() - zeros.size() % frame);
            // The zeros live as long as the program: handed over without a copy.
            if (!write(v, zeros.data(), n, &Client::keep))
                break;
            bytes -= n;
        }
    }

    static void keep(void*) {}

    // The voice's one timer: the next piece of a long sound a while before the server
    // runs out of the last, otherwise the cork once the stream has been idle long enough.
    static Clock::time_point refillDue(const VoiceState& v) { return v.writtenEnd - milliseconds(kRefillLeadMs); }

    void armTimer(VoiceState& v)
    {
        Clock::time_point due;
        if (v.moreToWrite())
            due = refillDue(v);
        else if (v.awake)
            due = v.sleepAt;
        else
            return;   // nothing due (a timer still armed finds nothing to do)
        // A timer armed for sooner is left as it is and arms itself again for what is
        // due then: moving it on every play would wake the client's thread each time.
        if (v.timerArmed && v.timerDue <= due)
            return;
        const auto in = std::chrono::duration_cast<std::chrono::microseconds>(due - Clock::now()).count();
        const pa_usec_t at = pa_rtclock_now() + static_cast<pa_usec_t>(std::max<int64_t>(in, 0));
        if (v.timer)
            pa_context_rttime_restart(context, v.timer, at);
        else
            v.timer = pa_context_rttime_new(context, at, &Client::onTimer, &v);
        v.timerArmed = v.timer != nullptr;
        v.timerDue = due;
    }

    static void unrefIf(pa_operation* op)
    {
        if (op)
            pa_operation_unref(op);
    }

    // --- callbacks, on the client thread with the lock held ----------------------

    static void onContextState(pa_context* c, void* self)
    {
        auto* client = static_cast<Client*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY:
            client->connected = true;
            for (auto& v : client->voices)
                client->ensureStream(*v);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The server went away: silent from now on.
            client->connected = false;
            client->gaveUp = true;
            for (auto& v : client->voices)
                v->streamReady = false;
            break;
        default:
            break;
        }
        pa_threaded_mainloop_signal(client->loop, 0);
    }

    static void onStreamState(pa_stream* s, void* self)
    {
        auto& v = *static_cast<VoiceState*>(self);
        switch (pa_stream_get_state(s)) {
        case PA_STREAM_READY:
            v.streamReady = true;
            v.awake = false;   // connected corked
            // A play that came before the stream was ready starts where it would be now.
            v.head.playing(micros(Clock::now()));
            v.client->startStream(v, Clock::now());
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            v.streamReady = false;
            break;
        default:
            break;
        }
        pa_threaded_mainloop_signal(v.client->loop, 0);
    }

    // The server found the stream without data (it counts each time it runs dry, not
    // each period it stays so).
    static void onUnderflow(pa_stream*, void* self)
    {
        ++static_cast<VoiceState*>(self)->client->underflows;
    }

    static void onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
    {
        auto& v = *static_cast<VoiceState*>(self);
        v.timerArmed = false;
        if (v.closed || !v.streamReady)
            return;
        const auto soon = Clock::now() + milliseconds(1);
        if (v.moreToWrite()) {
            if (soon >= refillDue(v))
                writeMore(v);
        } else if (v.awake && soon >= v.sleepAt) {
            // Idle long enough: the stream sleeps until the next play.
            unrefIf(pa_stream_cork(v.stream, 1, nullptr, nullptr));
            v.awake = false;
        }
        v.client->armTimer(v);
    }
};

namespace {

class Lock {
public:
    explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

class PulseVoice final : public platform::AudioVoice {
public:
    PulseVoice(std::shared_ptr<PulseAudioOutput::Client> client, std::shared_ptr<VoiceState> state)
        : client_(std::move(client)), state_(std::move(state))
    {
    }

    ~PulseVoice() override
    {
        Lock lock(client_->loop);
        auto& v = *state_;
        PulseAudioOutput::Client::dropStream(v);
        v.closed = true;
        v.clip.reset();
        v.converted.reset();
        v.data = nullptr;
    }

    void load(std::shared_ptr<const platform::PcmClip> clip) override
    {
        // Converted (when the server cannot take the clip as it is) outside the lock.
        std::shared_ptr<const std::vector<int16_t>> converted;
        if (clip && !playableAsIs(*clip))
            converted = std::make_shared<const std::vector<int16_t>>(platform::convertToMixFormat(*clip));
        const auto now = Clock::now();
        Lock lock(client_->loop);
        auto& v = *state_;
        client_->silence(v, now);
        v.clip = std::move(clip);
        v.converted = std::move(converted);
        if (v.converted) {
            v.data = v.converted->data();
            v.rate = platform::kMixSampleRate;
            v.channels = platform::kMixChannels;
            v.frames = static_cast<int64_t>(v.converted->size()) / platform::kMixChannels;
        } else if (v.clip) {
            v.data = v.clip->samples.data();
            v.rate = v.clip->sampleRate;
            v.channels = v.clip->channels;
            v.frames = v.clip->frames();
        } else {
            v.data = nullptr;
            v.frames = 0;
        }
        v.head.load(v.frames, v.rate);
        client_->ensureStream(v);
    }

    void play(bool rewindAtEnd) override
    {
        const auto now = Clock::now();
        Lock lock(client_->loop);
        auto& v = *state_;
        if (!v.clip)
            return;
        if (v.head.play(rewindAtEnd, micros(now)))
            client_->startStream(v, now);
    }

    void stop() override
    {
        const auto now = Clock::now();
        Lock lock(client_->loop);
        auto& v = *state_;
        v.head.stop(micros(now));
        client_->silence(v, now);
    }

    void close() override { load(nullptr); }

private:
    static bool playableAsIs(const platform::PcmClip& clip)
    {
        return clip.channels > 0 && clip.channels <= 8 && clip.sampleRate > 0 &&
               static_cast<uint32_t>(clip.sampleRate) <= PA_RATE_MAX;
    }

    std::shared_ptr<PulseAudioOutput::Client> client_;
    std::shared_ptr<VoiceState> state_;
};

} // namespace

PulseAudioOutput::PulseAudioOutput(const char* name) : client_(std::make_shared<Client>())
{
    auto& c = *client_;
    c.loop = pa_threaded_mainloop_new();
    if (!c.loop)
        return;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, name);
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "io.github.dunaclivo.Dunaclivo");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "io.github.dunaclivo.Dunaclivo");
    c.context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(c.loop), name, props);
    pa_proplist_free(props);
    if (!c.context) {
        c.gaveUp = true;
        return;
    }
    pa_context_set_state_callback(c.context, &Client::onContextState, &c);
    if (pa_context_connect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        c.gaveUp = true;   // no server: silent
        return;
    }
    pa_threaded_mainloop_start(c.loop);
}

PulseAudioOutput::~PulseAudioOutput() = default;

std::unique_ptr<platform::AudioVoice> PulseAudioOutput::createVoice()
{
    auto state = std::make_shared<VoiceState>();
    state->client = client_.get();
    if (client_->loop) {
        Lock lock(client_->loop);
        client_->voices.push_back(state);
    } else {
        client_->voices.push_back(state);
    }
    return std::make_unique<PulseVoice>(client_, std::move(state));
}

bool PulseAudioOutput::connected() const
{
    if (!client_->loop)
        return false;
    Lock lock(client_->loop);
    return client_->connected;
}

bool PulseAudioOutput::gaveUp() const
{
    if (!client_->loop)
        return true;
    Lock lock(client_->loop);
    return client_->gaveUp;
}

int PulseAudioOutput::underflows() const
{
    if (!client_->loop)
        return 0;
    Lock lock(client_->loop);
    return client_->underflows;
}

bool PulseAudioOutput::streamsReady() const
{
    if (!client_->loop)
        return false;
    Lock lock(client_->loop);
    return client_->connected && std::all_of(client_->voices.begin(), client_->voices.end(), [](const auto& v) {
               return v->closed || !v->data || v->streamReady;
           });
}

} // namespace qt
