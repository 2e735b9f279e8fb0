#pragma once
// The application's sound output. Every voice feeds one mixer; a worker thread owns
// the Qt Multimedia sink, which pulls the mix from the mixer. A voice call from the
// UI thread only updates the mixer's state under a short lock and returns: it never
// talks to the sound server, so a missing or stuck server costs the game nothing.

#include "platform/sound.h"

#include <functional>
#include <memory>

class QIODevice;
class QObject;

namespace app {

// The output the application plays through: a platform::AudioMixer heard through a
// QAudioSink in pull mode on a worker thread. With no sound server, or one that
// never answers, nothing is heard and nothing is reported. Destruction waits a
// short while for the worker to close the sink; a worker that does not finish is
// left behind for the process end to reclaim.
class QtAudioOutput final : public platform::AudioOutput {
public:
    // Opens the sound device on the worker thread: given the mixer's stream (an open,
    // sequential QIODevice that always has data) and an owner living on the worker,
    // whose children are deleted there when the output shuts down. Returns whether
    // the device took the stream.
    using DeviceStarter = std::function<bool(QIODevice& source, QObject& owner)>;

    // Plays through the system's default audio output.
    QtAudioOutput();
    // Plays through the given starter (tests stand in for the sound device).
    explicit QtAudioOutput(DeviceStarter starter);
    ~QtAudioOutput() override;

    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

    std::unique_ptr<platform::AudioVoice> createVoice() override;

    // True once the device has taken the stream, until the output shuts down.
    bool running() const;

    // How long destruction waits for the worker before leaving it behind.
    static constexpr int kShutdownWaitMs = 700;

    class Worker;

private:
    platform::AudioMixer mixer_;
    Worker* worker_ = nullptr;   // a QThread; deleted only once it has finished
};

// The starter QtAudioOutput() uses: a QAudioSink on the default output device in
// the mix format, with a short buffer so that a sound starts soon after its play.
bool startDefaultSink(QIODevice& source, QObject& owner);

} // namespace app
