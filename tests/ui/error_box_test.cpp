// The application's error display: the box's look, and that repeated failures leave a
// bounded number of boxes and never nest an event loop.
#include "qt/error_box.h"
#include "platform/timers.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

using namespace qt;

class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(w))
                delete w;
    }

    void boxShowsTheTextWithItsFullStopCaptionIconAndOk()
    {
        MessageBoxErrorDisplay display;
        display.showError("No MCI device open");
        QMessageBox* box = display.boxFor(QStringLiteral("No MCI device open."));
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("Dunaclivo"));
        QCOMPARE(box->text(), QStringLiteral("No MCI device open."));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY2(!box->isModal(), "the game goes on while the box shows");
    }

    void sameTextWhileShownReusesTheBoxOtherTextsGetTheirOwn()
    {
        MessageBoxErrorDisplay display;
        for (int i = 0; i < 100; ++i)
            display.showError("Format not recognised.");
        QCOMPARE(display.openBoxes(), 1);
        display.showError("System error : No such file or directory.");
        QCOMPARE(display.openBoxes(), 2);
    }

    void repeatedTextRaisesTheBoxWithoutTakingTheKeyboard()
    {
        // A failing traffic tick repeats its error several times a second: the arrows
        // and CTRL must keep reaching the game window.
        QWidget game;
        game.resize(200, 200);
        game.show();
        MessageBoxErrorDisplay display;
        display.showError("Format not recognised.");
        QVERIFY(display.boxFor(QStringLiteral("Format not recognised.")));
        game.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &game);
        for (int i = 0; i < 5; ++i) {
            display.showError("Format not recognised.");
            QCoreApplication::processEvents();
        }
        QCOMPARE(QApplication::activeWindow(), &game);
        QCOMPARE(display.openBoxes(), 1);
    }

    void closedBoxGoesAwayAndTheTextCanShowAgain()
    {
        MessageBoxErrorDisplay display;
        display.showError("boom");
        QMessageBox* box = display.boxFor(QStringLiteral("boom."));
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Enter);
        QTRY_COMPARE(display.openBoxes(), 0);
        display.showError("boom");
        QCOMPARE(display.openBoxes(), 1);
    }

    void aStepFailingEveryFewSecondsForAnHourStaysBounded()
    {
        // A one-shot timer whose handler fails before stopping itself ticks again every
        // interval: an hour of it leaves one box, every tick returns while it shows
        // (a box that waited for its OK would stop the count at one), and no box blocks
        // input to the game's windows.
        MessageBoxErrorDisplay display;
        platform::VirtualTimeline timeline;
        timeline.queue().setErrorDisplay(&display);
        platform::CountdownTimer t(timeline.queue(), "step", false, 4125);
        int ticks = 0;
        t.setOnTimer([&] {
            ++ticks;
            throw platform::PlatformError("Format not recognised.");
        });
        t.setEnabled(true);
        timeline.advance(3600 * 1000);
        QCOMPARE(ticks, 3600 * 1000 / 4125);
        QCOMPARE(display.openBoxes(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QTEST_MAIN(ErrorBoxTest)
#include "error_box_test.moc"
