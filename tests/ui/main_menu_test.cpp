// The main window with its popup menu: right-button releases open it at the
// pointer after the element has had its release, F1-F3 run their items, and the
// game's timers run on while the menu or the about window is open.
#include "qt/about_form.h"
#include "qt/main_window.h"
#include "qt/popup_menu.h"
#include "qt/program.h"
#include "qt/qt_timer_driver.h"
#include "qt/shell_open.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <memory>

using namespace qt;

using E = face::ElementId;

namespace {

// Takes each error text the program would display and keeps it in order in shown, so nothing pops
// up during a test.
struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

// Stands in for the shell: each target the program asks to open is appended to targets, which the
// F2 and F3 test reads back.
struct FakeShell : ShellOpener {
    QStringList targets;
    void open(const QString& target) override { targets << target; }
};

// Centre of an element's face rectangle in window coordinates; QRect::center rounds down, so left
// 10 with width 20 gives x 19.
QPoint centre(E id)
{
    const auto& r = face::element(id).rect;
    return QRect(r.left, r.top, r.width, r.height).center();
}

} // namespace

class MainMenuTest : public QObject {
    Q_OBJECT

    platform::SilentAudioOutput audio;
    platform::FixedUtcClock utc;
    Recorder errors;
    FakeShell shell;
    // Owns the window, form, menu and about window; the raw pointers below point into it, are set
    // by init and must not be used once cleanup resets it.
    std::unique_ptr<qt::Program> program;
    MainWindow* window = nullptr;
    game::TForm1* form = nullptr;
    PopupMenu* menu = nullptr;
    AboutForm* about = nullptr;

    // Delivers a mouse event synchronously, with a global position matching the local one; held is
    // the button state after the event, so a right release with left still down passes
    // Qt::LeftButton.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent ev(type, QPointF(at), window->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(window, &ev);
    }

private slots:
    void init()
    {
        // Makes the source tree's assets directory current before the program is built, so any
        // relative file name it opens is looked up there.
        QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
        // The real clock and timer driver: the game's timers run on while the menu is open.
        program = std::make_unique<qt::Program>(qt::Services{nullptr, &audio, &utc, &errors, &shell, false});
        window = &program->window();
        form = &program->form();
        menu = window->popupMenu();
        QVERIFY(menu);
        about = &program->about();
        window->move(50, 20);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The fixture outlives each test, so targets left by an earlier test are dropped here.
        shell.targets.clear();
    }

    void cleanup()
    {
        menu->hide();
        program.reset();
    }

    void rightReleaseOpensTheMenuAtThePointer_data()
    {
        // Rows cover the bare case, the LCD, two buttons and a blank glyph spot: the menu opens
        // wherever the right button is released.
        QTest::addColumn<QPoint>("at");
        QTest::newRow("case") << QPoint(40, 650);
        QTest::newRow("LCD") << QPoint(200, 200);
        QTest::newRow("ON/OFF") << centre(E::Im_OnOff);
        QTest::newRow("ACL") << centre(E::Im_ACL);
        QTest::newRow("blank glyph holder") << QPoint(20, 170);
    }
    void rightReleaseOpensTheMenuAtThePointer()
    {
        QFETCH(QPoint, at);
        mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        QVERIFY2(!menu->isVisible(), "the press opens nothing");
        mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
        // QTRY_VERIFY processes events until the condition holds or times out, so the menu may
        // open after the release has been handled.
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), window->mapToGlobal(at));
    }

    // A left drag whose release never comes back (the menu took the mouse, or the
    // button went up elsewhere) ends there: the next plain move shows the cursor of
    // the element under the pointer and moves no window.
    void lostLeftReleaseEndsTheDrag_data()
    {
        QTest::addColumn<bool>("throughMenu");
        QTest::newRow("right click opens the menu") << true;
        QTest::newRow("release lost elsewhere") << false;
    }
    void lostLeftReleaseEndsTheDrag()
    {
        QFETCH(bool, throughMenu);
        const QPoint start = window->pos();
        const QPoint onCase(40, 650);
        // The left press on the bare case starts a drag; in neither row does a left release
        // follow.
        mouse(QEvent::MouseButtonPress, onCase, Qt::LeftButton, Qt::LeftButton);
        if (throughMenu) {
            mouse(QEvent::MouseButtonPress, onCase, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
            mouse(QEvent::MouseButtonRelease, onCase, Qt::RightButton, Qt::LeftButton);
            QTRY_VERIFY(menu->isVisible());
            menu->hide();
        }
        mouse(QEvent::MouseMove, centre(E::Im_OnOff), Qt::NoButton, Qt::NoButton);
        QCOMPARE(window->pos(), start);
        QCOMPARE(window->cursor().shape(), Qt::PointingHandCursor);
        // A new drag starts afresh from where the window is.
        mouse(QEvent::MouseButtonPress, onCase, Qt::LeftButton, Qt::LeftButton);
        // The local position stays at onCase while the global one is 7, 5 further on, so the
        // window must move by the global change: start plus (7, 5).
        QMouseEvent drag(QEvent::MouseMove, QPointF(onCase), window->mapToGlobal(QPointF(onCase + QPoint(7, 5))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drag);
        QCOMPARE(window->pos(), start + QPoint(7, 5));
        mouse(QEvent::MouseButtonRelease, onCase, Qt::LeftButton, Qt::NoButton);
    }

    void rightReleaseGivesTheButtonItsPictureBackFirst()
    {
        // The left button holds ON/OFF down; a right release over it restores it.
        const QPoint at = centre(E::Im_OnOff);
        // While the left button holds ON/OFF, its raised picture is hidden.
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        QVERIFY(!form->Visible(E::Im_OnOff));
        mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::LeftButton);
        QVERIFY(form->Visible(E::Im_OnOff));
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    void functionKeysRunTheirMenuItems()
    {
        QTest::keyClick(window, Qt::Key_F2);
        QTest::keyClick(window, Qt::Key_F3);
        // F2 and F3 each ask the shell to open one file, readme.txt then whatsnew.txt, in key
        // order; F1 then opens the about window with its frame at the screen's top-left.
        QCOMPARE(shell.targets.size(), 2);
        QVERIFY(shell.targets[0].endsWith(QLatin1String("readme.txt")));
        QVERIFY(shell.targets[1].endsWith(QLatin1String("whatsnew.txt")));
        QTest::keyClick(window, Qt::Key_F1);
        QTRY_VERIFY(about->isVisible());
        QCOMPARE(about->frameGeometry().topLeft(), QPoint(0, 0));
    }

    void modifiedFunctionKeysDoNothing()
    {
        // Shift, Ctrl or Alt with any of F1 to F3 runs no item: no about window, nothing sent to
        // the shell.
        QTest::keyClick(window, Qt::Key_F1, Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_F2, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_F3, Qt::AltModifier);
        QVERIFY(!about->isVisible());
        QVERIFY(shell.targets.isEmpty());
    }

    void timersRunOnWhileTheMenuAndTheAboutWindowAreOpen()
    {
        int ticks = 0;
        // The program was built with a null queue, so this 30 ms timer runs on the real timer
        // driver; three ticks take at least about 90 ms of real time.
        platform::CountdownTimer t(program->timers(), "t", false, 30);
        t.setOnTimer([&] { ++ticks; });
        t.setEnabled(true);
        mouse(QEvent::MouseButtonRelease, QPoint(40, 650), Qt::RightButton, Qt::NoButton);
        QTRY_VERIFY(menu->isVisible());
        QTRY_VERIFY(ticks >= 3);
        menu->hide();
        // Runs the About item's handler directly instead of clicking it in the menu.
        menu->PM_1AboutClick();
        QTRY_VERIFY(about->isVisible());
        const int before = ticks;
        // Counted from when the about window is up, so three further ticks show timers still run
        // while it is open.
        QTRY_VERIFY(ticks >= before + 3);
    }
};

QTEST_MAIN(MainMenuTest)
#include "main_menu_test.moc"
