// Records a sink's monitor of a PipeWire server (a Linux program: run.sh
// builds it with the host's compiler). Every buffer is written to stdout as a header,
// the time its first sample was mixed at the sink (CLOCK_REALTIME, ns, taken from the
// graph cycle's own clock) and its frame count, then its mono float samples at 48 kHz.
// Realtime, because that is the one clock a program under Wine reads alike
// (GetSystemTimePreciseAsFileTime). It keeps the sink running while it records (a
// passive recorder missed the sounds of Wine's streams), asking for a long quantum so
// that the stream being measured sets the graph's. Writes one byte to READY_FD once capturing; ends on SIGTERM.
//
//   monitor_recorder SINK READY_FD > recording.bin

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

struct Header {
    int64_t realtimeNs;
    int64_t frames;
};

pw_main_loop* loop = nullptr;
pw_stream* stream = nullptr;
int64_t realtimeMinusMonotonic = 0;
int readyFd = -1;

int64_t ns(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void stateChanged(void*, pw_stream_state, pw_stream_state state, const char* error)
{
    if ((state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING) && readyFd >= 0) {
        const char ok = 1;
        if (::write(readyFd, &ok, 1) != 1)
            _exit(4);
        ::close(readyFd);
        readyFd = -1;
    } else if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        std::fprintf(stderr, "monitor_recorder: %s\n", error ? error : "disconnected");
        _exit(3);
    }
}

void process(void*)
{
    pw_buffer* b = pw_stream_dequeue_buffer(stream);
    if (!b)
        return;
    pw_time t{};
    pw_stream_get_time_n(stream, &t, sizeof t);
    const spa_data& d = b->buffer->datas[0];
    if (d.data && d.chunk) {
        const Header h{t.now + realtimeMinusMonotonic, static_cast<int64_t>(d.chunk->size / sizeof(float))};
        const auto* samples = static_cast<const char*>(d.data) + d.chunk->offset;
        if (::write(1, &h, sizeof h) != sizeof h ||
            ::write(1, samples, d.chunk->size) != static_cast<ssize_t>(d.chunk->size))
            _exit(6);
    }
    pw_stream_queue_buffer(stream, b);
}

void quit(void*, int)
{
    pw_main_loop_quit(loop);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: monitor_recorder SINK READY_FD\n");
        return 2;
    }
    readyFd = std::atoi(argv[2]);
    // The two clocks' offset, taken once: it moves by parts per million over a run.
    const int64_t m0 = ns(CLOCK_MONOTONIC), r = ns(CLOCK_REALTIME), m1 = ns(CLOCK_MONOTONIC);
    realtimeMinusMonotonic = r - (m0 + m1) / 2;

    pw_init(nullptr, nullptr);
    loop = pw_main_loop_new(nullptr);
    pw_loop_add_signal(pw_main_loop_get_loop(loop), SIGTERM, quit, nullptr);
    static const pw_stream_events events = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = stateChanged;
        e.process = process;
        return e;
    }();
    pw_properties* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_STREAM_CAPTURE_SINK, "true", "target.object", argv[1],
                                             PW_KEY_NODE_LATENCY, "8192/48000", nullptr);
    stream = pw_stream_new_simple(pw_main_loop_get_loop(loop), "monitor_recorder", props, &events, nullptr);
    uint8_t podBuffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(podBuffer, sizeof podBuffer);
    spa_audio_info_raw info{};
    info.format = SPA_AUDIO_FORMAT_F32;
    info.rate = 48000;
    info.channels = 1;
    const spa_pod* params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                    PW_STREAM_FLAG_RT_PROCESS);
    if (!stream || pw_stream_connect(stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, params, 1) < 0) {
        std::fprintf(stderr, "monitor_recorder: cannot connect to the server\n");
        return 3;
    }
    pw_main_loop_run(loop);
    pw_stream_destroy(stream);
    pw_main_loop_destroy(loop);
    pw_deinit();
    return 0;
}
