// Held-key scenarios played with real key holds (xdotool) on the real main window, the
// same under X11 and under a Wayland compositor: an arrow held down acts once, and a
// held CTRL repeats its press so that a wrench coming up beside the bike is collected.
// The test programs differ only in how the window gets on screen and riding; the keys go
// through xdotool on the X display in DUNACLIVO_INPUT_DISPLAY (the compositor's, under
// Wayland) or DISPLAY. The game runs on a virtual timeline with a fixed time of day, so
// the scenario decides when the ride starts and when the wrench comes up.
#pragma once

#include "face/catalogue.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/timers.h"

#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace held_keys {

// 00:00:00.016 draws 18 of 36 (a wrench 28 s into the ride), side 1 of 2 (the right)
// and only empty traffic patterns at speed 1; 00:00:00.003 draws the pattern with one
// opponent in the middle lane.
constexpr int32_t kEmptyRoad = 16;
constexpr int32_t kMiddleLaneTraffic = 3;
constexpr int kHoldMs = 1500;

// xdotool on the display that takes the input.
inline bool xdo(const QStringList& args)
{
    QProcess p;
    const QString input = qEnvironmentVariable("DUNACLIVO_INPUT_DISPLAY");
    if (!input.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), input);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline int qtKey(const QString& name)
{
    return name == "Right" ? Qt::Key_Right : name == "Left" ? Qt::Key_Left : name == "Up" ? Qt::Key_Up
         : name == "Down"  ? Qt::Key_Down  : Qt::Key_Control;
}

// Counts the presses and releases of one key that reach a window, while it lives.
class KeyCounter : public QObject {
public:
    KeyCounter(QWidget& window, const QString& key) : window_(window), key_(qtKey(key))
    {
        window_.installEventFilter(this);
    }
    ~KeyCounter() override { window_.removeEventFilter(this); }
    int presses = 0, releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            && static_cast<QKeyEvent*>(e)->key() == key_)
            ++(e->type() == QEvent::KeyPress ? presses : releases);
        return false;
    }

private:
    QWidget& window_;
    int key_;
};

// Busy processes keeping every core loaded, so the program reads its input late: under
// X11 the condition under which auto-repeat pairs arrive split.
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

// Moves the virtual clock until the condition holds (at most the given time).
template <typename Cond>
bool advanceUntil(platform::VirtualTimeline& timeline, Cond cond, int64_t limitMs)
{
    for (int64_t t = 0; t < limitMs && !cond(); t += 50)
        timeline.advance(50);
    return cond();
}

// How hard the arrow holds are: rounds per case, and busy processes during each hold.
struct HoldPlan {
    int rounds;
    int loadProcesses;
};

// The game being played, and where its window shows on the input display.
struct Ride {
    platform::VirtualTimeline& timeline;
    platform::FixedUtcClock& utc;
    QWidget& window;
    game::TForm1& form;
    QPoint clientOrigin;   // the window's client area on the input display

    QPoint onScreen(face::ElementId id) const
    {
        const auto& r = face::element(id).rect;
        return clientOrigin + QPoint(r.left + r.width / 2, r.top + r.height / 2);
    }

    // A real press and release of the key, returning once both have reached the window.
    bool tap(const QString& key)
    {
        KeyCounter counter(window, key);
        const bool sent = xdo({QStringLiteral("key"), key});
        const bool arrived = QTest::qWaitFor([&] { return counter.releases > 0; }, 3000);
        return sent && arrived && counter.presses > 0;
    }

    // Switches the game on with a real click on ON/OFF and starts riding with a real
    // CTRL: lane 2, speed 1, on an empty road. The window has the keyboard.
    void start()
    {
        utc.set(0, 0, 0, kEmptyRoad);
        const QPoint onOff = onScreen(face::ElementId::Im_OnOff);
        QVERIFY(xdo({QStringLiteral("mousemove"), QString::number(onOff.x()), QString::number(onOff.y())}));
        QVERIFY(xdo({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(form.Acceso);
        QVERIFY(tap(QStringLiteral("ctrl")));
        QVERIFY(form.In_Gioco);
        QVERIFY(advanceUntil(timeline, [&] { return form.Timer_Pista.Enabled(); }, 20000));
        QCOMPARE(form.Corsia, 2);
        QCOMPARE(form.Velocita, 1);
    }
};

// Keys a failed case left held would spoil the next one.
inline void releaseAll()
{
    xdo({QStringLiteral("keyup"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Up"),
         QStringLiteral("Down"), QStringLiteral("ctrl")});
    xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
}

inline void heldArrowRows()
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

// A held arrow acts once, however long it is held and however late the program reads
// the repeats; its release is still a release.
inline void heldArrowActsOnce(Ride& ride, HoldPlan plan)
{
    QFETCH(QStringList, taps);
    QFETCH(QString, held);
    QFETCH(QString, back);
    QFETCH(int, lane);
    QFETCH(int, speed);
    game::TForm1& form = ride.form;
    for (const QString& key : taps)
        QVERIFY(ride.tap(key));
    const int laneBefore = form.Corsia, speedBefore = form.Velocita;
    QVERIFY(laneBefore != lane || speedBefore != speed);

    for (int round = 1; round <= plan.rounds; ++round) {
        KeyCounter counter(ride.window, held);
        {
            Load load(plan.loadProcesses);
            QVERIFY(xdo({QStringLiteral("keydown"), held}));
            QTest::qWait(kHoldMs);   // the hold itself
            QVERIFY(xdo({QStringLiteral("keyup"), held}));
            QVERIFY(QTest::qWaitFor([&] { return counter.releases >= counter.presses; }, 3000));
        }
        const QByteArray where = "hold " + QByteArray::number(round);
        QVERIFY2(counter.presses > 1, where + ": the held key did not repeat");
        QVERIFY2(form.Corsia == lane && form.Velocita == speed,
                 where + ": lane " + QByteArray::number(form.Corsia) + ", speed " + QByteArray::number(form.Velocita));
        QVERIFY2(form.Tasto_Libero, where + ": the real release did not reach the game");
        QVERIFY(ride.tap(back));
        QVERIFY(form.Corsia == laneBefore && form.Velocita == speedBefore);
    }
}

// What happens to a held CTRL before the wrench comes up beside the bike. Losing the
// keyboard to another window is played where the test can hand the keyboard over.
inline void heldCtrlRows(bool keyboardCanBeLost)
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("collected");
    QTest::newRow("held") << "" << true;
    QTest::newRow("released") << "release" << false;
    if (keyboardCanBeLost)
        QTest::newRow("keyboard lost to another window") << "focus" << false;
}

// CTRL repeats its press while held (on the game's clock), so the wrench is collected;
// its release and the window losing the keyboard end the repeats. takeKeyboard gives
// the keyboard to the window it is handed.
inline void heldCtrlCollectsTheWrench(Ride& ride, const std::function<void(QWidget&)>& takeKeyboard = {})
{
    QFETCH(QString, before);
    QFETCH(bool, collected);
    game::TForm1& form = ride.form;
    using E = face::ElementId;
    // A wrench is offered below four lives only: lose one to the traffic first.
    ride.utc.set(0, 0, 0, kMiddleLaneTraffic);
    QVERIFY(advanceUntil(ride.timeline, [&] { return !form.Timer_Pista.Enabled(); }, 10000));
    ride.utc.set(0, 0, 0, kEmptyRoad);
    QVERIFY(advanceUntil(ride.timeline, [&] { return form.Timer_Pista.Enabled(); }, 10000));
    QCOMPARE(form.Vite, 3);

    QVERIFY(ride.tap(QStringLiteral("Right")));
    QCOMPARE(form.Corsia, 3);
    const int lives = form.Vite;

    QVERIFY(xdo({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
    QTRY_VERIFY(!form.Visible(E::Im_Start));   // the press arrived
    QWidget other;
    if (before == "release") {
        QVERIFY(xdo({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
        QTRY_VERIFY(form.Visible(E::Im_Start));
    } else if (before == "focus") {
        QVERIFY(takeKeyboard);
        takeKeyboard(other);
        if (QTest::currentTestFailed())
            return;
    }

    // The repeats run on the game's clock: as it moves on to the wrench, a CTRL still
    // held collects it at the first repeat after it comes up.
    if (collected) {
        QVERIFY(advanceUntil(ride.timeline, [&] { return form.Vite == lives + 1; }, 60000));
        QCOMPARE(form.Corsia, 3);
        QVERIFY(!form.Visible(E::Im_Chiave2));
    } else {
        QVERIFY(advanceUntil(ride.timeline, [&] { return form.Visible(E::Im_Chiave2); }, 60000));
        QCOMPARE(form.Corsia, 3);
        // Nothing may come: the repeats, had they gone on, collect it well within this.
        ride.timeline.advance(500);
        QCOMPARE(form.Vite, lives);
        QVERIFY(form.Visible(E::Im_Chiave2));
    }
    QVERIFY(xdo({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
}

} // namespace held_keys
