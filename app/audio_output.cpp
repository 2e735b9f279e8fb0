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
#include <utility>
#include <vector>

namespace app {

// ---------------------------------------------------------------------------
// The stream the sink pulls: the mixer's output, always available.

namespace {

class MixerDevice final : public QIODevice {
public:
    explicit MixerDevice(platform::AudioMixer mixer) : mixer_(std::move(mixer)) {}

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
        return frames * kFrameBytes;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    platform::AudioMixer mixer_;
    std::vector<int16_t> buffer_;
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
                if (!stopping_.load())
                    exec();
            }
            running_ = false;
        }
    }

private:
    platform::AudioMixer mixer_;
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
