// The windows' own keys and title bars: PLAY is the splash's default button, Escape
// closes the about window, Return presses the error box's OK; no window asks for a
// minimise or maximise button, and each asks for the buttons its window data lists.
#include "qt/about_form.h"
#include "qt/error_box.h"
#include "qt/main_window.h"
#include "qt/shell_open.h"
#include "qt/splash_form.h"
#include "face/windows.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

using namespace qt;

namespace {

class NoShell : public ShellOpener {
public:
    void open(const QString&) override {}
};

struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void showActive(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

Q_DECLARE_METATYPE(QList<KeyStroke>)

class WindowKeysTest : public QObject {
    Q_OBJECT

private slots:
    void splashKeys_data()
    {
        QTest::addColumn<QList<KeyStroke>>("strokes");
        QTest::addColumn<int>("plays");
        QTest::newRow("Return") << QList<KeyStroke>{{Qt::Key_Return, Qt::NoModifier}} << 1;
        QTest::newRow("Enter (keypad)") << QList<KeyStroke>{{Qt::Key_Enter, Qt::KeypadModifier}} << 1;
        QTest::newRow("Space") << QList<KeyStroke>{{Qt::Key_Space, Qt::NoModifier}} << 1;
        QTest::newRow("Tab, Return") << QList<KeyStroke>{{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}
                                     << 1;
        QTest::newRow("Return twice") << QList<KeyStroke>{{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}
                                      << 1;
        QTest::newRow("Ctrl+Return") << QList<KeyStroke>{{Qt::Key_Return, Qt::ControlModifier}} << 0;
        QTest::newRow("Escape") << QList<KeyStroke>{{Qt::Key_Escape, Qt::NoModifier}} << 0;
        QTest::newRow("P") << QList<KeyStroke>{{Qt::Key_P, Qt::NoModifier}} << 0;
        QTest::newRow("F1") << QList<KeyStroke>{{Qt::Key_F1, Qt::NoModifier}} << 0;
    }
    void splashKeys()
    {
        QFETCH(QList<KeyStroke>, strokes);
        QFETCH(int, plays);
        NoShell shell;
        int placed = 0;
        SplashForm splash(shell, [&placed] { ++placed; });
        showActive(&splash);
        for (const KeyStroke& stroke : strokes)
            QTest::keyClick(&splash, stroke.key, stroke.modifiers);
        QCOMPARE(placed, plays);
        QCOMPARE(splash.isVisible(), plays == 0);
        // Tab never hands PLAY the focus: the keys reach it as the default button.
        QVERIFY(!splash.Puls_Play->hasFocus());
    }

    void playLooksLikeTheDefaultButton()
    {
        NoShell shell;
        SplashForm splash(shell, [] {});
        QVERIFY(splash.Puls_Play->isDefault());
        QVERIFY(!(splash.Puls_Play->focusPolicy() & Qt::TabFocus));
    }

    void aboutKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
        QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false;
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false;
    }
    void aboutKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        AboutForm about;
        showActive(&about);
        QTest::keyClick(&about, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(about.isVisible(), !closes);
        // Closed by the key it is only hidden, and comes back when shown again.
        if (closes) {
            showActive(&about);
            QVERIFY(about.isVisible());
        }
    }

    void errorBoxOkTakesReturn()
    {
        MessageBoxErrorDisplay display;
        display.showError("No MCI device open");
        QMessageBox* box = display.boxFor(QStringLiteral("No MCI device open."));
        QVERIFY(box);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        showActive(box);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE(display.openBoxes(), 0);
    }

    // What each window asks of the desktop's title bar, from its window data.
    void titleBarHints_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("systemMenu");   // the window icon and its menu
        QTest::addColumn<bool>("dialog");
        QTest::newRow("main window") << "main" << true << true << false;
        QTest::newRow("splash") << "splash" << false << false << true;
        // Qt gives every window with a close button its system menu too.
        QTest::newRow("about window") << "about" << true << true << true;
    }
    void titleBarHints()
    {
        QFETCH(QString, window);
        QFETCH(bool, close);
        QFETCH(bool, systemMenu);
        QFETCH(bool, dialog);
        NoShell shell;
        std::unique_ptr<QWidget> made;
        if (window == QLatin1String("main"))
            made = std::make_unique<MainWindow>();
        else if (window == QLatin1String("splash"))
            made = std::make_unique<SplashForm>(shell, [] {});
        else
            made = std::make_unique<AboutForm>();
        const Qt::WindowFlags flags = made->windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowFullscreenButtonHint));
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), close);
        QCOMPARE(bool(flags & Qt::WindowSystemMenuHint), systemMenu);
        QCOMPARE(made->windowType() == Qt::Dialog, dialog);
        // A fixed size: the desktop is told the window cannot grow (min = max).
        QCOMPARE(made->minimumSize(), made->maximumSize());
        QVERIFY(!made->minimumSize().isEmpty());
    }
};

QTEST_MAIN(WindowKeysTest)
#include "window_keys_test.moc"
