#pragma once
// The sound output on Linux desktops: the PulseAudio protocol (served by PipeWire and
// PulseAudio alike), one server stream per voice in the clip's own format. A play
// hands the clip from its position to the server whole, where the server reads next,
// followed by silence up to past the moment the stream will sleep; a stop writes
// silence over what is left. An awake stream thus always holds data and the server
// never asks for more: between sounds the client has nothing to do. A stream stays
// awake 1.5 s after its last sound (sounds that come often start on a running stream)
// and is then corked, so an idle game causes no wake-ups, and a sound never runs dry
// because it is all at the server before it starts (a very long one goes in pieces,
// each well before the server runs out).
//
// Every voice call takes the client's main-loop lock briefly and returns: the server
// is only ever waited for on the client's own thread. With no server, or one that
// never answers, nothing is heard and nothing is reported.

#include "platform/sound.h"

#include <memory>

namespace qt {

class PulseAudioOutput final : public platform::AudioOutput {
public:
    // Starts the client thread and connects to the default server in the background.
    // `name` is the application name the server shows.
    explicit PulseAudioOutput(const char* name = "Dunaclivo");
    ~PulseAudioOutput() override;

    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    std::unique_ptr<platform::AudioVoice> createVoice() override;

    // True once the server has accepted the connection, until it fails or the output
    // shuts down.
    bool connected() const;
    // True once every voice's stream is ready at the server (for tests and benchmarks
    // that must not count the connection in a sound's latency).
    bool streamsReady() const;
    // True once the output knows no server will hear it (none there, or it went away).
    bool gaveUp() const;
    // How many times the server has found one of the output's streams without data
    // (its underflow notices), for benchmarks.
    int underflows() const;

    struct Client;

private:
    std::shared_ptr<Client> client_;
};

} // namespace qt
