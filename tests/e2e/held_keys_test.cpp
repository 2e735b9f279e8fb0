// Held keys on the real main window under X11, driven by real key holds (xdotool):
// an arrow held down counts once whatever the server's auto-repeat sends, and a held
// CTRL repeats its press so that a wrench coming up beside the bike is collected.
// The game runs on a virtual timeline with a fixed time of day, so the test decides
// when the ride starts and when the wrench comes up, and every draw is known.
#include "qt/main_window.h"
#include "qt/program.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

using namespace qt;

using E = face::ElementId;

namespace {

struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

// Counts the presses and releases of one key that reach the window.
struct KeyCounter : QObject {
    int key = 0;
    int presses = 0, releases = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            && static_cast<QKeyEvent*>(e)->key() == key)
            ++(e->type() == QEvent::KeyPress ? presses : releases);
        return false;
    }
};

int qtKey(const QString& name)
{
    return name == "Right" ? Qt::Key_Right : name == "Left" ? Qt::Key_Left : name == "Up" ? Qt::Key_Up
         : name == "Down"  ? Qt::Key_Down  : Qt::Key_Control;
}

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Busy processes keeping every core loaded, so the program reads X events late: the
// condition under which auto-repeat pairs arrive split.
class Load {
public:
    explicit Load(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            p->waitForStarted();
            busy_.push_back(std::move(p));
        }
    }
    ~Load()
    {
        for (auto& p : busy_) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> busy_;
};

constexpr int kLoadProcesses = 3;
constexpr int kHoldMs = 1500;
constexpr int kHoldRounds = 3;

} // namespace

class HeldKeysTest : public QObject {
    Q_OBJECT

    platform::VirtualTimeline timeline;
    platform::SilentAudioOutput audio;
    // 00:00:00.016 draws 18 of 36 (a wrench 28 s into the ride), side 1 of 2 (the
    // right) and only empty traffic patterns at speed 1; 00:00:00.003 draws the
    // pattern with one opponent in the middle lane.
    static constexpr int32_t kEmptyRoad = 16;
    static constexpr int32_t kMiddleLaneTraffic = 3;
    platform::FixedUtcClock utc{kEmptyRoad};
    Recorder errors;
    std::unique_ptr<qt::Program> program;
    MainWindow* window = nullptr;
    game::TForm1* form = nullptr;

    QPoint onScreen(E id) const
    {
        const auto& r = face::element(id).rect;
        return window->mapToGlobal(QPoint(r.left + r.width / 2, r.top + r.height / 2));
    }

    // A real press and release of the key, returning once both have reached the window.
    bool tap(const QString& key)
    {
        KeyCounter counter;
        counter.key = qtKey(key);
        window->installEventFilter(&counter);
        const bool sent = xdotool({QStringLiteral("key"), key});
        const bool arrived = QTest::qWaitFor([&] { return counter.releases > 0; }, 3000);
        window->removeEventFilter(&counter);
        return sent && arrived && counter.presses > 0;
    }

    // Moves the virtual clock until the condition holds (at most the given time).
    template <typename Cond>
    bool advanceUntil(Cond cond, int64_t limitMs)
    {
        for (int64_t t = 0; t < limitMs && !cond(); t += 50)
            timeline.advance(50);
        return cond();
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X11 platform (run through xvfb.sh)");
        QVERIFY2(xdotool({QStringLiteral("version")}), "xdotool is not available");
        QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
    }

    // A fresh window and game for every case, switched on with a real click and riding
    // after a real CTRL press.
    void init()
    {
        errors.shown.clear();
        utc.set(0, 0, 0, kEmptyRoad);
        program = std::make_unique<qt::Program>(qt::Services{&timeline.queue(), &audio, &utc, &errors, nullptr, false});
        window = &program->window();
        form = &program->form();
        window->move(0, 0);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());

        const QPoint onOff = onScreen(E::Im_OnOff);
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(onOff.x()), QString::number(onOff.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(form->Acceso);
        QVERIFY(tap("ctrl"));
        QVERIFY(form->In_Gioco);
        QVERIFY(advanceUntil([&] { return form->Timer_Pista.Enabled(); }, 20000));
        QCOMPARE(form->Corsia, 2);
        QCOMPARE(form->Velocita, 1);
    }

    void cleanup()
    {
        xdotool({QStringLiteral("keyup"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Up"),
                 QStringLiteral("Down"), QStringLiteral("ctrl")});
        QTest::qWait(50);
        program.reset();
    }

    // A held arrow acts once, however long it is held and however late the program
    // reads the server's repeats; its release is still a release. Each case holds the
    // key a few times, as a late read does not split every repeat.
    void heldArrowActsOnce_data()
    {
        QTest::addColumn<QStringList>("taps");   // to get into position first
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("back");       // undoes one step of the held key
        QTest::addColumn<int>("lane");
        QTest::addColumn<int>("speed");
        QTest::newRow("RIGHT from lane 1") << QStringList{"Left"} << "Right" << "Left" << 2 << 1;
        QTest::newRow("LEFT from lane 3") << QStringList{"Right"} << "Left" << "Right" << 2 << 1;
        QTest::newRow("UP from speed 1") << QStringList{} << "Up" << "Down" << 2 << 2;
        QTest::newRow("DOWN from speed 3") << QStringList{"Up", "Up"} << "Down" << "Up" << 2 << 2;
    }
    void heldArrowActsOnce()
    {
        QFETCH(QStringList, taps);
        QFETCH(QString, held);
        QFETCH(QString, back);
        QFETCH(int, lane);
        QFETCH(int, speed);
        for (const QString& key : taps)
            QVERIFY(tap(key));
        const int laneBefore = form->Corsia, speedBefore = form->Velocita;
        QVERIFY(laneBefore != lane || speedBefore != speed);

        for (int round = 1; round <= kHoldRounds; ++round) {
            KeyCounter counter;
            counter.key = qtKey(held);
            window->installEventFilter(&counter);
            {
                Load load(kLoadProcesses);
                QVERIFY(xdotool({QStringLiteral("keydown"), held}));
                QTest::qWait(kHoldMs);
                QVERIFY(xdotool({QStringLiteral("keyup"), held}));
                QTest::qWait(300);
            }
            QTest::qWait(100);
            window->removeEventFilter(&counter);

            const QByteArray where = "hold " + QByteArray::number(round);
            QVERIFY2(counter.presses > 1, where + ": the server did not auto-repeat the held key");
            QVERIFY2(form->Corsia == lane && form->Velocita == speed,
                     where + ": lane " + QByteArray::number(form->Corsia) + ", speed "
                         + QByteArray::number(form->Velocita));
            QVERIFY2(form->Tasto_Libero, where + ": the real release did not reach the game");
            QVERIFY(tap(back));
            QVERIFY(form->Corsia == laneBefore && form->Velocita == speedBefore);
        }
    }

    // CTRL repeats its press while held; its release and the window losing the
    // keyboard end the repeats.
    void heldCtrlCollectsTheWrench_data()
    {
        QTest::addColumn<QString>("before");   // what happens before the wrench comes up
        QTest::addColumn<bool>("collected");
        QTest::newRow("held") << "" << true;
        QTest::newRow("released") << "release" << false;
        QTest::newRow("keyboard lost to another window") << "focus" << false;
    }
    void heldCtrlCollectsTheWrench()
    {
        QFETCH(QString, before);
        QFETCH(bool, collected);
        // A wrench is offered below four lives only: lose one to the traffic first.
        utc.set(0, 0, 0, kMiddleLaneTraffic);
        QVERIFY(advanceUntil([&] { return !form->Timer_Pista.Enabled(); }, 10000));
        utc.set(0, 0, 0, kEmptyRoad);
        QVERIFY(advanceUntil([&] { return form->Timer_Pista.Enabled(); }, 10000));
        QCOMPARE(form->Vite, 3);

        QVERIFY(tap("Right"));
        QCOMPARE(form->Corsia, 3);
        const int lives = form->Vite;

        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
        QTRY_VERIFY(!form->Visible(E::Im_Start));   // the press arrived
        QWidget other;
        if (before == "release") {
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
            QTRY_VERIFY(form->Visible(E::Im_Start));
        } else if (before == "focus") {
            other.setGeometry(600, 100, 100, 100);
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
        }

        QVERIFY(advanceUntil([&] { return form->Visible(E::Im_Chiave2); }, 60000));
        QCOMPARE(form->Corsia, 3);
        if (collected) {
            QTRY_COMPARE_WITH_TIMEOUT(form->Vite, lives + 1, 3000);
            QVERIFY(!form->Visible(E::Im_Chiave2));
        } else {
            QTest::qWait(kHoldMs);
            QCOMPARE(form->Vite, lives);
            QVERIFY(form->Visible(E::Im_Chiave2));
        }
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
        QVERIFY(errors.shown.empty());
    }
};

QTEST_MAIN(HeldKeysTest)
#include "held_keys_test.moc"
