// Under a real Wayland compositor (Weston's X11 backend, started by wayland.sh), where
// clients cannot place windows: the main window must not show before PLAY, the splash
// must, and PLAY brings the main window. The input is real: xdotool moves, clicks and
// types on the X display that Weston's output window is on, and the compositor's seat
// hands it to the program, held keys included (the scenarios of held_keys.h).
// Screenshots come from the compositor (weston-screenshooter).
#include "held_keys.h"

#include "qt/decoration/title_bar_layout.h"
#include "qt/about_form.h"
#include "qt/face_pictures.h"
#include "qt/main_window.h"
#include "qt/popup_menu.h"
#include "qt/program.h"
#include "qt/shell_open.h"
#include "face/windows.h"
#include "qt/splash_form.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

using namespace qt;
using held_keys::advanceUntil;
using held_keys::kEmptyRoad;
using held_keys::xdo;

using E = face::ElementId;

namespace {

struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

struct NoShell : ShellOpener {
    void open(const QString&) override {}
};

QPoint centre(E id)
{
    const auto& r = face::element(id).rect;
    return QRect(r.left, r.top, r.width, r.height).center();
}

QString num(int v) { return QString::number(v); }

bool pointerTo(QPoint at) { return xdo({QStringLiteral("mousemove"), num(at.x()), num(at.y())}); }


bool key(const QString& name) { return xdo({QStringLiteral("key"), name}); }

// What a screenshot shows, by colour: the splash is a black window of 161 x 322, the
// case a red one of 465 x 739 (the splash's miniature of it is small).
struct Shot {
    QImage image;
    int black = 0;
    int red = 0;
    int background = 0;   // the desktop shell's background colour (wayland.sh's weston.ini)
    // Where each colour fills whole rows and columns, in screen pixels: the pointer's
    // sprite and the miniature are too small to count there.
    QRect blackBox, redBox;

    static bool isBlack(QRgb c) { return qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16; }
    static bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90; }
    static bool isBackground(QRgb c) { return (c & 0xffffff) == 0x506070; }

    explicit Shot(QImage shot) : image(std::move(shot))
    {
        std::vector<int> blackRows(image.height()), blackColumns(image.width());
        std::vector<int> redRows(image.height()), redColumns(image.width());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (isBlack(c)) {
                    ++black;
                    ++blackRows[y];
                    ++blackColumns[x];
                }
                if (isRed(c)) {
                    ++red;
                    ++redRows[y];
                    ++redColumns[x];
                }
                background += isBackground(c);
            }
        blackBox = box(blackRows, blackColumns, 40);
        redBox = box(redRows, redColumns, 100);
    }
    static QRect box(const std::vector<int>& rows, const std::vector<int>& columns, int least)
    {
        const auto span = [least](const std::vector<int>& counts) {
            const auto full = [least](int n) { return n >= least; };
            const auto first = std::find_if(counts.begin(), counts.end(), full);
            const auto last = std::find_if(counts.rbegin(), counts.rend(), full);
            return first == counts.end() ? std::pair(0, -1)
                                         : std::pair(int(first - counts.begin()), int(counts.rend() - last) - 1);
        };
        const auto [top, bottom] = span(rows);
        const auto [left, right] = span(columns);
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }
    bool splashAlone() const { return black > 161 * 322 / 2 && red < 20000; }
    bool caseShown() const { return red > 100000; }
    bool caseAlone() const { return caseShown() && black < 161 * 322 / 2; }
    int redIn(const QRect& r) const
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.valid(x, y) && isRed(image.pixel(x, y));
        return n;
    }
    QByteArray describe() const
    {
        const auto box = [](const QRect& r) {
            return QByteArray::number(r.x()) + "," + QByteArray::number(r.y()) + " " +
                   QByteArray::number(r.width()) + "x" + QByteArray::number(r.height());
        };
        return "black " + QByteArray::number(black) + " in " + box(blackBox) + ", red " + QByteArray::number(red) +
               " in " + box(redBox);
    }
};

// A screenshot of the whole output, taken by the compositor.
std::optional<Shot> screenshot()
{
    QTemporaryDir dir;
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("weston-screenshooter"), {});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return std::nullopt;
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    if (files.isEmpty())
        return std::nullopt;
    QImage image(dir.filePath(files.first()));
    if (image.isNull())
        return std::nullopt;
    return Shot(std::move(image));
}

// Takes screenshots until one satisfies the condition (the compositor draws late).
template <typename Cond>
std::optional<Shot> screenshotUntil(Cond cond)
{
    std::optional<Shot> shot;
    for (int i = 0; i < 20; ++i) {
        shot = screenshot();
        if (shot && cond(*shot))
            break;
        QTest::qWait(250);
    }
    return shot;
}

// Moves the pointer, then clicks. A screenshot in between is a round trip through the
// compositor: by its end the compositor has taken the move and given the pointer to the
// surface under it, so the click goes where the pointer is (a move and a click sent at
// once can reach the compositor together, the click still for the surface the pointer left).
bool clickAt(QPoint at, int button)
{
    return pointerTo(at) && screenshot() && xdo({QStringLiteral("click"), num(button)});
}

QByteArray describe(const std::optional<Shot>& shot) { return shot ? shot->describe() : "no screenshot"; }

// The smallest rectangle holding every pixel that differs between two screenshots;
// empty when none does.
QRect changedBox(const QImage& before, const QImage& after)
{
    QRect box;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Where the X pointer is on the compositor's X display.
std::optional<QPoint> pointerPosition()
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DUNACLIVO_INPUT_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return std::nullopt;
    std::optional<int> x, y;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            x = line.mid(2).toInt();
        else if (line.startsWith("Y="))
            y = line.mid(2).toInt();
    }
    return x && y ? std::optional(QPoint(*x, *y)) : std::nullopt;
}

// What a window is told of the pointer while it is watched: every position it saw the
// pointer at (moves and entries), in order, and how often the pointer left it.
class PointerWatch : public QObject {
public:
    explicit PointerWatch(QWindow* window) : window_(window) { window->installEventFilter(this); }
    ~PointerWatch() override { window_->removeEventFilter(this); }
    std::vector<QPointF> seen;
    int leaves = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != window_)
            return false;
        if (e->type() == QEvent::MouseMove)
            seen.push_back(static_cast<QMouseEvent*>(e)->position());
        else if (e->type() == QEvent::Enter)
            seen.push_back(static_cast<QEnterEvent*>(e)->position());
        else if (e->type() == QEvent::Leave)
            ++leaves;
        return false;
    }

private:
    QWindow* window_;
};

// Where the compositor put a window's client area on the screen, which its client is
// never told: the pointer goes to a screen point inside the window, and the window
// reports where in itself it saw the pointer. The pointer steps beside the point first,
// so that the move to the point is a real move; the window's report of the point is the
// one a screen pixel on from its report of the step (a late report of an earlier move is
// not taken for it).
std::optional<QPoint> clientOrigin(QWindow* window, QPoint screenPoint)
{
    PointerWatch watch(window);
    QPoint beside = screenPoint - QPoint(1, 0);
    if (pointerPosition() == beside)
        beside = screenPoint + QPoint(1, 0);
    if (!pointerTo(beside) || !QTest::qWaitFor([&] { return !watch.seen.empty(); }, 3000))
        return std::nullopt;
    if (!pointerTo(screenPoint))
        return std::nullopt;
    // The screen is in device pixels, the window's positions in its own.
    const qreal ratio = window->devicePixelRatio();
    const QPointF step = QPointF(screenPoint - beside) / ratio;
    const auto arrived = [&] {
        const size_t n = watch.seen.size();
        if (n < 2)
            return false;
        const QPointF moved = watch.seen[n - 1] - watch.seen[n - 2];
        return qAbs(moved.x() - step.x()) < 0.01 && qAbs(moved.y() - step.y()) < 0.01;
    };
    if (!QTest::qWaitFor(arrived, 3000))
        return std::nullopt;
    return screenPoint - (watch.seen.back() * ratio).toPoint();
}

std::optional<QPoint> clientOrigin(QWidget& widget, QPoint screenPoint)
{
    return clientOrigin(widget.windowHandle(), screenPoint);
}

QByteArray text(QPoint p) { return QByteArray::number(p.x()) + "," + QByteArray::number(p.y()); }

} // namespace

// The real program, started from its play folder as a user starts it, and ended with
// the object.
struct RunningGame {
    QProcess process;
    RunningGame()
    {
        process.setWorkingDirectory(QStringLiteral(DUNACLIVO_PLAY_DIR));
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(DUNACLIVO_PLAY_DIR "/dunaclivo"), {});
    }
    ~RunningGame()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    bool started() { return process.waitForStarted(); }
};

// The program as it runs, on a virtual timeline with a fixed time of day, its sounds
// from the source tree.
struct TestProgram {
    bool inAssets = QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
    platform::VirtualTimeline timeline;
    platform::SilentAudioOutput audio;
    platform::FixedUtcClock utc;
    Recorder errors;
    NoShell shell;
    qt::Program wired{qt::Services{&timeline.queue(), &audio, &utc, &errors, &shell}};
    MainWindow& window = wired.window();
    game::TForm1& form = wired.form();
    SplashForm& splash = wired.splash();
    AboutForm& about = wired.about();
};

class WaylandTest : public QObject {
    Q_OBJECT

    // The output's scale: the input and screenshot positions here are for 1, except
    // where a case says otherwise.
    qreal scale = 1;

    // The main window in play through the compositor: shown by a real click on PLAY,
    // then switched on and riding (held_keys::Ride::start).
    std::optional<held_keys::Ride> startRiding(TestProgram& program)
    {
        auto& [inAssets, timeline, audio, utc, errors, shell, wired, window, form, splash, about] = program;
        window.start();
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(&splash));
            const auto splashShot = screenshotUntil([](const Shot& s) { return s.splashAlone(); });
            QVERIFY2(splashShot && splashShot->splashAlone(), describe(splashShot));
            QVERIFY(clickAt(splashShot->blackBox.topLeft() + splash.Puls_Play->geometry().center(), 1));
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTRY_VERIFY(window.isActiveWindow());
        }();
        if (QTest::currentTestFailed())
            return std::nullopt;
        const auto shot = screenshotUntil([](const Shot& s) { return s.caseAlone(); });
        const auto at = shot && shot->caseAlone() ? clientOrigin(window, shot->redBox.center()) : std::nullopt;
        if (!at) {
            QTest::qVerify(false, "at", shot ? "the main window never saw the pointer" : "no case on screen",
                           __FILE__, __LINE__);
            return std::nullopt;
        }
        held_keys::Ride ride{timeline, utc, window, form, *at};
        ride.start();
        if (QTest::currentTestFailed())
            return std::nullopt;
        return ride;
    }

private slots:
    void initTestCase()
    {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            QSKIP("needs the Wayland platform (run through wayland.sh)");
        if (qEnvironmentVariableIsEmpty("DUNACLIVO_INPUT_DISPLAY"))
            QSKIP("needs the compositor's X display for input (run through wayland.sh)");
        // The desktop shell draws its background a while after the compositor is up; a
        // black screen before it would pass for the splash.
        const auto backgroundUp = [](const Shot& s) { return s.background > s.image.width() * s.image.height() * 9 / 10; };
        const auto shot = screenshotUntil(backgroundUp);
        QVERIFY2(shot, "weston-screenshooter took no screenshot");
        QVERIFY2(backgroundUp(*shot), "the desktop shell's background never came up: " + shot->describe());
        QVERIFY2(!shot->caseShown(), shot->describe());
        scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    }

    void init()
    {
        const bool twice = QByteArray(QTest::currentTestFunction()) == "sceneryKeepsItsPixelsAtTwice";
        if (scale != (twice ? 2 : 1))
            QSKIP(twice ? "needs an output scale of 2 (wayland.sh --scale 2)" : "needs an output scale of 1");
    }

    // Keys a failed case left held would spoil the next one.
    void cleanup() { held_keys::releaseAll(); }

    // The program itself, as a user starts it: only the splash comes up, and a click on
    // PLAY brings the main window.
    void programShowsTheSplashThenPlay()
    {
        RunningGame game;
        QVERIFY(game.started());
        // The splash is the last window the program asks for at start, and the compositor
        // takes a client's requests in order: once it shows the splash it has taken a main
        // window shown at start too, so the same screenshot would show it.
        const auto shot = screenshotUntil([](const Shot& s) { return s.black > 161 * 322 / 2; });
        QVERIFY2(shot && shot->splashAlone(), describe(shot));

        // The splash's black client area is the black on screen; PLAY lies at 48, 280.
        QCOMPARE(shot->blackBox.size(), QSize(face::splashWindow().clientWidth, face::splashWindow().clientHeight));
        QVERIFY(clickAt(shot->blackBox.topLeft() + QPoint(48 + 32, 280 + 12), 1));
        const auto played = screenshotUntil([](const Shot& s) { return s.caseAlone(); });
        QVERIFY2(played && played->caseAlone(), describe(played));
    }

    // Each window's title bar, drawn by the program's own decoration plugin, carries
    // only its buttons: the splash the caption alone, the main window its icon and close,
    // the about window close. The caption is whole and after the icon. A press on the
    // bar moves the window; the about window's close hides it, the main window's ends
    // the program; the compositor's maximise key (Super+Shift+M) neither ends the program
    // nor grows the main window. Each window's frame is what a screenshot gains when the
    // window comes up, the pointer kept at the output's corner meanwhile.
    void titleBarsCarryOnlyTheirButtons()
    {
        using namespace dunaclivo_titlebar;
        const QPoint parked(1023, 959);
        const auto parkedShot = [&] {
            return pointerTo(parked) ? screenshot() : std::nullopt;
        };
        const auto empty = parkedShot();
        QVERIFY(empty);
        RunningGame game;
        QVERIFY(game.started());
        const auto running = [&game] { return game.process.state() == QProcess::Running; };

        struct Expected {
            const char* name;
            const face::WindowLayout& window;
            bool icon, close;
        };
        // Checks the bar of a window whose frame is at frame on the shot.
        const auto checkBar = [](const Shot& shot, const QRect& frame, const Expected& want) {
            const QByteArray name(want.name);
            const QSize client(want.window.clientWidth, want.window.clientHeight);
            QVERIFY2(frame.size() == client.grownBy({kBorder, kTitleHeight, kBorder, kBorder}),
                     name + ": frame " + QByteArray::number(frame.width()) + "x" + QByteArray::number(frame.height()));
            const QImage bar = shot.image.copy(frame.x(), frame.y(), frame.width(), kTitleHeight);
            // Every place a part could be: the three buttons and the icon.
            const Layout all = layoutFor(frame.size(),
                Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint |
                    Qt::WindowSystemMenuHint, true);
            const auto count = [&bar](const QRect& r, auto pick) {
                int n = 0;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        n += bar.valid(x, y) && pick(bar.pixel(x, y));
                return n;
            };
            const auto ink = [](QRgb c) { return qGray(c) < 0x90; };
            const auto iconBlack = [](QRgb c) { return Shot::isBlack(c); };
            const int iconPixels = count(all.icon, iconBlack);
            QVERIFY2((iconPixels > 10) == want.icon, name + ": " + QByteArray::number(iconPixels) + " icon pixels");
            QFont font = QGuiApplication::font();
            font.setPixelSize(12);
            const QString caption = QString::fromUtf8(want.window.caption.data(), qsizetype(want.window.caption.size()));
            const int width = QFontMetrics(font).boundingRect(caption).width();
            const int from = want.icon ? all.icon.right() + 1 : kBorder;
            int captionRight = frame.width() - kBorder;
            for (const auto& [button, rect] : all.buttons) {
                const bool wanted = button == Button::Close && want.close;
                if (wanted)
                    captionRight = std::min(captionRight, rect.left());
                else if (rect.left() < from + width + 4)
                    continue;   // where the caption may be
                const int n = count(rect, ink);
                QVERIFY2((n > 10) == wanted, name + ": " + QByteArray::number(n) + " dark pixels on button " +
                                                 QByteArray::number(int(button)));
            }
            // The caption: the dark columns between the icon's place and the buttons.
            int first = -1, last = -1;
            for (int x = from; x < captionRight; ++x)
                if (count(QRect(x, kBorder, 1, kTitleHeight - 2 * kBorder - 1), ink) > 0) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            QVERIFY2(first >= 0 && last - first + 1 >= width - 3,
                     name + ": the caption's ink spans " + QByteArray::number(last - first + 1) + " of " +
                         QByteArray::number(width) + " pixels");
        };

        // The splash: the caption only; a drag on its bar moves it.
        auto shot = screenshotUntil([](const Shot& s) { return s.splashAlone(); });
        QVERIFY2(shot && shot->splashAlone(), describe(shot));
        shot = parkedShot();
        QVERIFY(shot);
        const QRect splashFrame = changedBox(empty->image, shot->image);
        checkBar(*shot, splashFrame, {"splash", face::splashWindow(), false, false});
        if (QTest::currentTestFailed())
            return;
        const QPoint grip = splashFrame.topLeft() + QPoint(splashFrame.width() / 2, kTitleHeight / 2);
        const QPoint step(splashFrame.x() > 300 ? -10 : 10, splashFrame.y() > 200 ? -5 : 5);
        QVERIFY(pointerTo(grip) && screenshot());
        QVERIFY(xdo({QStringLiteral("mousedown"), QStringLiteral("1")}));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(pointerTo(grip + step * i) && screenshot());
        QVERIFY(xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));
        const QRect splashClient = shot->blackBox;
        shot = screenshotUntil([&](const Shot& s) { return s.blackBox == splashClient.translated(step * 6); });
        QVERIFY2(shot && shot->blackBox == splashClient.translated(step * 6),
                 describe(shot) + " after a drag of the bar by " + text(step * 6) + " from " + text(splashClient.topLeft()));
        QVERIFY(running());

        // PLAY: the main window, its icon and close.
        QVERIFY(clickAt(shot->blackBox.topLeft() + QPoint(48 + 32, 280 + 12), 1));
        shot = screenshotUntil([](const Shot& s) { return s.caseAlone(); });
        QVERIFY2(shot && shot->caseAlone(), describe(shot));
        const auto mainShot = parkedShot();
        QVERIFY(mainShot && mainShot->caseAlone());
        const QRect mainFrame = changedBox(empty->image, mainShot->image);
        checkBar(*mainShot, mainFrame, {"main window", face::mainWindow(), true, true});
        if (QTest::currentTestFailed())
            return;

        // The compositor's maximise leaves the window as it is; F1 then brings the about
        // window, with close only. The program gets F1 after the maximise, so once the about
        // window is up both have been dealt with: the screen then differs from before only
        // by the about window's frame.
        QVERIFY(key(QStringLiteral("super+shift+m")));
        QVERIFY(pointerTo(parked));
        QVERIFY(key(QStringLiteral("F1")));
        const QSize aboutFrameSize = QSize(face::aboutWindow().clientWidth, face::aboutWindow().clientHeight)
                                         .grownBy({kBorder, kTitleHeight, kBorder, kBorder});
        const auto aboutAlone = [&](const Shot& s) {
            return changedBox(mainShot->image, s.image).size() == aboutFrameSize;
        };
        shot = screenshotUntil(aboutAlone);
        const QRect aboutFrame = shot ? changedBox(mainShot->image, shot->image) : QRect();
        QVERIFY2(shot && aboutAlone(*shot), "after the compositor's maximise and F1 the screen changed in " +
                                                text(aboutFrame.topLeft()) + " " + QByteArray::number(aboutFrame.width()) +
                                                "x" + QByteArray::number(aboutFrame.height()) + ": " + describe(shot));
        QVERIFY2(running(), "the compositor's maximise ended the program");
        checkBar(*shot, aboutFrame, {"about window", face::aboutWindow(), false, true});
        if (QTest::currentTestFailed())
            return;
        const auto closeOf = [](const QRect& frame) {
            const Layout l = layoutFor(frame.size(), Qt::WindowCloseButtonHint, false);
            return frame.topLeft() + l.buttons.front().second.center();
        };
        QVERIFY(clickAt(closeOf(aboutFrame), 1));
        QVERIFY(pointerTo(parked));
        shot = screenshotUntil([&](const Shot& s) { return changedBox(mainShot->image, s.image).isEmpty(); });
        QVERIFY2(shot && changedBox(mainShot->image, shot->image).isEmpty(), "the about window's close left it up");
        QVERIFY2(running(), "the about window's close ended the program");

        // The main window's close ends the program.
        QVERIFY(clickAt(closeOf(mainFrame), 1));
        QVERIFY2(game.process.waitForFinished(5000), "the main window's close did not end the program");
        QCOMPARE(game.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(game.process.exitCode(), 0);
    }

    // The windows wired as the program wires them, played with real input.
    void playTheGameThroughTheCompositor()
    {
        TestProgram program;
        auto& [inAssets, timeline, audio, utc, errors, shell, wired, window, form, splash, about] = program;
        window.start();

        QTRY_VERIFY(splash.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QVERIFY(!window.isVisible());
        QTRY_VERIFY(splash.isActiveWindow());
        auto shot = screenshotUntil([](const Shot& s) { return s.splashAlone(); });
        QVERIFY2(shot && shot->splashAlone(), describe(shot));

        // PLAY, clicked where the splash shows it.
        const auto splashAt = clientOrigin(splash, shot->blackBox.center());
        QVERIFY2(splashAt, "the splash never saw the pointer");
        QCOMPARE(*splashAt, shot->blackBox.topLeft());
        QVERIFY(clickAt(*splashAt + splash.Puls_Play->geometry().center(), 1));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(!splash.isVisible());
        shot = screenshotUntil([](const Shot& s) { return s.caseAlone(); });
        QVERIFY2(shot && shot->caseAlone(), describe(shot));
        QVERIFY(!form.Primo_Avvio);
        // The compositor hands the keyboard to the main window without a click.
        QTRY_VERIFY(window.isActiveWindow());

        auto at = clientOrigin(window, shot->redBox.center());
        QVERIFY2(at, "the main window never saw the pointer");
        QVERIFY2(QRect(*at, window.size()).contains(shot->redBox), text(*at) + " / " + describe(shot));

        // ON/OFF, then CTRL starts a game.
        QVERIFY(clickAt(*at + centre(E::Im_OnOff), 1));
        QTRY_VERIFY(form.Acceso);
        QVERIFY(key(QStringLiteral("ctrl")));
        QTRY_VERIFY(form.In_Gioco);

        // The menu opens at a right click and from the keyboard (held down until the menu
        // shows, as a hand does: the compositor grants a menu only for the latest input).
        // A screenshot shows it over the case at the click.
        PopupMenu* menu = window.popupMenu();
        const QPoint onCase = *at + QPoint(60, 600);
        const QRect besideOpening(onCase + QPoint(10, 5), QSize(100, 20));
        QVERIFY2(shot->redIn(besideOpening) > 1000, describe(shot));
        struct Opening {
            const char* name;
            QStringList press, release;
        };
        const Opening openings[] = {
            {"right click", {"mousemove", num(onCase.x()), num(onCase.y()), "click", "3"}, {}},
            {"Shift+F10", {"keydown", "shift+F10"}, {"keyup", "shift+F10"}},
            {"Menu", {"keydown", "Menu"}, {"keyup", "Menu"}},
        };
        for (const auto& [name, press, release] : openings) {
            QVERIFY2(xdo(press), name);
            QTRY_VERIFY2(menu->isVisible(), name);
            QVERIFY2(QTest::qWaitForWindowExposed(menu), name);
            if (!release.isEmpty())
                QVERIFY2(xdo(release), name);
            if (release.isEmpty()) {
                const auto menuShot = screenshotUntil([&](const Shot& s) { return s.redIn(besideOpening) == 0; });
                QVERIFY2(menuShot && menuShot->redIn(besideOpening) == 0, describe(menuShot));
            }
            // Down, sent after the opening input, picks the first item: once the menu shows
            // that, the program has had all of the opening input, and the menu is still open.
            QVERIFY(key(QStringLiteral("Down")));
            QTRY_VERIFY2(menu->activeAction() == menu->PM_1About, name);
            QVERIFY2(menu->isVisible(), name);
            QVERIFY(key(QStringLiteral("Escape")));
            QTRY_VERIFY2(!menu->isVisible(), name);
        }

        // A left drag on the face moves the window with the pointer (the compositor's move).
        // The compositor takes the pointer from the window when its move starts: the
        // pointer moves once the window has been told it left.
        const QPoint step(at->x() > 200 ? -12 : 12, at->y() > 80 ? -3 : 3);
        QVERIFY(pointerTo(onCase));
        {
            PointerWatch watch(window.windowHandle());
            QVERIFY(xdo({QStringLiteral("mousedown"), QStringLiteral("1")}));
            QTRY_VERIFY2(watch.leaves > 0, "the compositor's move never took the pointer");
        }
        for (int i = 0; i < 10; ++i)
            QVERIFY(xdo({QStringLiteral("mousemove_relative"), QStringLiteral("--"), num(step.x()), num(step.y())}));
        QVERIFY(xdo({QStringLiteral("mouseup"), QStringLiteral("1")}));
        const QPoint moved = *at + step * 10;
        const auto dragged = screenshotUntil([&](const Shot& s) { return s.redBox == shot->redBox.translated(step * 10); });
        QVERIFY2(dragged && dragged->redBox == shot->redBox.translated(step * 10),
                 describe(dragged) + " after a drag by " + text(step * 10) + " from " + describe(shot));
        const auto movedAt = clientOrigin(window, dragged->redBox.center());
        QVERIFY2(movedAt && *movedAt == moved, (movedAt ? text(*movedAt) : "no position") + ", expected " + text(moved));
        QVERIFY(form.In_Gioco);
        // The compositor kept the drag's release: the next click still reaches ON/OFF.
        QVERIFY(clickAt(moved + centre(E::Im_OnOff), 1));
        QTRY_VERIFY(!form.Acceso);

        // F1 shows the about window.
        QVERIFY(!about.isVisible());
        QVERIFY(key(QStringLiteral("F1")));
        QTRY_VERIFY(about.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(errors.shown.empty());
    }

    // Held down through the compositor, an arrow acts once (the client repeats keys
    // itself there, and marks the repeats): one hold per case, as the client's own
    // repeats do not arrive split under load as the X server's can.
    void heldArrowActsOnce_data() { held_keys::heldArrowRows(); }
    void heldArrowActsOnce()
    {
        TestProgram program;
        if (auto ride = startRiding(program))
            held_keys::heldArrowActsOnce(*ride, held_keys::HoldPlan{1, 0});
        QVERIFY(program.errors.shown.empty());
    }

    // Modifier keys never repeat on Wayland either: a held CTRL repeats its press, so a
    // wrench that comes up beside the bike is collected, and not after CTRL is released
    // or once the compositor has given the keyboard to a new window.
    void heldCtrlCollectsTheWrench_data() { held_keys::heldCtrlRows(true); }
    void heldCtrlCollectsTheWrench()
    {
        TestProgram program;
        if (auto ride = startRiding(program))
            held_keys::heldCtrlCollectsTheWrench(*ride, [](QWidget& other) {
                other.resize(100, 100);
                other.show();
                QVERIFY(QTest::qWaitForWindowExposed(&other));
                QTRY_VERIFY(other.isActiveWindow());
            });
        QVERIFY(program.errors.shown.empty());
    }

    // On an output scaled twice the scenery's pixel art keeps its pixels: each shows as a
    // 2 x 2 block of its own colour in the compositor's screenshot, neither smoothed by
    // the program nor scaled again by the compositor.
    void sceneryKeepsItsPixelsAtTwice()
    {
        TestProgram program;
        auto& [inAssets, timeline, audio, utc, errors, shell, wired, window, form, splash, about] = program;
        window.start();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        splash.Puls_PlayClick();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devicePixelRatio(), 2.0);
        const auto shot = screenshotUntil([](const Shot& s) { return s.caseAlone(); });
        QVERIFY2(shot && shot->caseAlone(), describe(shot));
        const auto at = clientOrigin(window, shot->redBox.center());
        QVERIFY2(at, "the main window never saw the pointer");

        FacePictures pictures;
        const QImage source = pictures.of(E::Im_Principale2).toImage().convertToFormat(QImage::Format_RGB32);
        const auto& r = face::element(E::Im_Principale2).rect;
        QCOMPARE(source.size(), QSize(r.width, r.height));
        const QImage scenery =
            shot->image.copy(QRect(*at + QPoint(r.left, r.top) * 2, QSize(r.width, r.height) * 2))
                .convertToFormat(QImage::Format_RGB32);
        int differ = 0;
        for (int y = 0; y < scenery.height(); ++y)
            for (int x = 0; x < scenery.width(); ++x)
                differ += scenery.pixel(x, y) != source.pixel(x / 2, y / 2);
        QVERIFY2(differ == 0, QByteArray::number(differ) + " of " + QByteArray::number(scenery.width() * scenery.height())
                                  + " device pixels differ from the picture's");
        QVERIFY(errors.shown.empty());
    }
};

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    WaylandTest test;
    const int status = QTest::qExec(&test, argc, argv);
    return qt::skipWaylandTeardown(status);
}
#include "wayland_test.moc"
