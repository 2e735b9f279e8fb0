// Under a real Wayland compositor (Weston, started by wayland.sh), where clients cannot
// place windows: the main window must not show before PLAY, the splash must, and PLAY
// brings the main window. Screenshots come from the compositor (weston-screenshooter).
// The headless compositor has no input devices, so the clicks and keys after start-up are
// Qt Test events delivered to the Wayland windows, not input through the compositor.
#include "app/about_form.h"
#include "app/main_window.h"
#include "app/shell_open.h"
#include "app/splash_form.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

// What a screenshot shows, by colour: the splash is a black window of 161 x 322, the
// case a red one of 465 x 739 (the splash's miniature of it is small).
struct Shot {
    int black = 0;
    int red = 0;
    bool splashAlone() const { return black > 161 * 322 / 2 && red < 20000; }
    bool caseShown() const { return red > 100000; }
    QByteArray describe() const
    {
        return "black " + QByteArray::number(black) + ", red " + QByteArray::number(red);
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
    const QImage image(dir.filePath(files.first()));
    if (image.isNull())
        return std::nullopt;
    Shot shot;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            shot.black += qRed(c) < 16 && qGreen(c) < 16 && qBlue(c) < 16;
            shot.red += qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
        }
    return shot;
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

} // namespace

// The program's windows, wired as app/main.cpp wires them.
struct Program {
    platform::VirtualTimeline timeline;
    platform::SilentAudioOutput audio;
    platform::FixedUtcClock utc;
    Recorder errors;
    NoShell shell;
    MainWindow window;
    game::TForm1 form{game::Platform{timeline.queue(), audio, utc, errors, &window}};
    SplashForm splash{shell, [this] { window.placeForPlay(); }};
    AboutForm about;

    Program()
    {
        QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
        window.attach(form);
        form.entry([&] { form.FormCreate(); });
        for (QWidget* owned : {static_cast<QWidget*>(&splash), static_cast<QWidget*>(&about)})
            owned->setParent(&window, owned->windowFlags());
        splash.setAboutForm(&about);
        window.setSplash(&splash);
        window.setPopupMenu(splash.PM_Menu, splash.shortcutActions());
    }
};

class WaylandTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            QSKIP("needs the Wayland platform (run through wayland.sh)");
        const auto shot = screenshot();
        QVERIFY2(shot, "weston-screenshooter took no screenshot");
        QVERIFY2(!shot->caseShown(), shot->describe());
    }

    // The program itself, as a user starts it: only the splash comes up.
    void programShowsTheSplashAlone()
    {
        QProcess game;
        game.setWorkingDirectory(QStringLiteral(DUNACLIVO_PLAY_DIR));
        game.setProcessChannelMode(QProcess::ForwardedChannels);
        game.start(QStringLiteral(DUNACLIVO_PLAY_DIR "/dunaclivo"), {});
        QVERIFY(game.waitForStarted());
        const auto shot = screenshotUntil([](const Shot& s) { return s.black > 161 * 322 / 2; });
        // A main window shown at start would come up within this wait too.
        QTest::qWait(1000);
        const auto later = screenshot();
        game.kill();
        game.waitForFinished(3000);
        QVERIFY2(shot && shot->splashAlone(), shot ? shot->describe() : "no screenshot");
        QVERIFY2(later && later->splashAlone(), later ? later->describe() : "no screenshot");
    }

    // The windows wired as the program wires them, then played with Qt Test events.
    void playThenTheGameAndItsMenu()
    {
        Program program;
        auto& [timeline, audio, utc, errors, shell, window, form, splash, about] = program;
        window.start();

        QTRY_VERIFY(splash.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QVERIFY(!window.isVisible());
        auto shot = screenshotUntil([](const Shot& s) { return s.splashAlone(); });
        QVERIFY2(shot && shot->splashAlone(), shot ? shot->describe() : "no screenshot");

        QTest::mouseClick(splash.Puls_Play, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!splash.isVisible());
        shot = screenshotUntil([](const Shot& s) { return s.caseShown(); });
        QVERIFY2(shot && shot->caseShown(), shot ? shot->describe() : "no screenshot");
        QVERIFY(!form.Primo_Avvio);

        // Case buttons take their clicks where the window is, wherever the compositor put it.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre(E::Im_OnOff));
        QVERIFY(form.Acceso);
        QTest::keyClick(&window, Qt::Key_Control);
        QVERIFY(form.In_Gioco);

        QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, QPoint(40, 650));
        QTRY_VERIFY(splash.PM_Menu->isVisible());
        splash.PM_Menu->hide();
        QVERIFY(errors.shown.empty());
    }

    void f1OpensTheAboutWindow()
    {
        Program program;
        program.window.start();
        QTRY_VERIFY(program.splash.isVisible());
        QTest::mouseClick(program.splash.Puls_Play, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&program.window));
        if (!QTest::qWaitFor([&] { return program.window.isActiveWindow(); }, 2000))
            QSKIP("the compositor gives no window the keyboard (the headless backend has no keyboard)");
        QTest::keyClick(&program.window, Qt::Key_F1);
        QTRY_VERIFY(program.about.isVisible());
    }
};

QTEST_MAIN(WaylandTest)
#include "wayland_test.moc"
