// What a screen reader finds: the main window as a window, the splash and about windows
// as dialogs, named pictures, links it can press, and the popup menu opened from the
// keyboard (the Menu key, Shift+F10).
#include "qt/about_form.h"
#include "qt/accessibility.h"
#include "qt/main_window.h"
#include "qt/popup_menu.h"
#include "qt/program.h"
#include "qt/shell_open.h"
#include "qt/splash_form.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace qt;

namespace {

// Stands in for the error display: each text handed to showError is appended to shown, in order,
// instead of being displayed.
struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

// Stands in for the shell opener: each target is appended to targets instead of being opened, so a
// test can see exactly what one press asked for.
struct FakeShell : ShellOpener {
    QStringList targets;
    void open(const QString& target) override { targets << target; }
};

} // namespace

// QtTest runs init before and cleanup after every test slot, so each test gets a freshly built
// Program over the same fake services.
class AccessibilityTest : public QObject {
    Q_OBJECT

    platform::VirtualTimeline timeline;
    // These services are declared before program, so they are destroyed after it and outlive every
    // Program that holds them, including at the end of the run.
    platform::SilentAudioOutput audio;
    platform::FixedUtcClock utc;
    Recorder errors;
    FakeShell shell;
    std::unique_ptr<qt::Program> program;
    // These pointers all point into the current Program; init sets them again after each rebuild,
    // and after cleanup they must not be used.
    MainWindow* window = nullptr;
    game::TForm1* form = nullptr;
    SplashForm* splash = nullptr;
    PopupMenu* menu = nullptr;
    AboutForm* about = nullptr;

    // Several widgets share the object name LcdReadout, so the accessible description tells them
    // apart; the first match is returned, and nullptr when none matches.
    QWidget* lcdPart(const QString& description) const
    {
        for (QWidget* w : window->findChildren<QWidget*>(QStringLiteral("LcdReadout")))
            if (w->accessibleDescription() == description)
                return w;
        return nullptr;
    }
    static QString name(QWidget* w)
    {
        QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return a ? a->text(QAccessible::Name) : QStringLiteral("<none>");
    }

private slots:
    void initTestCase()
    {
        // This runs once, before init has built any window, so every widget of every Program is
        // created after this call.
        installAccessibility();
        // DUNACLIVO_SOURCE_DIR is a string literal joined to "/assets" at compile time; relative
        // asset paths then resolve inside the source tree.
        QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
    }

    void init()
    {
        // Without clearing, an open recorded by an earlier test would make the single-entry
        // comparison in linksArePressable fail.
        shell.targets.clear();
        program = std::make_unique<qt::Program>(qt::Services{&timeline.queue(), &audio, &utc, &errors, &shell, false});
        window = &program->window();
        form = &program->form();
        splash = &program->splash();
        menu = window->popupMenu();
        about = &program->about();
    }

    // The menu pointer leads into the program, so it is hidden before the reset; afterwards it
    // would dangle.
    void cleanup()
    {
        menu->hide();
        program.reset();
    }

    void windowRoles_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("main window") << "main" << int(QAccessible::Window) << "Dunaclivo 2.00";
        QTest::newRow("splash") << "splash" << int(QAccessible::Dialog) << "About Dunax...";
        QTest::newRow("about") << "about" << int(QAccessible::Dialog) << "About he author...";
    }
    void windowRoles()
    {
        QFETCH(QString, which);
        QFETCH(int, role);
        QFETCH(QString, name);
        // "main" and "splash" pick those windows; any other key, here "about", picks the about
        // window.
        QWidget* w = which == "main" ? static_cast<QWidget*>(window)
                     : which == "splash" ? static_cast<QWidget*>(splash) : static_cast<QWidget*>(about);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        QCOMPARE(int(a->role()), role);
        QCOMPARE(a->text(QAccessible::Name), name);
    }

    void picturesHaveNames_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("splash miniature") << "splash";
        QTest::newRow("about photograph") << "about";
    }
    void picturesHaveNames()
    {
        QFETCH(QString, which);
        QLabel* picture = which == "splash" ? splash->Im_Piccina : about->Im_Foto;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(picture);
        QVERIFY(a);
        QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(which));
    }

    void linksArePressable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::newRow("email") << "La_Email" << QStringLiteral("mailto:quarzolo@example.org");
        QTest::newRow("http") << "La_Http" << QStringLiteral("http://quarzolo.example.org/");
    }
    void linksArePressable()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        auto* link = splash->findChild<LinkLabel*>(name);
        QVERIFY(link);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(link);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Link);
        // The spoken name must be the same text the label shows on screen.
        QCOMPARE(a->text(QAccessible::Name), link->text());
        QAccessibleActionInterface* actions = a->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        // Exactly one entry is expected, so one press action opens its target once and nothing
        // else.
        QCOMPARE(shell.targets, QStringList{target});
    }

    // The LCD's number row reads as text: the score with its fixed zeros, the level
    // display, the continue offer; nothing while the hand-held is off.
    void numberRowReadsAsText_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("off") << "off" << "";
        QTest::newRow("switched on") << "on" << "00";
        QTest::newRow("score 0") << "score 0" << "000";
        QTest::newRow("score 1234") << "score 1234" << "123400";
        QTest::newRow("level 3") << "level 3" << "L-3";
        QTest::newRow("continue offer") << "continue" << "C0N";
    }
    // Each state except "off" first switches the hand-held on. A second entry then sets the state:
    // "score 1234" passes 1234 to Trasforma_Score and the row reads "123400", while "switched on"
    // runs nothing more and reads "00".
    void numberRowReadsAsText()
    {
        QFETCH(QString, state);
        QFETCH(QString, text);
        if (state != "off") {
            form->entry([&] { form->Im_OnOffClick(); });
            QVERIFY(form->Acceso);
        }
        form->entry([&] {
            if (state == "score 0") {
                form->Trasforma_Score(0);
            } else if (state == "score 1234") {
                form->Trasforma_Score(1234);
            } else if (state == "level 3") {
                // Livello must be set before the start-music timer handler runs, so the level
                // display shows 3 as "L-3".
                form->Livello = 3;
                form->Timer_MusicaAvvioTimer();
            } else if (state == "continue") {
                // With Livello at 2, the end-music timer handler leaves the row reading "C0N".
                form->Livello = 2;
                form->Timer_MusicaFineTimer();
            }
        });
        QWidget* row = lcdPart(QStringLiteral("LCD number row"));
        QVERIFY(row);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(row);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::StaticText);
        QCOMPARE(a->text(QAccessible::Name), text);
    }

    // Every part of the LCD reads as text and follows the game: here the bike's lane,
    // the opponents and the lives while a ride starts.
    void lcdPartsReadAsText()
    {
        form->entry([&] { form->Im_OnOffClick(); });
        form->entry([&] { form->FormKeyDown(game::vk::Control, {}); });
        form->entry([&] { form->FormKeyUp(game::vk::Control, {}); });
        // Virtual time advances in steps of 50 and stops as soon as Timer_Pista runs, after at
        // most 400 steps (20000).
        for (int t = 0; t < 20000 && !form->Timer_Pista.Enabled(); t += 50)
            timeline.advance(50);
        // This confirms the loop ended because the track timer started, not because the step limit
        // was reached.
        QVERIFY(form->Timer_Pista.Enabled());
        QCOMPARE(name(lcdPart(QStringLiteral("LCD bike"))), QStringLiteral("lane 2"));
        QCOMPARE(name(lcdPart(QStringLiteral("LCD lives"))), QStringLiteral("4"));
        QCOMPARE(name(lcdPart(QStringLiteral("LCD speed"))), QStringLiteral("1"));
        QCOMPARE(name(lcdPart(QStringLiteral("LCD fuel"))), QStringLiteral("3 of 3"));
        // A Left press and release moves the bike from lane 2 to lane 1, and the bike readout must
        // follow.
        form->entry([&] { form->FormKeyDown(game::vk::Left, {}); });
        form->entry([&] { form->FormKeyUp(game::vk::Left, {}); });
        QCOMPARE(name(lcdPart(QStringLiteral("LCD bike"))), QStringLiteral("lane 1"));
        // Show lights the element directly, without game logic; lighting Im_Avv32 makes the
        // opponents readout say "row 3 lane 2".
        form->Show(face::ElementId::Im_Avv32);
        QCOMPARE(name(lcdPart(QStringLiteral("LCD opponents"))), QStringLiteral("row 3 lane 2"));
        // Each text lies over the segments it reads.
        const auto& moto = face::element(face::ElementId::Im_Moto1).rect;
        QVERIFY(lcdPart(QStringLiteral("LCD bike"))->geometry().contains(QRect(moto.left, moto.top, moto.width, moto.height)));
    }

    void menuOpensFromTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << 0 << true;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
        QTest::newRow("F10 alone") << int(Qt::Key_F10) << 0 << false;
    }
    void menuOpensFromTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        // The window has to be shown and exposed before key events reach it; its fixed position
        // makes the expected global point predictable.
        window->move(100, 50);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (opens) {
            QTRY_VERIFY(menu->isVisible());
            // The menu opens at the window's centre, mapped to screen coordinates, rather than at
            // the mouse.
            QCOMPARE(menu->pos(), window->mapToGlobal(window->rect().center()));
        } else {
            // Anything the key set going is queued before this: once it has run, the
            // key has been dealt with.
            bool later = false;
            // A zero-time single shot runs only after the events already queued, so by the time it
            // fires, anything F10 queued has been handled.
            QTimer::singleShot(0, [&later] { later = true; });
            QTRY_VERIFY(later);
            QVERIFY(!menu->isVisible());
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
