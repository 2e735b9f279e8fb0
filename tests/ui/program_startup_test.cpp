// The desktop program makes its sound output after the first frame and its about window
// when the menu first asks for it: the clips the creation handler opened reach the real
// voices whole, nothing played before the output exists is lost.
#include "qt/about_form.h"
#include "qt/face_pictures.h"
#include "qt/main_window.h"
#include "qt/popup_menu.h"
#include "qt/program.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// An output that logs what its voices are asked to do: "new 0", "load 0 <file> <frames>",
// "play 0", "stop 0", "close 0".
struct LoggingOutput final : platform::AudioOutput {
    // Shared with the test and with every voice, so one vector holds every call in the order it
    // was made, and the test compares the whole sequence at once.
    std::vector<std::string>& log;
    // Numbers the voices in order of creation: the first is 0, the next 1, which is why the logs
    // read "new 0" then "new 1".
    int voices = 0;
    explicit LoggingOutput(std::vector<std::string>& log) : log(log) {}

    // The rewind flag of play is not logged, so play(false) and play(true) both appear as "play
    // n".
    struct Voice final : platform::AudioVoice {
        std::vector<std::string>& log;
        std::string n;
        Voice(std::vector<std::string>& log, int n) : log(log), n(std::to_string(n)) {}
        void load(std::shared_ptr<const platform::PcmClip> clip) override
        {
            // The frame count lets the test see that a clip arrived whole: clip("a", 100) loaded
            // on voice 0 logs "load 0 a 100".
            log.push_back("load " + n + " " + clip->source + " " + std::to_string(clip->frames()));
        }
        void play(bool) override { log.push_back("play " + n); }
        void stop() override { log.push_back("stop " + n); }
        void close() override { log.push_back("close " + n); }
    };

    // Logs before building the voice and then post-increments the counter, so the first call logs
    // "new 0" and leaves the counter at 1.
    std::unique_ptr<platform::AudioVoice> createVoice() override
    {
        log.push_back("new " + std::to_string(voices));
        return std::make_unique<Voice>(log, voices++);
    }
};

// Keeps every error text shown, so the test can require that startup showed none.
struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

// One channel with one sample per frame, so frames() equals `frames`; the name becomes the source
// printed in the log.
std::shared_ptr<const platform::PcmClip> clip(const std::string& name, int frames)
{
    auto c = std::make_shared<platform::PcmClip>();
    c->source = name;
    c->sampleRate = 22050;
    c->channels = 1;
    c->samples.assign(static_cast<size_t>(frames), 1);
    return c;
}

// Converted to QStringList so that a failing QCOMPARE prints both lists.
QStringList strings(const std::vector<std::string>& v)
{
    QStringList out;
    for (const auto& s : v)
        out << QString::fromStdString(s);
    return out;
}

} // namespace

class ProgramStartupTest : public QObject {
    Q_OBJECT

private slots:
    // Calls on one voice (A: a voice created before the output is made), the output made
    // where "make" stands, and what the real output then saw.
    void voiceBeforeAndAfterMaking_data()
    {
        // Each call is "load <name>", "play", "stop", "close" or "make", taken in order on the
        // single voice.
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("real");
        QTest::newRow("loaded, then made: the clip handed over whole")
            << QStringList{"load a", "make"} << QStringList{"new 0", "load 0 a 100"};
        QTest::newRow("played before made: made at once, loaded, then played")
            << QStringList{"load a", "play"} << QStringList{"new 0", "load 0 a 100", "play 0"};
        QTest::newRow("reloaded before made: only the last clip")
            << QStringList{"load a", "load b", "make"} << QStringList{"new 0", "load 0 b 100"};
        QTest::newRow("closed before made: nothing loaded")
            << QStringList{"load a", "close", "make"} << QStringList{"new 0"};
        QTest::newRow("stopped before made: nothing to stop, the clip still whole")
            << QStringList{"load a", "stop", "make", "play"} << QStringList{"new 0", "load 0 a 100", "play 0"};
        QTest::newRow("made twice: one output")
            << QStringList{"make", "make", "load a"} << QStringList{"new 0", "load 0 a 100"};
        QTest::newRow("after making, calls go straight through")
            << QStringList{"make", "load a", "play", "stop", "close"}
            << QStringList{"new 0", "load 0 a 100", "play 0", "stop 0", "close 0"};
    }
    // The voice is created before anything is made, so every row starts from a voice that has no
    // real voice behind it yet.
    void voiceBeforeAndAfterMaking()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, real);
        std::vector<std::string> log;
        int made = 0;
        // The factory counts its calls; `made` must end at 1 in every row, including "made twice"
        // and the row with no "make" at all, where the play itself has the output made.
        qt::OutputMadeLater output([&] {
            ++made;
            return std::make_unique<LoggingOutput>(log);
        });
        auto voice = output.createVoice();
        // Strings that match none of the branches are skipped.
        for (const QString& call : calls) {
            if (call == "make")
                output.make();
            else if (call.startsWith("load "))
                voice->load(clip(call.mid(5).toStdString(), 100));
            else if (call == "play")
                voice->play(false);
            else if (call == "stop")
                voice->stop();
            else if (call == "close")
                voice->close();
        }
        QCOMPARE(strings(log), real);
        QCOMPARE(made, 1);
        // Every row ends with the real output in place, whether it came from make() or from a
        // play.
        QVERIFY(output.real());
    }

    // The first voice never receives a call, yet making the output gives it "new 0", so the voice
    // created afterwards is number 1.
    void voiceCreatedAfterMaking()
    {
        std::vector<std::string> log;
        qt::OutputMadeLater output([&] { return std::make_unique<LoggingOutput>(log); });
        auto first = output.createVoice();
        output.make();
        auto second = output.createVoice();
        second->load(clip("b", 5));
        second->play(true);
        QCOMPARE(strings(log), (QStringList{"new 0", "new 1", "load 1 b 5", "play 1"}));
    }

    // The real program: the creation handler's two sounds are decoded as it runs, and the
    // output made after the first frame gets them whole, each on its own voice.
    void programMakesTheOutputAfterTheFirstFrame()
    {
        // The sound paths are relative to this directory, and those relative names, such as
        // ./SOUND/INIZIO.WAV, are the sources the log shows.
        QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
        std::vector<std::string> log;
        int made = 0;
        platform::VirtualTimeline timeline;
        platform::FixedUtcClock utc;
        Recorder errors;
        // The audio output pointer is null here; sound comes only from makeAudio, which counts
        // each output it makes.
        qt::Services services{&timeline.queue(), nullptr, &utc, &errors, nullptr, false};
        services.makeAudio = [&] {
            ++made;
            return std::make_unique<LoggingOutput>(log);
        };
        qt::Program program(services);
        QVERIFY(errors.shown.empty());
        QVERIFY(program.form().MediaPlayer1.isOpen());
        QVERIFY(program.form().MediaPlayerTempo.isOpen());
        // Both media players are already open after construction, but no output has been made yet.
        QCOMPARE(made, 0);
        QVERIFY(!program.window().findChild<qt::AboutForm*>());

        bool painted = false;
        // Records, at the first paint event only, whether the output had already been made; it
        // returns false so the window still gets every event.
        struct PaintSeen : QObject {
            bool& seen;
            int& made;
            bool madeBeforePaint = false;
            PaintSeen(bool& seen, int& made) : seen(seen), made(made) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint && !seen) {
                    seen = true;
                    madeBeforePaint = made > 0;
                }
                return false;
            }
        } spy(painted, made);
        program.window().installEventFilter(&spy);
        program.start();
        // Waits up to 10 s, since the output is made only after the event loop has painted the
        // first frame.
        QTRY_VERIFY_WITH_TIMEOUT(made == 1, 10000);
        QVERIFY(painted);
        QVERIFY(!spy.madeBeforePaint);
        QVERIFY(!program.window().findChild<qt::AboutForm*>());

        // The expected frame counts come from decoding the same files again, so the check doesn't
        // depend on the files' lengths.
        const auto frames = [](const char* file) {
            return std::to_string(platform::loadSoundFile(file)->frames());
        };
        // Each voice is created and then loaded before the next one, in the order the creation
        // handler opened its two sounds.
        QCOMPARE(strings(log), (QStringList{"new 0", "load 0 ./SOUND/INIZIO.WAV " + QString::fromStdString(frames("./SOUND/INIZIO.WAV")),
                                       "new 1", "load 1 ./SOUND/TEMPO.WAV " + QString::fromStdString(frames("./SOUND/TEMPO.WAV"))}));
        // The first sound of a game goes to the voice that holds it.
        program.form().MediaPlayer1.Play();
        // Playing MediaPlayer1 goes to voice 0, the one holding INIZIO.WAV, and making nothing
        // new.
        QCOMPARE(QString::fromStdString(log.back()), QStringLiteral("play 0"));
        QCOMPARE(made, 1);
    }

    // Each kind of picture is read by the format its name gives.
    void picturesByTheirNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("photograph") << ":/pictures/Im_Principale.jpg" << QSize(465, 739);
        QTest::newRow("two colours") << ":/pictures/Im_Avv11.pbm" << QSize(32, 30);
        QTest::newRow("256 colours") << ":/pictures/Im_Principale2.bmp" << QSize(209, 158);
        QTest::newRow("icon") << ":/pictures/Icon16.png" << QSize(16, 16);
        // A path with no file gives an invalid QSize here; the test then expects a picture of 0 by
        // 0.
        QTest::newRow("missing") << ":/pictures/Nothing.png" << QSize();
    }
    void picturesByTheirNames()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QCOMPARE(qt::readPicture(path).size(), size.isValid() ? size : QSize(0, 0));
    }

    // The menu's About (or F1) makes the about window, once.
    void aboutMadeWhenAskedFor()
    {
        platform::VirtualTimeline timeline;
        // An output is given directly, so this test never goes through makeAudio.
        platform::SilentAudioOutput audio;
        platform::FixedUtcClock utc;
        Recorder errors;
        qt::Program program(qt::Services{&timeline.queue(), &audio, &utc, &errors, nullptr, false});
        QVERIFY(!program.window().findChild<qt::AboutForm*>());
        program.window().popupMenu()->PM_1About->trigger();
        auto* about = program.window().findChild<qt::AboutForm*>();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QCOMPARE(&program.about(), about);
        // Once closed, triggering About again must show the same window rather than build a second
        // one.
        about->close();
        program.window().popupMenu()->PM_1About->trigger();
        QCOMPARE(program.window().findChildren<qt::AboutForm*>().size(), 1);
        QVERIFY(about->isVisible());
    }
};

QTEST_MAIN(ProgramStartupTest)
#include "program_startup_test.moc"
