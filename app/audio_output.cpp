#include "app/audio_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QThread>

#include <atomic>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace app {

// ---------------------------------------------------------------------------
// The stream the sink pulls: the mixer's output, always available.

namespace {

class MixerDevice final : public QIODevice {
public:
    explicit MixerDevice(platform::AudioMixer mixer) : mixer_(std::move(mixer)) {}

    // Called from the device's reads once nothing has played for a while: the output
    // then lets the sound device sleep until the next play.
    std::function<void()> onSilence;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return (qint64{1} << 30) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        constexpr qint64 kFrameBytes = platform::kMixChannels * static_cast<qint64>(sizeof(int16_t));
        const qint64 frames = maxSize / kFrameBytes;
        buffer_.resize(static_cast<size_t>(frames) * platform::kMixChannels);
        mixer_.mix(buffer_.data(), frames);
        std::memcpy(data, buffer_.data(), static_cast<size_t>(frames * kFrameBytes));
        // Enough silence to drain what the device buffers: let it sleep.
        silentFrames_ = mixer_.playing() ? 0 : silentFrames_ + frames;
        if (silentFrames_ >= kSleepAfterFrames && onSilence) {
            silentFrames_ = 0;
            onSilence();
        }
        return frames * kFrameBytes;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qint64 kSleepAfterFrames = platform::kMixSampleRate / 4;   // 250 ms
    platform::AudioMixer mixer_;
    std::vector<int16_t> buffer_;
    qint64 silentFrames_ = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Worker thread

class QtAudioOutput::Worker final : public QThread {
public:
    Worker(platform::AudioMixer mixer, DeviceStarter starter) : mixer_(std::move(mixer)), starter_(std::move(starter))
    {
        setObjectName(QStringLiteral("audio output"));
    }

    bool running() const { return running_.load() && !stopping_.load(); }

    void requestStop()
    {
        stopping_ = true;
        quit();
    }

protected:
    void run() override
    {
        {
            // The owner is destroyed before the stream: the sink stops pulling first.
            MixerDevice source(mixer_);
            source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            QObject owner;
            if (!stopping_.load() && starter_ && starter_(source, owner)) {
                running_ = true;
                if (QAudioSink* sink = owner.findChild<QAudioSink*>())
                    sleepWhenSilent(source, sink);
                if (!stopping_.load())
                    exec();
            }
            running_ = false;
            mixer_.setStartListener({});
        }
    }

private:
    // While nothing plays the sink is suspended, so an idle game costs no wake-ups;
    // the first play resumes it. Both are posted to this thread: the caller of play
    // never waits on the sound server.
    void sleepWhenSilent(MixerDevice& source, QAudioSink* sink)
    {
        source.onSilence = [this, sink] {
            if (!asleep_.exchange(true))
                QMetaObject::invokeMethod(sink, [sink] { sink->suspend(); }, Qt::QueuedConnection);
        };
        mixer_.setStartListener([this, sink] {
            if (asleep_.exchange(false))
                QMetaObject::invokeMethod(sink, [sink] { sink->resume(); }, Qt::QueuedConnection);
        });
    }

    platform::AudioMixer mixer_;
    std::atomic<bool> asleep_{false};
    DeviceStarter starter_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
};

QtAudioOutput::QtAudioOutput() : QtAudioOutput(DeviceStarter(startDefaultSink)) {}

QtAudioOutput::QtAudioOutput(DeviceStarter starter) : worker_(new Worker(mixer_, std::move(starter)))
{
    worker_->start();
}

QtAudioOutput::~QtAudioOutput()
{
    worker_->requestStop();
    if (worker_->wait(QDeadlineTimer(kShutdownWaitMs)))
        delete worker_;
    // Otherwise the worker is stuck in the sound system: it is left running, not
    // destroyed (destroying a running QThread is fatal), and ends with the process.
    worker_ = nullptr;
}

std::unique_ptr<platform::AudioVoice> QtAudioOutput::createVoice()
{
    return mixer_.createVoice();
}

bool QtAudioOutput::running() const
{
    return worker_ && worker_->running();
}

bool startDefaultSink(QIODevice& source, QObject& owner)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(platform::kMixSampleRate);
    format.setChannelCount(platform::kMixChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    auto* sink = new QAudioSink(device, format, &owner);
    // About 60 ms: short enough for a tick to land on time, long enough not to starve.
    sink->setBufferSize(format.bytesForDuration(60000));
    sink->start(&source);
    return sink->error() == QAudio::NoError && sink->state() != QAudio::StoppedState;
}

} // namespace app
