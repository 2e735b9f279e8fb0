// The PulseAudio-protocol output where no server answers: with none at all, and with
// one that accepts the connection and then never replies. Every voice call returns at
// once and the output shuts down; nothing is heard and nothing is reported. (Sound
// reaching a real server is checked by e2e_sound_server.)

#include "qt/pulse_output.h"
#include "silent_server.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

using namespace qt;

namespace {

std::shared_ptr<const platform::PcmClip> tone()
{
    auto clip = std::make_shared<platform::PcmClip>();
    clip->source = "tone";
    clip->sampleRate = 22050;
    clip->channels = 1;
    clip->samples.assign(22050, 1000);
    return clip;
}

// Plays the game's pattern many times over and returns the longest single call, in ms.
qint64 driveVoices(platform::AudioOutput& output)
{
    auto effects = output.createVoice();
    auto tick = output.createVoice();
    qint64 longest = 0;
    QElapsedTimer t;
    for (int i = 0; i < 200; ++i) {
        t.start();
        effects->load(tone());
        effects->stop();
        effects->play(false);
        tick->play(true);
        effects->stop();
        longest = std::max(longest, t.elapsed());
    }
    effects->close();
    return longest;
}

} // namespace

class PulseOutputTest : public QObject {
    Q_OBJECT

private slots:
    void withNoServerEverythingReturnsAndNothingConnects()
    {
        qputenv("PULSE_SERVER", "unix:/nonexistent/dunaclivo-test/native");
        QElapsedTimer lifetime;
        lifetime.start();
        {
            qt::PulseAudioOutput output;
            QVERIFY(driveVoices(output) < 100);
            QTRY_VERIFY(output.gaveUp());
            QVERIFY(!output.connected());
            QVERIFY(!output.streamsReady());
        }
        QVERIFY(lifetime.elapsed() < 5000);
    }

    void aServerThatNeverAnswersHoldsUpNothing()
    {
        const SilentServerSocket server("dunaclivo-hung");
        QVERIFY(server.listening());
        qputenv("PULSE_SERVER", QByteArray("unix:") + server.path().c_str());

        QElapsedTimer lifetime;
        lifetime.start();
        {
            qt::PulseAudioOutput output;
            // The client has connected and waits for an answer.
            QTRY_VERIFY(server.hasPendingConnection());
            QVERIFY(driveVoices(output) < 100);
            QVERIFY(!output.connected());
        }
        QVERIFY(lifetime.elapsed() < 5000);
    }
};

QTEST_GUILESS_MAIN(PulseOutputTest)
#include "pulse_output_test.moc"
