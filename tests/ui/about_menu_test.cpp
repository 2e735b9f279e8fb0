// The popup menu, its shortcut keys, the about window and the two documents.
#include "qt/about_form.h"
#include "qt/popup_menu.h"
#include "qt/shell_open.h"
#include "qt/splash_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace qt;

namespace {

// Records each target that the code under test hands to the shell, and opens nothing, so the tests
// can compare the list with the expected paths and URLs.
class FakeShell : public ShellOpener {
public:
    void open(const QString& target) override { targets << target; }
    // Filled in call order. It starts empty only because init makes a new FakeShell before each
    // test.
    QStringList targets;
};

// Stands in for the main window: owns the menu, holds its shortcut actions.
class Host : public QWidget {
public:
    // When true, closeEvent ignores every close request. exitExitsTheProgram uses this to show
    // that Exit ends the loop without waiting for windows to agree to close.
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuseClose)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

// Counts the top-level widgets that are AboutForm instances. qobject_cast gives null for any other
// widget, so each comparison adds 0 or 1. The tests expect exactly 1, the form made in init, which
// shows that showing About again reuses that form.
int aboutWindowCount()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<AboutForm*>(widget) != nullptr;
    return count;
}

// Runs the application's event loop until something ends it; 99 when the
// guard had to.
int runApplicationLoop()
{
    // Single-shot 5-second guard. If nothing else ends the loop first, it exits with 99, so a hang
    // becomes a failed comparison against 0 instead of a stuck test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    // Returns the code given to QCoreApplication::exit. The exit tests expect 0 from the Exit
    // action.
    return QApplication::exec();
}

} // namespace

// QtTest calls initTestCase once, then for each test slot calls init, the slot and cleanup, so
// every test gets fresh forms, a fresh shell and an empty target list.
class AboutMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Order matters here: splash and menu keep the shell they are given, so it must exist
        // first. The menu's lambda captures this and reads `about` at each call, so it returns
        // whatever AboutForm the fixture holds at that moment.
        shell = std::make_unique<FakeShell>();
        splash = std::make_unique<SplashForm>(*shell, [] {});
        about = std::make_unique<AboutForm>();
        host = std::make_unique<Host>();
        host->resize(200, 100);
        // The host is the menu's parent and deletes it, so `menu` is a non-owning pointer.
        menu = new PopupMenu(host.get(), *shell, [this] { return about.get(); });
    }
    void cleanup()
    {
        // The host goes first because deleting it also deletes the menu, which holds the shell and
        // reads `about`. Resetting those first would leave the menu pointing at freed objects
        // while it is torn down.
        host.reset();
        menu = nullptr;
        about.reset();
        splash.reset();
        shell.reset();
        // Undoes the directory changes made by documentsFollowTheWorkingDirectory, so later tests
        // resolve "./" targets against the starting directory.
        QDir::setCurrent(startDir);
    }
    // Recorded once, before any test changes the working directory.
    void initTestCase() { startDir = QDir::currentPath(); }

    void menuItems()
    {
        QCOMPARE(menu->objectName(), QStringLiteral("PM_Menu"));
        const QList<QAction*> expected{menu->PM_1About, menu->PM_2N1, menu->PM_3Readme,
                                       menu->PM_4Whatsnew, menu->PM_5N2, menu->PM_6Exit};
        QCOMPARE(menu->actions(), expected);

        struct Item {
            QAction* action;
            const char* name;
            const char* caption;
            QKeySequence key;
        };
        // A null caption marks a separator and an empty key means no shortcut. Only the three
        // document and About items carry F-keys.
        const Item items[] = {
            {menu->PM_1About, "PM_1About", "About...", QKeySequence(Qt::Key_F1)},
            {menu->PM_2N1, "PM_2N1", nullptr, {}},
            {menu->PM_3Readme, "PM_3Readme", "View 'Readme.txt'", QKeySequence(Qt::Key_F2)},
            {menu->PM_4Whatsnew, "PM_4Whatsnew", "View 'Whatsnew.txt'", QKeySequence(Qt::Key_F3)},
            {menu->PM_5N2, "PM_5N2", nullptr, {}},
            {menu->PM_6Exit, "PM_6Exit", "E&xit", {}},
        };
        for (const Item& item : items) {
            QCOMPARE(item.action->objectName(), QLatin1String(item.name));
            // Checks both directions: a null caption must be a separator, and a non-null caption
            // must be an ordinary item.
            QCOMPARE(item.action->isSeparator(), item.caption == nullptr);
            if (item.caption)
                QCOMPARE(item.action->text(), QLatin1String(item.caption));
            QCOMPARE(item.action->shortcut(), item.key);
            if (!item.key.isEmpty()) {
                // WindowShortcut means the key fires only while the window holding the action is
                // active. shortcutKeysElsewhere relies on this.
                QCOMPARE(item.action->shortcutContext(), Qt::WindowShortcut);
                QVERIFY(item.action->isShortcutVisibleInContextMenu());
            }
        }
        // Exactly the three F-key actions are attached to the host as well. A shortcut only fires
        // for actions on a widget in the active window, and Exit and the separators need no such
        // link.
        QCOMPARE(host->actions(), (QList<QAction*>{menu->PM_1About, menu->PM_3Readme, menu->PM_4Whatsnew}));
        QCOMPARE(menu->defaultAction(), menu->PM_1About);
        QVERIFY(menu->PM_1About->font().bold());
        for (QAction* other : {menu->PM_3Readme, menu->PM_4Whatsnew, menu->PM_6Exit})
            QVERIFY(!other->font().bold());
    }

    // Each row gives a key, its modifiers as int bits, whether About becomes visible, and what the
    // shell receives. The modifier rows check that the shortcuts match only the bare key, and F4
    // is bound to nothing.
    void shortcutKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("aboutShown");
        QTest::addColumn<QStringList>("opened");
        const QStringList none;
        QTest::newRow("F1") << int(Qt::Key_F1) << 0 << true << none;
        // Documents are handed over as "./" relative paths. They are resolved later against the
        // current directory, as shellTargets shows.
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << false << QStringList{"./readme.txt"};
        QTest::newRow("F3") << int(Qt::Key_F3) << 0 << false << QStringList{"./whatsnew.txt"};
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << false << none;
        QTest::newRow("Ctrl+F1") << int(Qt::Key_F1) << int(Qt::ControlModifier) << false << none;
        QTest::newRow("Ctrl+F2") << int(Qt::Key_F2) << int(Qt::ControlModifier) << false << none;
        QTest::newRow("Alt+F3") << int(Qt::Key_F3) << int(Qt::AltModifier) << false << none;
        QTest::newRow("Shift+F3") << int(Qt::Key_F3) << int(Qt::ShiftModifier) << false << none;
        QTest::newRow("F4") << int(Qt::Key_F4) << 0 << false << none;
    }
    void shortcutKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, aboutShown);
        QFETCH(QStringList, opened);
        showActive(host.get());
        // The data columns hold plain ints, so they are cast back to the Qt key and modifier types
        // here.
        QTest::keyClick(host.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(about->isVisible(), aboutShown);
        QCOMPARE(shell->targets, opened);
    }

    // The other windows have no menu: the keys do nothing there.
    void shortcutKeysElsewhere()
    {
        // The host is shown but then left inactive, so its shortcut actions exist but belong to a
        // window that is not focused.
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        // The splash is tried first, while About is still hidden. When About's turn comes it has
        // been shown by showActive, so aboutWasShown records each window's own starting state.
        for (QWidget* window : std::initializer_list<QWidget*>{splash.get(), about.get()}) {
            showActive(window);
            const bool aboutWasShown = about->isVisible();
            for (auto key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3})
                QTest::keyClick(window, key);
            QCOMPARE(shell->targets, QStringList());
            QCOMPARE(about->isVisible(), aboutWasShown);
            // The keys neither opened nor focused another window: the one under test is still
            // active.
            QVERIFY(window->isActiveWindow());
        }
    }

    void aboutComesUpAtTheCornerAndActive()
    {
        showActive(host.get());
        QTest::keyClick(host.get(), Qt::Key_F1);
        QVERIFY(about->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(about.get()));
        // The frame geometry includes the title bar, so the whole decorated window starts at the
        // primary screen's top-left corner.
        const QRect display = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(about->frameGeometry().topLeft(), display.topLeft());
        QCOMPARE(about->size(), QSize(470, 239));

        // A second F1 now reaches the about window and does nothing.
        QTest::keyClick(about.get(), Qt::Key_F1);
        // F1 went to the active about window, which has no such shortcut, so no second form
        // appeared.
        QCOMPARE(aboutWindowCount(), 1);

        // Back in the main window, F1 brings the same window to the front.
        showActive(host.get());
        QTest::keyClick(host.get(), Qt::Key_F1);
        QVERIFY(QTest::qWaitForWindowActive(about.get()));
        QCOMPARE(aboutWindowCount(), 1);
    }

    void aboutKeepsWhereTheUserPutIt()
    {
        menu->PM_1About->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        about->move(120, 70);
        // QTRY_COMPARE polls, because the window system may apply the move only after some events
        // are processed.
        QTRY_COMPARE(about->frameGeometry().topLeft(), QPoint(120, 70));
        QVERIFY(about->close());
        QVERIFY(!about->isVisible());
        // close only hides the form. The single instance survives, and the fixture's pointer stays
        // valid.
        QCOMPARE(aboutWindowCount(), 1);   // hidden, not destroyed

        menu->PM_1About->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        // Showing it again keeps the position the user chose instead of going back to the screen
        // corner.
        QCOMPARE(about->frameGeometry().topLeft(), QPoint(120, 70));
    }

    void aboutWithoutMainWindowOrSplash()
    {
        // The handlers run also with the splash hidden for good.
        splash->show();
        // After this click the splash is hidden. The menu handlers must still work with neither it
        // nor an active host window.
        splash->Puls_Play->click();
        QVERIFY(!splash->isVisible());
        menu->PM_1About->trigger();
        QVERIFY(about->isVisible());
        menu->PM_3Readme->trigger();
        QCOMPARE(shell->targets, QStringList{"./readme.txt"});
    }

    // Documents are relative to the working directory at the moment of the click.
    void documentsFollowTheWorkingDirectory()
    {
        // Two separate directories, so each trigger's target can be resolved against a different
        // one.
        QTemporaryDir first;
        QTemporaryDir second;
        QVERIFY(first.isValid() && second.isValid());

        QVERIFY(QDir::setCurrent(first.path()));
        menu->PM_3Readme->trigger();
        QVERIFY(QDir::setCurrent(second.path()));
        menu->PM_4Whatsnew->trigger();
        // Both targets are recorded as literal "./" paths. Nothing resolves them when the menu
        // item is chosen.
        QCOMPARE(shell->targets, (QStringList{"./readme.txt", "./whatsnew.txt"}));

        // shellTargetUrl resolves against the directory current at the time of the call. So
        // targets[1] is checked while in `second`, and targets[0] only after switching back to
        // `first`.
        QCOMPARE(shellTargetUrl(shell->targets[1]),
                 QUrl::fromLocalFile(QDir(second.path()).absoluteFilePath("whatsnew.txt")));
        QVERIFY(QDir::setCurrent(first.path()));
        QCOMPARE(shellTargetUrl(shell->targets[0]),
                 QUrl::fromLocalFile(QDir(first.path()).absoluteFilePath("readme.txt")));
        // No file there: still handed over, and nothing of ours complains.
        QVERIFY(!QFile::exists("readme.txt"));
    }

    void shellTargets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("url");
        QTest::newRow("mail") << "mailto:quarzolo@example.org" << "mailto:quarzolo@example.org";
        QTest::newRow("web") << "http://quarzolo.example.org/" << "http://quarzolo.example.org/";
        QTest::newRow("secure web") << "HTTPS://example.org/a b" << "https://example.org/a%20b";
        QTest::newRow("relative file") << "./readme.txt" << "CWD/readme.txt";
        QTest::newRow("bare file") << "whatsnew.txt" << "CWD/whatsnew.txt";
        QTest::newRow("up a level") << "../x/readme.txt" << "PARENT/x/readme.txt";
        QTest::newRow("absolute file") << "/tmp/readme.txt" << "file:///tmp/readme.txt";
    }
    void shellTargets()
    {
        QFETCH(QString, target);
        QFETCH(QString, url);
        QDir cwd = QDir::current();
        url.replace("CWD", QUrl::fromLocalFile(cwd.absolutePath()).toString());
        if (url.startsWith("PARENT")) {
            QDir parent = cwd;
            // cdUp fails at the filesystem root, which fails the test instead of letting it build
            // a wrong expectation.
            QVERIFY(parent.cdUp());
            url.replace("PARENT", QUrl::fromLocalFile(parent.absolutePath()).toString());
        }
        QCOMPARE(shellTargetUrl(target).toString(QUrl::FullyEncoded), url);
    }

    void aboutWindow()
    {
        QCOMPARE(about->windowTitle(), QStringLiteral("About he author..."));
        QCOMPARE(about->size(), QSize(470, 239));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        const Qt::WindowFlags flags = about->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(about->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(!about->isVisible());

        QCOMPARE(about->Im_Foto->geometry(), QRect(8, 8, 252, 200));
        const QPixmap photo = about->Im_Foto->pixmap();
        // A pixmap is expected only when the resource is built in, so the check holds with or
        // without the picture.
        QCOMPARE(!photo.isNull(), QFile::exists(":/pictures/Im_Foto.jpg"));
    }

    // An empty text cell accepts any non-empty text. Captions are silver, regular and
    // left-aligned, while the values are bold, white and right-aligned.
    void aboutLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");   // empty: the author's own, any
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("alignment");
        const QColor silver(192, 192, 192);
        const QColor white(255, 255, 255);
        const int left = Qt::AlignLeft;
        const int right = Qt::AlignRight;
        QTest::newRow("name caption") << "La_Name1" << QRect(272, 48, 67, 14) << "My real name:" << false << silver << left;
        QTest::newRow("place caption") << "La_Place1" << QRect(272, 80, 54, 14) << "Birthplace:" << false << silver << left;
        QTest::newRow("date caption") << "La_Date1" << QRect(272, 112, 50, 14) << "Birth date:" << false << silver << left;
        QTest::newRow("occupation caption") << "La_Occupation1" << QRect(272, 144, 95, 14) << "Occupation:" << false << silver << left;
        QTest::newRow("hobby caption") << "La_Hobby1" << QRect(272, 176, 50, 14) << "My hobby:" << false << silver << left;
        QTest::newRow("photo caption") << "La_Foto" << QRect(40, 216, 182, 14) << "" << false << white << left;
        QTest::newRow("name") << "La_Name2" << QRect(376, 48, 85, 14) << "" << true << white << right;
        QTest::newRow("place") << "La_Place2" << QRect(384, 80, 77, 14) << "" << true << white << right;
        QTest::newRow("date") << "La_Date2" << QRect(386, 112, 75, 14) << "" << true << white << right;
        QTest::newRow("occupation") << "La_Occupation2" << QRect(340, 144, 121, 14) << "" << true << white << right;
        QTest::newRow("hobby") << "La_Hobby2" << QRect(401, 176, 60, 14) << "" << true << white << right;
        QTest::newRow("profile") << "La_Profile" << QRect(312, 16, 105, 14) << "This is my profile..." << true << silver << left;
    }
    void aboutLabels()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);
        QFETCH(int, alignment);

        auto* label = about->findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), geometry);
        if (!text.isEmpty())
            QCOMPARE(label->text(), text);
        // Rows that accept any text still require something visible.
        QVERIFY(!label->text().trimmed().isEmpty());
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->font().pixelSize(), 11);
        QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), colour);
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
        // For a QRect, left plus width is one past the last pixel. For example, La_Name2 gives 376
        // + 85 = 461, and so do the other value labels, so all their right edges line up.
        if (alignment == Qt::AlignRight)
            QCOMPARE(label->geometry().left() + label->geometry().width(), 461);
        // Every text fits its label: nothing is cut off.
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= geometry.width(),
                 qPrintable(label->text()));
    }

    void bevelFramesThePhoto()
    {
        // The bevel uses the same rectangle as the photo. Coming later among the children means it
        // is painted after the photo, so it draws on top.
        QCOMPARE(about->Bevel_Foto->geometry(), QRect(8, 8, 252, 200));
        const QObjectList& children = about->children();
        QVERIFY(children.indexOf(about->Bevel_Foto) > children.indexOf(about->Im_Foto));

        // The rectangle spans x 8–259 and y 8–207. Light on the top and left and dark on the right
        // and bottom make a raised frame. The top-right pixel (259,8) belongs to the dark side and
        // the bottom-left pixel (8,207) to the light side.
        const QImage image = about->grab().toImage();
        const QColor light = QGuiApplication::palette().color(QPalette::Light);
        const QColor dark = QGuiApplication::palette().color(QPalette::Dark);
        // If the palette made these equal, the pixel checks could not tell the edges apart.
        QVERIFY(light != dark);
        struct Pixel {
            int x, y;
            QColor colour;
        };
        const Pixel pixels[] = {
            {8, 8, light},     {100, 8, light},  {258, 8, light},   // top edge
            {259, 8, dark},                                          // top-right corner
            {8, 100, light},   {8, 207, light},                      // left edge, bottom-left corner
            {259, 100, dark},  {259, 207, dark},                     // right edge
            {9, 207, dark},    {100, 207, dark},                     // bottom edge
        };
        for (const Pixel& p : pixels)
            QVERIFY2(image.pixel(p.x, p.y) == p.colour.rgb(),
                     qPrintable(QString("%1,%2: %3 not %4").arg(p.x).arg(p.y)
                                .arg(image.pixelColor(p.x, p.y).name(), p.colour.name())));
        // Only the edge: the picture inside is not painted over.
        QVERIFY(image.pixel(9, 9) != light.rgb() && image.pixel(258, 206) != dark.rgb());
    }

    // Exit ends the application's event loop at once, even when a window would
    // refuse to close and the about window is open.
    void exitEndsTheProgram()
    {
        // The host refuses to close and About is open, so ending the loop cannot depend on the
        // windows closing.
        host->refuseClose = true;
        showActive(host.get());
        menu->PM_1About->trigger();
        // The zero-delay timer makes Exit run inside the loop started just below. Triggering it
        // now would ask a loop that is not yet running to exit.
        QTimer::singleShot(0, menu->PM_6Exit, &QAction::trigger);
        // 0 comes from Exit, while 99 would mean the guard had to end the loop.
        QCOMPARE(runApplicationLoop(), 0);
    }

    // Chosen with x while the menu runs its own event loop.
    void exitFromTheOpenMenu()
    {
        showActive(host.get());
        // exec blocks in the menu's own nested loop. Starting it from a timer makes sure the
        // application loop is running beneath it.
        QTimer::singleShot(0, [this] { menu->exec(host->mapToGlobal(QPoint(10, 10))); });
        QTimer::singleShot(100, [this] {
            QVERIFY(menu->isVisible());
            // X is the accelerator marked by & in "E&xit". Exit has to end the outer loop as well,
            // so exec returns 0.
            QTest::keyClick(menu, Qt::Key_X);
        });
        QCOMPARE(runApplicationLoop(), 0);
    }

private:
    // Raising and activating the window lets WindowShortcut keys reach it. A failed QVERIFY here
    // returns only from this helper, but it still marks the test as failed.
    static void showActive(QWidget* window)
    {
        window->show();
        window->raise();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    QString startDir;
    std::unique_ptr<FakeShell> shell;
    std::unique_ptr<SplashForm> splash;
    std::unique_ptr<AboutForm> about;
    std::unique_ptr<Host> host;
    // Set by init and cleared by cleanup, after the host has already deleted the menu.
    PopupMenu* menu = nullptr;   // the host's child
};

QTEST_MAIN(AboutMenuTest)
#include "about_menu_test.moc"
