// The sound path measured where the player hears it: the program's own sound output
// (channels, clips, output) driven as the game drives it, against a running PipeWire
// server whose null sink's monitor a child process records, each sample timed by the
// server's own graph clock.
//
//   sound_path [--output pulse|paplay] [--muted]
//              [--seconds N] [--sounds DIR] [--sink NAME] [--check] [--tone-runs N]
//
// Script: the start tune; then the traffic tick every 600, 450 and 350 ms for N
// seconds each; a pit chime cut by the other; then a few seconds of nothing; then
// voices of their own play synthetic tones (never a zero sample) through the cases
// where a sound is handed over in pieces, replaced, or stopped and played on. Printed:
// holes (runs of at least 2 ms of exact silence where the sound has none, found by the
// sink's clock; a run never spans graph cycles the recorder missed, which a busy
// machine makes it do, and such stretches are not counted as sound searched), holes per
// second of sound, the server's underrun notices for the output's streams, play call
// to sound at the server (median, p95, max), tick spacing error, CPU and wake-ups per
// second of this process while riding and while idle. --muted opens the files as a
// muted game does but plays nothing. Beside the figures it says whether each target is
// met: no holes, median latency at most 20 ms, worst at most 30 ms, tick spacing error
// p95 at most 5 ms; and each tone case's verdict: a tone longer than a write (4 s at
// 192 kHz stereo, 3 MB; played --tone-runs times, each on a stream gone to sleep) heard
// whole, without a hole, and no longer; a 4 s tone replaced
// 300 ms in by a 200 ms one: the short one heard whole and nothing of the long one
// after it, though the long one outlasts the silence queued behind the short one; a 2 s tone stopped 300 ms in: silent 150 ms after the stop, and played
// again it plays the rest (1.7 s) once. --check exits 1 when a sound never reached the
// server or a tone case failed (the sound-server test's verdict). --output paplay
// measures no game code: the server's own player on a continuous tone for N seconds,
// the yardstick for what the server loses by itself (its holes per second of sound,
// found the same way). SOUND_PATH_VERBOSE=1 lists each hole and each play of the 3 MB
// tone; SOUND_PATH_DUMP=FILE writes the recording (each cycle's start time and samples).
// Exit status 77: the server or its monitor could not be reached (nothing measured).
// bench/sound_path.sh starts a private server and runs every output side by side.

#include "qt/pulse_output.h"
#include "platform/sound.h"

#include <QCoreApplication>

#include <pipewire/pipewire.h>
#include <sndfile.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qt;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRecordRate = 48000;

int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// --- the recorder (a child process, so that its own work is not counted) ---------
//
// A native PipeWire capture of the sink's monitor, fed on PipeWire's realtime data
// thread: every buffer comes with the time of the graph cycle that mixed it, so each
// sample's time at the sink is known exactly, whatever the machine's load does to
// this process.

struct ChunkHeader {
    int64_t cycleNs;   // when the graph cycle that mixed the chunk's first sample began
    int64_t frames;
};

struct RecorderState {
    pw_main_loop* loop = nullptr;
    pw_stream* stream = nullptr;
    int fd = -1;
    int readyFd = -1;
};

void recorderStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error)
{
    auto* r = static_cast<RecorderState*>(data);
    if ((state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) && r->readyFd >= 0) {
        const char ok = 1;
        if (::write(r->readyFd, &ok, 1) != 1)
            _exit(4);
        ::close(r->readyFd);
        r->readyFd = -1;
    } else if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        std::fprintf(stderr, "recorder: %s\n", error ? error : "the stream was disconnected");
        _exit(3);
    }
}

void recorderProcess(void* data)
{
    auto* r = static_cast<RecorderState*>(data);
    pw_buffer* b = pw_stream_dequeue_buffer(r->stream);
    if (!b)
        return;
    pw_time t{};
    pw_stream_get_time_n(r->stream, &t, sizeof t);
    const spa_data& d = b->buffer->datas[0];
    if (d.data && d.chunk) {
        const auto* samples = static_cast<const char*>(d.data) + d.chunk->offset;
        const ChunkHeader h{t.now, static_cast<int64_t>(d.chunk->size / sizeof(float))};
        if (::write(r->fd, &h, sizeof h) != sizeof h ||
            ::write(r->fd, samples, h.frames * sizeof(float)) != static_cast<ssize_t>(h.frames * sizeof(float)))
            _exit(6);
    }
    pw_stream_queue_buffer(r->stream, b);
}

[[noreturn]] void recordMonitor(const std::string& sink, int fd, int readyFd)
{
    pw_init(nullptr, nullptr);
    RecorderState r;
    r.fd = fd;
    r.readyFd = readyFd;
    r.loop = pw_main_loop_new(nullptr);
    static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = recorderStateChanged;
        e.process = recorderProcess;
        return e;
    }();
    // Passive, with the longest node latency: the recorder neither keeps the sink
    // running nor sets the graph's quantum; the output being measured does both, as it
    // would on a desktop where nothing else plays.
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_STREAM_CAPTURE_SINK, "true", "target.object", sink.c_str(),
                                             PW_KEY_NODE_LATENCY, "8192/48000", PW_KEY_NODE_PASSIVE, "true", nullptr);
    r.stream = pw_stream_new_simple(pw_main_loop_get_loop(r.loop), "sound_path recorder", props, &events, &r);
    uint8_t podBuffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof podBuffer);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = kRecordRate;
    info.channels = 1;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                    PW_STREAM_FLAG_RT_PROCESS);
    if (!r.stream || pw_stream_connect(r.stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) < 0) {
        std::fprintf(stderr, "recorder: cannot connect to the server\n");
        _exit(3);
    }
    pw_main_loop_run(r.loop);
    _exit(0);
}

struct Recording {
    std::vector<float> samples;
    std::vector<size_t> chunkFirst;      // each chunk's first sample
    std::vector<int64_t> chunkStartNs;   // when it was mixed at the sink

    // The graph's usual quantum: the most common chunk length.
    double quantumMs() const
    {
        std::vector<size_t> lengths;
        for (size_t c = 0; c < chunkFirst.size(); ++c)
            lengths.push_back((c + 1 < chunkFirst.size() ? chunkFirst[c + 1] : samples.size()) - chunkFirst[c]);
        if (lengths.empty())
            return 0;
        std::nth_element(lengths.begin(), lengths.begin() + lengths.size() / 2, lengths.end());
        return double(lengths[lengths.size() / 2]) * 1000.0 / kRecordRate;
    }

    // The share of the graph's running time whose cycles the recorder missed.
    double missedPercent() const
    {
        if (chunkFirst.size() < 2)
            return 0;
        // Gaps of 100 ms or more are the graph at rest (nothing playing), not misses.
        double missedNs = 0, runningNs = 0;
        for (size_t c = 1; c < chunkFirst.size(); ++c) {
            const double gapNs = double(chunkStartNs[c] - chunkStartNs[c - 1]);
            if (gapNs >= 1e8)
                continue;
            runningNs += gapNs;
            if (!follows(chunkFirst[c]))
                missedNs += gapNs - double(chunkFirst[c] - chunkFirst[c - 1]) * 1e9 / kRecordRate;
        }
        return runningNs > 0 ? 100 * missedNs / runningNs : 0;
    }

    int64_t timeOf(size_t i) const
    {
        const size_t c = static_cast<size_t>(std::upper_bound(chunkFirst.begin(), chunkFirst.end(), i) - chunkFirst.begin()) - 1;
        return chunkStartNs[c] + int64_t(i - chunkFirst[c]) * 1000000000 / kRecordRate;
    }
    size_t indexAt(int64_t ns) const
    {
        auto it = std::upper_bound(chunkStartNs.begin(), chunkStartNs.end(), ns);
        if (it == chunkStartNs.begin())
            return 0;
        const size_t c = static_cast<size_t>(it - chunkStartNs.begin()) - 1;
        const size_t end = c + 1 < chunkFirst.size() ? chunkFirst[c + 1] : samples.size();
        const size_t into = static_cast<size_t>((ns - chunkStartNs[c]) * kRecordRate / 1000000000);
        return std::min(end > 0 ? end - 1 : 0, chunkFirst[c] + into);
    }

    // Whether sample i was mixed in the graph cycle right after sample i - 1's. A
    // recorder starved by other work on the machine misses whole cycles: what the sink
    // played then is unknown, neither sound nor silence, so a silent run never spans
    // such a gap and the time sound was searched counts only what was recorded.
    bool follows(size_t i) const
    {
        if (i == 0 || i >= samples.size())
            return false;
        const size_t c = static_cast<size_t>(std::upper_bound(chunkFirst.begin(), chunkFirst.end(), i) - chunkFirst.begin()) - 1;
        if (chunkFirst[c] != i)
            return true;
        const int64_t expectedNs = int64_t(i - chunkFirst[c - 1]) * 1000000000 / kRecordRate;
        return chunkStartNs[c] - chunkStartNs[c - 1] < expectedNs + expectedNs / 2;
    }

    // The silent runs (exact zeros) of at least `minMs` in [from, to), each within
    // recorded cycles that follow one another, as (first, end) sample indices.
    std::vector<std::pair<size_t, size_t>> silentRuns(size_t from, size_t to, double minMs) const
    {
        std::vector<std::pair<size_t, size_t>> runs;
        const auto minSamples = static_cast<size_t>(minMs * kRecordRate / 1000);
        for (size_t i = from; i < to;) {
            if (samples[i] != 0.0f) {
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < to && samples[j] == 0.0f && follows(j))
                ++j;
            if (j - i >= minSamples)
                runs.emplace_back(i, j);
            i = j;
        }
        return runs;
    }
};

Recording readRecording(const std::string& path)
{
    Recording r;
    std::ifstream in(path, std::ios::binary);
    ChunkHeader h{};
    std::vector<float> buffer;
    while (in.read(reinterpret_cast<char*>(&h), sizeof h)) {
        buffer.resize(static_cast<size_t>(h.frames));
        if (!in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size() * sizeof(float))))
            break;
        r.chunkFirst.push_back(r.samples.size());
        r.chunkStartNs.push_back(h.cycleNs);
        r.samples.insert(r.samples.end(), buffer.begin(), buffer.end());
    }
    return r;
}

// A tone's level at the sink is at least 4000/32768; anything below a quarter of that
// is silence for the tone cases.
constexpr float kToneLevel = 0.03f;

// When the recording is first and last above the tone level in [fromNs, toNs)
// (-1: never), and its longest run below it there, in ms.
int64_t firstLoudNs(const Recording& r, int64_t fromNs, int64_t toNs)
{
    for (size_t i = r.indexAt(fromNs), end = r.indexAt(toNs); i < end; ++i)
        if (std::abs(r.samples[i]) > kToneLevel)
            return r.timeOf(i);
    return -1;
}

int64_t lastLoudNs(const Recording& r, int64_t fromNs, int64_t toNs)
{
    int64_t last = -1;
    for (size_t i = r.indexAt(fromNs), end = r.indexAt(toNs); i < end; ++i)
        if (std::abs(r.samples[i]) > kToneLevel)
            last = r.timeOf(i);
    return last;
}

double longestQuietMs(const Recording& r, int64_t fromNs, int64_t toNs)
{
    size_t longest = 0, run = 0;
    for (size_t i = r.indexAt(fromNs), end = r.indexAt(toNs); i < end; ++i) {
        const bool quiet = std::abs(r.samples[i]) <= kToneLevel;
        run = !quiet ? 0 : r.follows(i) ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return double(longest) * 1000.0 / kRecordRate;
}

// --- this process's cost ------------------------------------------------------

struct Cost {
    int64_t cpuNs = 0;
    int64_t wakeups = 0;
};

Cost processCost()
{
    Cost c;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return c;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + e->d_name;
        std::ifstream sched(task + "/schedstat");
        int64_t runNs = 0;
        if (sched >> runNs)
            c.cpuNs += runNs;
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                c.wakeups += std::atoll(line.c_str() + 24);
    }
    closedir(dir);
    return c;
}

struct Rate {
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
};

Rate rateBetween(const Cost& a, const Cost& b, int64_t wallNs)
{
    return {100.0 * double(b.cpuNs - a.cpuNs) / double(wallNs), double(b.wakeups - a.wakeups) * 1e9 / double(wallNs)};
}

// --- the script ---------------------------------------------------------------

struct Play {
    std::string kind;   // "tune", "tick", "chime"
    std::shared_ptr<const platform::PcmClip> clip;
    int64_t calledNs;
    int intervalMs = 0;   // ticks: the interval of their phase
    int64_t cutAtNs = 0;  // when a later play ended it (0: it ran out)
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * double(v.size())) - 1));
    return v[i];
}

// A sound's onset: the first sample above about -50 dB, in the clip and in the
// recording alike (the server's resampler rings slightly ahead of a sharp attack).
constexpr int kOnsetLevel = 100;
constexpr float kOnsetLevelF = kOnsetLevel / 32768.0f;
// The ends of a sound where silence is not counted as a hole (the resampler's
// spread of its first and last samples).
constexpr double kEdgeS = 0.005;

// First and last frame of the clip above the onset level.
std::pair<int64_t, int64_t> audibleSpan(const platform::PcmClip& c)
{
    int64_t first = -1, last = -1;
    for (int64_t f = 0; f < c.frames(); ++f) {
        bool loud = false;
        for (int ch = 0; ch < c.channels; ++ch)
            loud |= std::abs(c.samples[static_cast<size_t>(f * c.channels + ch)]) > kOnsetLevel;
        if (loud) {
            if (first < 0)
                first = f;
            last = f;
        }
    }
    return {first, last};
}

// Whether the clip sounds without a break (no millisecond below the onset level)
// from `fromS` to `toS` after its first audible frame, widened by a few
// milliseconds for the recording's alignment: only silence there is a hole.
bool clipSoundsThroughout(const platform::PcmClip& c, int64_t firstFrame, double fromS, double toS)
{
    constexpr double kSlackS = 0.006;
    const int64_t a = std::max<int64_t>(0, firstFrame + static_cast<int64_t>((fromS - kSlackS) * c.sampleRate));
    const int64_t b = std::min(c.frames(), firstFrame + static_cast<int64_t>((toS + kSlackS) * c.sampleRate) + 1);
    const int64_t breakFrames = std::max(1, c.sampleRate / 1000);
    int64_t quiet = 0;
    for (int64_t f = a; f < b; ++f) {
        bool loud = false;
        for (int ch = 0; ch < c.channels; ++ch)
            loud |= std::abs(c.samples[static_cast<size_t>(f * c.channels + ch)]) > kOnsetLevel;
        quiet = loud ? 0 : quiet + 1;
        if (quiet >= breakFrames)
            return false;
    }
    return a < b;
}

// A tone that never crosses zero (an offset sine), so that any silence inside it at
// the sink is a hole.
std::shared_ptr<const platform::PcmClip> offsetTone(int rate, int channels, double seconds, double hz)
{
    auto clip = std::make_shared<platform::PcmClip>();
    clip->source = "tone";
    clip->sampleRate = rate;
    clip->channels = channels;
    const auto frames = static_cast<size_t>(seconds * rate);
    clip->samples.resize(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            clip->samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                static_cast<int16_t>(8000 + 4000 * std::sin(2 * M_PI * hz * double(f) / rate));
    return clip;
}

struct Args {
    std::string output = "pulse";
    bool muted = false;
    double seconds = 60;
    std::string sounds = "assets/SOUND";
    std::string sink = "dunaclivo_null";
    bool check = false;
    int toneRuns = 1;   // plays of the 3 MB tone
};

} // namespace

// The server's own player (paplay, asking for the same 10 ms as the game's output) on a
// continuous tone: what the server and this machine lose with no game code involved,
// as a yardstick for the holes above. Without paplay it says so and measures nothing.
int measureServerPlayer(const Args& args, pid_t recorder, const std::string& recordPath)
{
    char tonePath[] = "/tmp/sound_path-tone-XXXXXX";
    const int toneFd = mkstemp(tonePath);
    if (toneFd < 0)
        return 2;
    ::close(toneFd);
    SF_INFO info{};
    info.samplerate = kRecordRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(tonePath, SFM_WRITE, &info);
    if (!f)
        return 2;
    // Offset so that no sample is exactly zero: any silence recorded is a hole.
    std::vector<int16_t> tone(static_cast<size_t>(args.seconds * kRecordRate));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 + 6000 * std::sin(2 * M_PI * 440 * double(i) / kRecordRate));
    sf_write_short(f, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(f);

    const pid_t player = fork();
    if (player == 0) {
        execlp("paplay", "paplay", "--latency-msec=10", tonePath, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(player, &status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(recorder, SIGTERM);
    waitpid(recorder, nullptr, 0);
    const Recording rec = readRecording(recordPath);
    unlink(recordPath.c_str());
    unlink(tonePath);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("server's own player: not measured, paplay could not play the tone\n");
        return 0;
    }
    size_t first = 0, last = rec.samples.size();
    while (first < last && rec.samples[first] == 0.0f)
        ++first;
    while (last > first && rec.samples[last - 1] == 0.0f)
        --last;
    const auto runs = rec.silentRuns(first, last, 2);
    double holeMs = 0;
    for (const auto& [i, j] : runs)
        holeMs += double(j - i) * 1000.0 / kRecordRate;
    const double heardS = double(last - first) / kRecordRate;
    std::printf("server's own player (paplay, 10 ms), a continuous tone: %.1f s of it recorded, holes (>= 2 ms of silence): %d (%.1f ms), server quantum %.1f ms\n",
                heardS, static_cast<int>(runs.size()), holeMs, rec.quantumMs());
    std::printf("  holes per second of sound: %.3f\n", heardS > 0 ? double(runs.size()) / heardS : NAN);
    std::printf("  recorder missed %.1f %% of the graph's cycles (those stretches are not searched)\n", rec.missedPercent());
    return 0;
}

int main(int argc, char* argv[])
{
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--output")
            args.output = next();
        else if (a == "--muted")
            args.muted = true;
        else if (a == "--seconds")
            args.seconds = std::atof(next().c_str());
        else if (a == "--sounds")
            args.sounds = next();
        else if (a == "--sink")
            args.sink = next();
        else if (a == "--check")
            args.check = true;
        else if (a == "--tone-runs")
            args.toneRuns = std::max(1, std::atoi(next().c_str()));
        else {
            std::fprintf(stderr, "usage: %s [--output pulse|paplay] [--muted] [--seconds N] [--sounds DIR] "
                                 "[--sink NAME] [--check] [--tone-runs N]\n", argv[0]);
            return 2;
        }
    }

    // The recorder is forked before any thread exists.
    char recordPath[] = "/tmp/sound_path-XXXXXX";
    const int recordFd = mkstemp(recordPath);
    int ready[2];
    if (recordFd < 0 || pipe(ready) != 0)
        return 2;
    const pid_t recorder = fork();
    if (recorder == 0) {
        ::close(ready[0]);
        recordMonitor(args.sink, recordFd, ready[1]);
    }
    ::close(ready[1]);
    ::close(recordFd);
    char ok = 0;
    if (::read(ready[0], &ok, 1) != 1) {
        std::printf("skipped: cannot record the monitor %s (no sound server?)\n", args.sink.c_str());
        waitpid(recorder, nullptr, 0);
        unlink(recordPath);
        return 77;
    }

    if (args.output == "paplay")
        return measureServerPlayer(args, recorder, recordPath);

    QCoreApplication application(argc, argv);
    std::unique_ptr<platform::AudioOutput> output;
    std::function<bool()> outputReady;
    std::function<int()> underflows = [] { return 0; };
    if (args.output == "pulse") {
        auto pulse = std::make_unique<qt::PulseAudioOutput>("sound_path");
        auto* raw = pulse.get();
        outputReady = [raw] { return raw->streamsReady(); };
        underflows = [raw] { return raw->underflows(); };
        output = std::move(pulse);
    } else {
        std::fprintf(stderr, "unknown output %s\n", args.output.c_str());
        kill(recorder, SIGTERM);
        return 2;
    }

    // The game's two channels, opened as at creation.
    platform::SoundChannel effects(*output, false);
    platform::SoundChannel tempo(*output, true);
    auto file = [&](const char* name) { return args.sounds + "/" + name + ".WAV"; };
    try {
        effects.FileName = file("INIZIO");
        effects.Open();
        tempo.FileName = file("TEMPO");
        tempo.Open();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        kill(recorder, SIGTERM);
        return 2;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!outputReady() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!outputReady()) {
        std::printf("skipped: the %s output did not reach the server\n", args.output.c_str());
        kill(recorder, SIGTERM);
        waitpid(recorder, nullptr, 0);
        unlink(recordPath);
        return 77;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    std::vector<Play> plays;
    auto effect = [&](const char* name, const char* kind, bool stopFirst) {
        effects.FileName = file(name);
        effects.Open();
        if (stopFirst)
            effects.Stop();
        const int64_t t = nowNs();
        if (!args.muted)
            effects.Play();
        if (!plays.empty() && plays.back().kind != "tick" && plays.back().cutAtNs == 0)
            plays.back().cutAtNs = t;
        plays.push_back({kind, platform::openSoundFile(file(name)), t});
    };

    effect("INIZIO", "tune", false);
    std::this_thread::sleep_for(std::chrono::milliseconds(4200));

    const auto tickClip = platform::openSoundFile(file("TEMPO"));
    const Cost ridingFrom = processCost();
    const int64_t ridingFromNs = nowNs();
    for (int interval : {600, 450, 350}) {
        const int count = static_cast<int>(args.seconds * 1000 / interval);
        const auto start = Clock::now();
        for (int k = 1; k <= count; ++k) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(k * interval));
            const int64_t t = nowNs();
            if (!args.muted)
                tempo.Play();
            plays.push_back({"tick", tickClip, t, interval});
        }
    }
    const Rate riding = rateBetween(ridingFrom, processCost(), nowNs() - ridingFromNs);

    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    effect("SERVIZ1", "chime", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    effect("SERVIZ2", "chime", true);
    // Past the output's own wind-down after the last sound (streams stay awake a while).
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));

    const Cost idleFrom = processCost();
    const int64_t idleFromNs = nowNs();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const Rate idle = rateBetween(idleFrom, processCost(), nowNs() - idleFromNs);

    // The tone cases, on voices of their own (one in a format where 4 s is 3 MB, one in
    // the game's), after the idle figure.
    struct ToneTimes {
        std::vector<int64_t> longAt;   // each play of the 3 MB tone
        int64_t replacedAt = 0, replacingAt = 0, stoppedAt = 0, stopAt = 0, resumedAt = 0;
    } tones;
    constexpr int64_t kMs = 1000000;
    const auto longTone = offsetTone(192000, 2, 4.0, 440);
    const auto twoSeconds = offsetTone(22050, 1, 2.0, 330);
    const auto fourSeconds = offsetTone(22050, 1, 4.0, 330);
    const auto shortTone = offsetTone(22050, 1, 0.2, 660);
    if (!args.muted) {
        auto wide = output->createVoice();
        auto probe = output->createVoice();
        wide->load(longTone);
        probe->load(fourSeconds);
        const auto ready = Clock::now() + std::chrono::seconds(5);
        while (!outputReady() && Clock::now() < ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Each play starts on a stream that has gone to sleep, as the first does.
        for (int run = 0; run < args.toneRuns; ++run) {
            if (run > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                wide->load(longTone);   // from its start again
            }
            tones.longAt.push_back(nowNs());
            wide->play(false);
            std::this_thread::sleep_for(std::chrono::milliseconds(5500));
        }
        tones.replacedAt = nowNs();
        probe->play(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        probe->load(shortTone);
        tones.replacingAt = nowNs();
        probe->play(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        probe->load(twoSeconds);
        tones.stoppedAt = nowNs();
        probe->play(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tones.stopAt = nowNs();
        probe->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        tones.resumedAt = nowNs();
        probe->play(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }

    kill(recorder, SIGTERM);
    waitpid(recorder, nullptr, 0);
    const Recording rec = readRecording(recordPath);
    unlink(recordPath);
    if (const char* dump = std::getenv("SOUND_PATH_DUMP")) {
        std::ofstream out(dump, std::ios::binary);
        for (size_t c = 0; c < rec.chunkFirst.size(); ++c) {
            const size_t end = c + 1 < rec.chunkFirst.size() ? rec.chunkFirst[c + 1] : rec.samples.size();
            const ChunkHeader h{rec.chunkStartNs[c], static_cast<int64_t>(end - rec.chunkFirst[c])};
            out.write(reinterpret_cast<const char*>(&h), sizeof h);
            out.write(reinterpret_cast<const char*>(rec.samples.data() + rec.chunkFirst[c]), static_cast<std::streamsize>(h.frames * sizeof(float)));
        }
    }

    // --- analysis ---
    std::vector<double> latencies, tickLatencies, spacingErrors;   // replacements not in latencies
    int missed = 0, unrecorded = 0, holes = 0;
    double soundS = 0;   // the stretches searched for holes
    double holeMs = 0, replacementGapMs = NAN;
    int64_t previousTickOnset = 0;
    int previousInterval = 0;
    if (!args.muted) {
        for (const Play& p : plays) {
            const auto [firstFrame, lastFrame] = audibleSpan(*p.clip);
            if (firstFrame < 0)
                continue;
            const size_t from = rec.indexAt(p.calledNs - 2000000);
            const size_t to = rec.indexAt(p.calledNs + 300000000);
            // A sound that replaces one still playing begins after the longest silence
            // near its call (the gap, if any, where the old one was cut).
            const bool replacing = &p != plays.data() && (&p - 1)->cutAtNs == p.calledNs;
            size_t searchFrom = from;
            if (replacing) {
                size_t bestStart = from, bestLength = 0;
                const size_t windowEnd = rec.indexAt(p.calledNs + 40000000);
                for (size_t i = from; i < windowEnd;) {
                    size_t j = i;
                    while (j < windowEnd && rec.samples[j] == 0.0f)
                        ++j;
                    if (j - i > bestLength) {
                        bestStart = i;
                        bestLength = j - i;
                    }
                    i = j + 1;
                }
                replacementGapMs = double(bestLength) * 1000.0 / kRecordRate;
                searchFrom = bestStart + bestLength;
            }
            size_t onset = to;
            for (size_t i = searchFrom; i < to; ++i)
                if (std::abs(rec.samples[i]) > kOnsetLevelF) {
                    onset = i;
                    break;
                }
            if (onset >= to && (to - from) * 2 < static_cast<size_t>(0.3 * kRecordRate)) {
                // The recorder missed most of the cycles after the call: not known.
                ++unrecorded;
                previousTickOnset = 0;
                continue;
            }
            if (onset >= to) {
                ++missed;
                previousTickOnset = 0;
                if (std::getenv("SOUND_PATH_VERBOSE"))
                    std::printf("  missed: play %zu, %s, called at %lld us\n", static_cast<size_t>(&p - plays.data()), p.kind.c_str(),
                                static_cast<long long>(p.calledNs / 1000));
                continue;
            }
            const int64_t leadNs = firstFrame * 1000000000 / p.clip->sampleRate;
            const double latencyMs = double(rec.timeOf(onset) - p.calledNs - leadNs) / 1e6;
            if (!replacing)
                latencies.push_back(latencyMs);
            if (p.kind == "tick") {
                tickLatencies.push_back(latencyMs);
                if (previousInterval == p.intervalMs && previousTickOnset)
                    spacingErrors.push_back(std::abs(double(rec.timeOf(onset) - previousTickOnset) / 1e6 - p.intervalMs));
                previousTickOnset = rec.timeOf(onset);
                previousInterval = p.intervalMs;
            }
            // Silent runs inside the sound where the sound itself is not silent.
            double spanS = double(lastFrame - firstFrame) / p.clip->sampleRate - kEdgeS;
            if (p.cutAtNs)
                spanS = std::min(spanS, double(p.cutAtNs - rec.timeOf(onset)) / 1e9 - 0.002);
            // By the sink's clock, not by counting recorded samples: a cycle the recorder
            // missed would otherwise move the end of the search past the sound's end.
            const int64_t onsetNs = rec.timeOf(onset);
            const size_t begin = rec.indexAt(onsetNs + static_cast<int64_t>(kEdgeS * 1e9));
            const size_t end = spanS > kEdgeS ? rec.indexAt(onsetNs + static_cast<int64_t>(spanS * 1e9)) : begin;
            soundS += double(end > begin ? end - begin : 0) / kRecordRate;
            for (const auto& [i, j] : rec.silentRuns(begin, end, 2)) {
                const double intoS = double(rec.timeOf(i) - onsetNs) / 1e9;
                const double runS = double(j - i) / kRecordRate;
                if (!clipSoundsThroughout(*p.clip, firstFrame, intoS, intoS + runS))
                    continue;
                ++holes;
                holeMs += runS * 1000;
                if (std::getenv("SOUND_PATH_VERBOSE"))
                    std::printf("  hole: play %zu, %s %s, %.1f ms at %.1f ms into it (latency %.1f ms)\n",
                                static_cast<size_t>(&p - plays.data()), p.kind.c_str(), p.clip->source.c_str(), runS * 1000,
                                intoS * 1000, latencyMs);
            }
        }
    }

    // The tone cases' verdicts.
    struct ToneCase {
        const char* what;
        bool ok;
        std::string seen;
    };
    std::vector<ToneCase> toneCases;
    if (!args.muted) {
        char seen[200];
        // Handed over in pieces: heard from its onset for its 4 s, without a hole; each
        // play's verdict, the worst one shown.
        int passed = 0;
        double worstQuietMs = -1, worstHeldMs = 4000;
        for (size_t run = 0; run < tones.longAt.size(); ++run) {
            const int64_t from = tones.longAt[run];
            const int64_t until = run + 1 < tones.longAt.size() ? tones.longAt[run + 1] : tones.replacedAt;
            const int64_t onset = firstLoudNs(rec, from, from + 300 * kMs);
            const int64_t end = onset < 0 ? -1 : lastLoudNs(rec, onset, until);
            const double heldMs = onset < 0 ? 0 : double(end - onset) / 1e6;
            const double quietMs = onset < 0 ? 0 : longestQuietMs(rec, onset + 5 * kMs, end - 5 * kMs);
            const bool ok = onset >= 0 && std::abs(heldMs - 4000) < 100 && quietMs < 2;
            passed += ok ? 1 : 0;
            worstQuietMs = std::max(worstQuietMs, quietMs);
            if (std::abs(heldMs - 4000) > std::abs(worstHeldMs - 4000))
                worstHeldMs = heldMs;
            if (std::getenv("SOUND_PATH_VERBOSE"))
                std::printf("  3 MB tone, play %zu: %s, heard %.0f ms, longest silence inside %.1f ms\n", run + 1,
                            ok ? "ok" : "FAILED", heldMs, quietMs);
        }
        const int runs = static_cast<int>(tones.longAt.size());
        std::snprintf(seen, sizeof seen, "%d of %d plays; furthest from 4000 ms: %.0f ms heard; longest silence inside %.1f ms",
                      passed, runs, worstHeldMs, worstQuietMs);
        toneCases.push_back({"a 4 s tone of 3 MB heard whole", passed == runs, seen});

        // Replaced: the short tone follows the long one's cut without a hole and is all
        // that is heard after it.
        const int64_t replacedEnd = lastLoudNs(rec, tones.replacingAt, tones.replacedAt + 4600 * kMs);
        const double afterCallMs = double(replacedEnd - tones.replacingAt) / 1e6;
        const double gapMs = longestQuietMs(rec, tones.replacedAt + 40 * kMs, replacedEnd - 5 * kMs);
        std::snprintf(seen, sizeof seen, "sound ends %.0f ms after the replacing call, longest silence before %.1f ms",
                      afterCallMs, gapMs);
        toneCases.push_back({"a 4 s tone replaced by a 200 ms one ends with it",
                             replacedEnd >= 0 && afterCallMs >= 195 && afterCallMs < 500 && gapMs < 2, seen});

        // Stopped: silent soon after the stop; played again, the rest of it once.
        const bool wasHeard = firstLoudNs(rec, tones.stoppedAt, tones.stopAt) >= 0;
        const int64_t afterStop = lastLoudNs(rec, tones.stopAt + 150 * kMs, tones.resumedAt);
        const int64_t restOnset = firstLoudNs(rec, tones.resumedAt, tones.resumedAt + 300 * kMs);
        const int64_t restEnd = restOnset < 0 ? -1 : lastLoudNs(rec, restOnset, tones.resumedAt + 2500 * kMs);
        const double restMs = restOnset < 0 ? 0 : double(restEnd - restOnset) / 1e6;
        const double expectedMs = 2000 - double(tones.stopAt - tones.stoppedAt) / 1e6;
        const double restQuietMs = restOnset < 0 ? 0 : longestQuietMs(rec, restOnset + 5 * kMs, restEnd - 5 * kMs);
        std::snprintf(seen, sizeof seen, "%s 150 ms after the stop; played again: %.0f ms of %.0f, longest silence inside %.1f ms",
                      afterStop < 0 ? "silent" : "still heard", restMs, expectedMs, restQuietMs);
        toneCases.push_back({"a stopped tone is silent, then plays its rest once",
                             wasHeard && afterStop < 0 && restOnset >= 0 && std::abs(restMs - expectedMs) < 100 && restQuietMs < 2,
                             seen});
    }

    const int ticks = static_cast<int>(std::count_if(plays.begin(), plays.end(), [](const Play& p) { return p.kind == "tick"; }));
    std::printf("output %s%s: %zu plays (%d ticks at 600/450/350 ms, %.0f s each), server quantum %.1f ms\n",
                args.output.c_str(), args.muted ? " (muted)" : "", plays.size(), ticks, args.seconds, rec.quantumMs());

    if (!args.muted) {
        std::printf("  sounds the recorder missed the cycles of: %d\n", unrecorded);
        std::printf("  missed sounds: %d   holes (>= 2 ms of silence inside a sound): %d (%.1f ms) in %.1f s of sound\n", missed, holes,
                    holeMs, soundS);
        std::printf("  play call -> server, ms: median %.1f  p95 %.1f  max %.1f   (ticks: median %.1f  max %.1f)\n",
                    percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0),
                    percentile(tickLatencies, 0.5), percentile(tickLatencies, 1.0));
        std::printf("  tick spacing error, ms: p95 %.1f  max %.1f\n", percentile(spacingErrors, 0.95),
                    percentile(spacingErrors, 1.0));
        std::printf("  chime cut by chime: gap %.1f ms\n", replacementGapMs);
        std::printf("  holes per second of sound: %.3f\n", soundS > 0 ? holes / soundS : NAN);
        std::printf("  the server's underruns of the output's streams: %d\n", underflows());
        std::printf("  recorder missed %.1f %% of the graph's cycles (those stretches are not searched)\n", rec.missedPercent());
    }
    std::printf("  riding: CPU %.2f %% of a core, %.1f wake-ups/s\n", riding.cpuPercent, riding.wakeupsPerSecond);
    std::printf("  idle:   CPU %.3f %% of a core, %.1f wake-ups/s\n", idle.cpuPercent, idle.wakeupsPerSecond);

    if (!args.muted) {
        // The targets, reported beside the figures (never a test's verdict: timing is
        // a measurement here).
        auto target = [](const char* what, bool met) { std::printf("  target %s: %s\n", what, met ? "met" : "MISSED"); };
        target("no holes", holes == 0);
        target("median latency <= 20 ms", percentile(latencies, 0.5) <= 20);
        target("worst latency <= 30 ms", percentile(latencies, 1.0) <= 30);
        target("tick spacing error p95 <= 5 ms", percentile(spacingErrors, 0.95) <= 5);
    }
    for (const ToneCase& c : toneCases)
        std::printf("  check %s: %s (%s)\n", c.what, c.ok ? "ok" : "FAILED", c.seen.c_str());
    const auto failedCases = std::count_if(toneCases.begin(), toneCases.end(), [](const ToneCase& c) { return !c.ok; });
    if (args.check && !args.muted && (missed || failedCases)) {
        std::printf("FAILED: %d sounds never reached the server, %d tone cases failed\n", missed, static_cast<int>(failedCases));
        return 1;
    }
    return 0;
}
