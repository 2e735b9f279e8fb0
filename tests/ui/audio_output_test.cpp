// The Qt audio output: the mixer's stream reaches the device on the worker thread,
// and a device that hangs or is missing never holds up the caller or the shutdown.

#include "app/audio_output.h"

#include <QIODevice>
#include <QObject>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A clip in the mix format holding one value on both sides.
std::shared_ptr<const platform::PcmClip> steadyClip(int16_t value, int frames)
{
    auto clip = std::make_shared<platform::PcmClip>();
    clip->source = "steady";
    clip->sampleRate = platform::kMixSampleRate;
    clip->channels = platform::kMixChannels;
    clip->samples.assign(static_cast<size_t>(frames) * platform::kMixChannels, value);
    return clip;
}

// What a stand-in device saw, shared with the worker thread.
struct DeviceLog {
    std::atomic<int> reads{0};
    std::atomic<int> lastPeak{0};          // largest sample of the latest read
    std::atomic<int> silentReadsInARow{0};
    std::atomic<bool> startedOffTheCallersThread{false};
    std::atomic<bool> closedOnTheWorker{false};
    std::atomic<int> closed{0};
};

// A device that pulls 10 ms of sound every 5 ms, as a sink in pull mode does.
app::QtAudioOutput::DeviceStarter pullingDevice(std::shared_ptr<DeviceLog> log, QThread* callerThread)
{
    return [log, callerThread](QIODevice& source, QObject& owner) {
        log->startedOffTheCallersThread = QThread::currentThread() != callerThread;
        auto* timer = new QTimer(&owner);
        QObject::connect(timer, &QTimer::timeout, timer, [log, &source] {
            std::vector<int16_t> buffer(441 * platform::kMixChannels);
            const qint64 got = source.read(reinterpret_cast<char*>(buffer.data()),
                                           static_cast<qint64>(buffer.size() * sizeof(int16_t)));
            int peak = 0;
            for (qint64 i = 0; i < got / 2; ++i)
                peak = std::max(peak, std::abs(static_cast<int>(buffer[static_cast<size_t>(i)])));
            log->lastPeak = peak;
            log->silentReadsInARow = peak == 0 ? log->silentReadsInARow + 1 : 0;
            ++log->reads;
        });
        QObject::connect(timer, &QObject::destroyed, [log] {
            log->closedOnTheWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
            ++log->closed;
        });
        timer->start(5);
        return true;
    };
}

} // namespace

class AudioOutputTest : public QObject {
    Q_OBJECT

private slots:
    void theDevicePullsTheMixOnTheWorker()
    {
        auto log = std::make_shared<DeviceLog>();
        {
            app::QtAudioOutput audio(pullingDevice(log, QThread::currentThread()));
            QTRY_VERIFY(audio.running());
            QVERIFY(log->startedOffTheCallersThread);
            QTRY_VERIFY(log->reads > 3);
            QCOMPARE(log->lastPeak.load(), 0);

            auto effect = audio.createVoice();
            auto tick = audio.createVoice();
            effect->load(steadyClip(1000, 5 * platform::kMixSampleRate));
            tick->load(steadyClip(300, 5 * platform::kMixSampleRate));
            effect->play(false);
            tick->play(true);
            QTRY_COMPARE(log->lastPeak.load(), 1300);   // both voices at once

            effect->stop();
            QTRY_COMPARE(log->lastPeak.load(), 300);
            tick->stop();
            QTRY_VERIFY(log->silentReadsInARow > 3);
        }
        // Shutdown closed the device on the worker, and only once.
        QCOMPARE(log->closed.load(), 1);
        QVERIFY(log->closedOnTheWorker);
    }

    void aQuickShutdownStillClosesTheDevice()
    {
        // Destroyed at once, often before the worker has started the device.
        auto log = std::make_shared<DeviceLog>();
        int started = 0;
        for (int i = 0; i < 20; ++i) {
            app::QtAudioOutput audio([&, starter = pullingDevice(log, QThread::currentThread())](
                                         QIODevice& source, QObject& owner) {
                ++started;
                return starter(source, owner);
            });
            audio.createVoice()->play(true);
        }
        QCOMPARE(log->closed.load(), started);
    }

    void aDeviceStartingWhileTheGamePlaysIsHeardOnceUp()
    {
        // A slow sound server: the device comes up while the game already plays and
        // stops sounds (the worker installs its wake-up listener meanwhile; under
        // ThreadSanitizer this shows any unguarded hand-over).
        auto log = std::make_shared<DeviceLog>();
        auto starter = pullingDevice(log, QThread::currentThread());
        app::QtAudioOutput audio([starter](QIODevice& source, QObject& owner) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            return starter(source, owner);
        });
        auto voice = audio.createVoice();
        voice->load(steadyClip(700, 441));
        for (int i = 0; !audio.running() || i < 200; ++i) {
            voice->play(true);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            voice->stop();
            QVERIFY(i < 100000);
        }
        voice->load(steadyClip(700, 10 * platform::kMixSampleRate));
        voice->play(false);
        QTRY_COMPARE(log->lastPeak.load(), 700);
    }

    void aDeviceThatNeverAnswersHoldsUpNothing()
    {
        // The device start blocks for good, as a half-started sound server was seen
        // to do. Every voice call returns, and the output's destruction leaves the
        // worker behind instead of waiting for it; the process still ends cleanly.
        auto entered = std::make_shared<std::atomic<bool>>(false);
        {
            app::QtAudioOutput audio([entered](QIODevice&, QObject&) {
                *entered = true;
                for (;;)
                    std::this_thread::sleep_for(std::chrono::hours(1));
                return true;
            });
            QTRY_VERIFY(entered->load());
            QVERIFY(!audio.running());
            auto voice = audio.createVoice();
            for (int i = 0; i < 100; ++i) {
                voice->load(steadyClip(500, 4410));
                voice->play(i % 2 == 0);
                voice->stop();
            }
            voice->close();
        }
        QVERIFY(entered->load());
    }

    void theDefaultOutputNeverBlocksTheCaller()
    {
        // Whatever this machine's sound server does, the calls return and the output
        // shuts down. Where a server is known to run (DUNACLIVO_EXPECT_AUDIO set),
        // the output must also get it going.
        const bool expectAudio = qEnvironmentVariableIsSet("DUNACLIVO_EXPECT_AUDIO");
        {
            app::QtAudioOutput audio;
            auto voice = audio.createVoice();
            voice->load(steadyClip(0, 441));
            voice->play(true);
            voice->stop();
            if (expectAudio)
                QTRY_VERIFY_WITH_TIMEOUT(audio.running(), 5000);
            else
                QTest::qWait(200);
            voice->close();
        }
        if (!expectAudio)
            QSKIP("no sound server expected here: only checked that nothing blocks");
    }
};

QTEST_MAIN(AudioOutputTest)
#include "audio_output_test.moc"
