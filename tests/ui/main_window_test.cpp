// The main window as a view of the game machine: painting, hit testing through real
// mouse events, dragging, hints, cursors, keys and placement.
#include "qt/face_pictures.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/splash_form.h"
#include "face/windows.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace qt;

using E = face::ElementId;

namespace {

// Keeps each error text the program would display, in order; init clears it so each test starts
// empty.
struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

// Records the rectangles the window is asked to repaint.
struct PaintSpy : QObject {
    // Union of every paint region the window received while the filter was installed.
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        // Returning false lets the paint go on to the window, so spying changes nothing that is
        // drawn.
        return false;
    }
};

// An element's face rectangle as a QRect in window coordinates, used both for hit points and for
// cutting areas out of grabbed images.
QRect rectOf(E id)
{
    const auto& r = face::element(id).rect;
    return {r.left, r.top, r.width, r.height};
}

QPoint centre(E id) { return rectOf(id).center(); }

} // namespace

// The program gets the virtual timeline's queue, and no test here advances the timeline, so the
// face changes only through the events and calls the tests make.
class MainWindowTest : public QObject {
    Q_OBJECT

    platform::VirtualTimeline timeline;
    platform::SilentAudioOutput audio;
    platform::FixedUtcClock utc;
    Recorder errors;
    std::unique_ptr<qt::Program> program;
    MainWindow* window = nullptr;
    game::TForm1* form = nullptr;

    // Synchronous mouse event at a local point, with the matching global point computed from where
    // the window is now.
    void send(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF global = window->mapToGlobal(QPointF(local));
        QMouseEvent ev(type, QPointF(local), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(window, &ev);
    }
    // A move to a screen position, as the pointer reports it.
    void moveTo(QPoint global, Qt::MouseButtons held)
    {
        // The local point is worked out from the window's current place, so once the window has
        // moved, the same global point gives a different local one.
        const QPointF local = window->mapFromGlobal(QPointF(global));
        QMouseEvent ev(QEvent::MouseMove, local, QPointF(global), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(window, &ev);
    }

private slots:
    void init()
    {
        QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
        errors.shown.clear();
        program = std::make_unique<qt::Program>(qt::Services{&timeline.queue(), &audio, &utc, &errors, nullptr, false});
        window = &program->window();
        form = &program->form();
        window->move(100, 50);
        window->show();
        // Waits for exposure only, not activation; tests send their events straight to the window.
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup()
    {
        program.reset();
    }

    void windowProperties()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Dunaclivo 2.00"));
        // Fixed at 465 by 739: minimum equals maximum, and neither a minimise nor a maximise
        // button is offered, while close is.
        QCOMPARE(window->size(), QSize(465, 739));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    }

    void placeForPlayCentresHorizontallyKeepsTop()
    {
        // Starts off the left edge of the screen; QTRY_COMPARE waits until the move has really
        // taken place before placing.
        window->move(-480, 0);
        QTRY_COMPARE(window->pos(), QPoint(-480, 0));
        window->placeForPlay();
        const int display = QGuiApplication::primaryScreen()->geometry().width();
        // x comes from face::playLeft given the primary screen width and the frame width; y stays
        // 0 as it was.
        QCOMPARE(window->pos(), QPoint(face::playLeft(display, window->frameGeometry().width()), 0));
    }

    void clickOnOffAtItsPlaceShowsTheIdlePicture()
    {
        // Grabbed before the click so each changed area can be compared with its own earlier
        // pixels.
        const QImage before = window->grab().toImage();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(E::Im_OnOff));
        QVERIFY(form->Acceso);
        QVERIFY(form->Visible(E::Im_GameOver));
        QVERIFY(form->Visible(E::Im_Cruscotto));
        QVERIFY(form->Visible(E::Im_Num00));
        QVERIFY2(form->Visible(E::Im_OnOff), "released: picture back");
        const QImage after = window->grab().toImage();
        // Each of the three pictures switched on must change pixels inside its own rectangle
        // between the two grabs.
        for (E id : {E::Im_GameOver, E::Im_Cruscotto, E::Im_Num00})
            QVERIFY2(before.copy(rectOf(id)) != after.copy(rectOf(id)), face::element(id).name.data());
        // Areas of the LCD with nothing lit stay as they were.
        QCOMPARE(after.copy(rectOf(E::Im_Moto1)), before.copy(rectOf(E::Im_Moto1)));
    }

    void segmentsAtStartAreNotDrawn()
    {
        // At start only the case, the scenery and the buttons show: every segment's
        // rectangle holds exactly the scenery picture beneath it.
        FacePictures pics;
        const QPixmap& scenery = pics.of(E::Im_Principale2);
        QVERIFY(!scenery.isNull());
        // Both images are converted to RGB32 so pixels are compared in one format; the LCD
        // rectangle of the shot must equal the scenery picture exactly, with no segment drawn over
        // it.
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage sceneryImg = scenery.toImage().convertToFormat(QImage::Format_RGB32);
        const QRect lcd = rectOf(E::Im_Principale2);
        QCOMPARE(shot.copy(lcd), sceneryImg);
    }

    void buttonsAtStartShowTheirRaisedPictures()
    {
        FacePictures pics;
        const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (E id : {E::Im_OnOff, E::Im_Sound, E::Im_ACL, E::Im_Start}) {
            // Each button's picture, in the same format, must match the shot pixel for pixel in
            // that button's rectangle.
            const QImage pic = pics.of(id).toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!pic.isNull(), face::element(id).name.data());
            QVERIFY2(shot.copy(rectOf(id)) == pic, face::element(id).name.data());
        }
    }

    void aclHeldLightsEverySegmentAndItsReleaseLeavesABlankLcd()
    {
        // The click handler runs inside form->entry; processEvents lets the resulting repaint land
        // before the grab.
        form->entry([&] { form->Im_OnOffClick(); });   // on, idle picture
        QCoreApplication::processEvents();
        const QImage idle = window->grab().toImage();
        const QPoint acl = centre(E::Im_ACL);
        // While ACL is held, Im_Completa is visible.
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, acl);
        QVERIFY(form->Visible(E::Im_Completa));
        const QImage held = window->grab().toImage();
        // Every segment's rectangle, hidden ones included, now has black in it.
        for (E id : {E::Im_Moto1, E::Im_Avv43, E::Im_Semaforo3, E::Im_Pompa2, E::Im_Suoni}) {
            const QImage part = held.copy(rectOf(id));
            bool black = false;
            // A gray level below 40 counts as black; the loops stop at the first such pixel in the
            // rectangle.
            for (int y = 0; y < part.height() && !black; ++y)
                for (int x = 0; x < part.width() && !black; ++x)
                    black = qGray(part.pixel(x, y)) < 40;
            QVERIFY2(black, face::element(id).name.data());
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, acl);
        // The release hides Im_Completa and turns the game off.
        QVERIFY(!form->Visible(E::Im_Completa));
        QVERIFY(!form->Acceso);
        // Off: the LCD shows the scenery alone.
        FacePictures pics;
        const QImage blank = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(blank.copy(rectOf(E::Im_Principale2)),
                 pics.of(E::Im_Principale2).toImage().convertToFormat(QImage::Format_RGB32));
        // Compared with the idle grab, the GAME OVER area has changed, so the release really
        // cleared what power-on drew.
        QVERIFY(idle.copy(rectOf(E::Im_GameOver)) != blank.copy(rectOf(E::Im_GameOver)));
    }

    void showingAnElementRepaintsOnlyItsRectangle()
    {
        PaintSpy spy;
        // Flushes paints still pending from init before the filter goes in, so only the repaint
        // caused by Show is counted.
        QCoreApplication::processEvents();
        window->installEventFilter(&spy);
        form->Show(E::Im_Moto1);
        QTRY_VERIFY(!spy.painted.isEmpty());
        // Exactly the element's rectangle, nothing wider.
        QCOMPARE(spy.painted, QRegion(rectOf(E::Im_Moto1)));
        spy.painted = QRegion();
        form->Show(E::Im_Moto1); // same value: nothing to repaint
        QCoreApplication::processEvents();
        QVERIFY(spy.painted.isEmpty());
        window->removeEventFilter(&spy);
    }

    // A tick that toggles segments on both sides of the road repaints a region of several
    // rectangles (overlapping elements, the case and the scenery cut at different places):
    // painting only that region over the old picture gives the picture a full paint gives.
    void repaintOfSeveralRectanglesMatchesAFullPaint()
    {
        // Three elements are shown first, so the toggles below hide some elements and show others.
        form->Show(E::Im_Cruscotto);
        form->Show(E::Im_Linea1sx);
        form->Show(E::Im_Avv11);
        const QSize size = window->size();
        QImage partial(size, QImage::Format_ARGB32_Premultiplied);
        // Each image starts green, so a pixel that one render leaves unpainted and the other
        // paints makes the two differ.
        partial.fill(Qt::green);
        {
            QPainter p(&partial);
            window->render(&p);
        }

        QRegion changed;
        for (E id : {E::Im_Linea1sx, E::Im_Linea1dx, E::Im_Moto1, E::Im_Avv13, E::Im_Fuel3}) {
            // Each toggle flips the element's current state, and its rectangle joins the changed
            // region.
            form->SetVisible(id, !form->Visible(id));
            changed += rectOf(id);
        }
        // More than three separate rectangles, so the region is not a single box.
        QVERIFY(changed.rectCount() > 3);
        {
            QPainter p(&partial);
            // QWidget::render draws the source region with its bounding top-left at targetOffset;
            // passing that same corner keeps every pixel at its own position in partial.
            window->render(&p, changed.boundingRect().topLeft(), changed);
        }
        QImage full(size, QImage::Format_ARGB32_Premultiplied);
        full.fill(Qt::green);
        {
            QPainter p(&full);
            window->render(&p);
        }
        // The partial render over the old picture must equal a full render of the new state, pixel
        // for pixel.
        QCOMPARE(partial, full);
    }

    void twoColourPicturesDrawBlackOnlyWhateverTheirCornerPixel()
    {
        FacePictures pics;
        for (E id : {E::Im_Fuel2, E::Im_Cruscotto, E::Im_Semaforo3, E::Im_Moto2}) {
            const QPixmap& pm = pics.of(id);
            QVERIFY2(!pm.isNull(), face::element(id).name.data());
            const QImage img = pm.toImage();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb c = img.pixel(x, y);
                    // Every pixel is either fully transparent or fully opaque pure black; no other
                    // colour and no partial alpha is allowed.
                    QVERIFY(qAlpha(c) == 0 || (qAlpha(c) == 255 && qRed(c) == 0 && qGreen(c) == 0 && qBlue(c) == 0));
                }
        }
        // The needle that is black all over draws as a solid 2 x 11 bar.
        const QImage needle = pics.of(E::Im_Fuel2).toImage();
        // Fuel2 is 2 by 11, and every one of its 22 pixels must be opaque.
        QCOMPARE(needle.size(), QSize(2, 11));
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 2; ++x)
                QCOMPARE(qAlpha(needle.pixel(x, y)), 255);
    }

    void leftDragFollowsThePointerExactly()
    {
        const QPoint start = window->pos();
        // A left press on the bare case starts a window drag.
        const QPoint pressAt(60, 60); // bare case
        send(QEvent::MouseButtonPress, pressAt, Qt::LeftButton, Qt::LeftButton);
        QPoint global = window->mapToGlobal(pressAt);
        // Several moves, without giving the window a chance to report its new place in
        // between, as a lagging window manager would.
        const QPoint steps[] = {{5, 3}, {7, -2}, {-4, 9}, {30, 12}};
        // Sum of the steps: 5 + 7 - 4 + 30 = 38 across and 3 - 2 + 9 + 12 = 22 down, so the window
        // must end at start plus (38, 22).
        QPoint total;
        for (QPoint d : steps) {
            global += d;
            total += d;
            // global and total grow independently of the window, while moveTo derives each local
            // point from wherever the window is at that moment.
            moveTo(global, Qt::LeftButton);
        }
        QCOMPARE(window->pos(), start + total);
        send(QEvent::MouseButtonRelease, window->mapFromGlobal(global), Qt::LeftButton, Qt::NoButton);
        // The release leaves the window where the last move put it.
        QCOMPARE(window->pos(), start + total);
    }

    void dragsThatMustNotMoveTheWindow_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        // The button is kept as an int and cast back to Qt::MouseButton in the test function.
        QTest::addColumn<int>("button");
        QTest::newRow("right drag on the case") << QPoint(60, 60) << int(Qt::RightButton);
        QTest::newRow("middle drag on the case") << QPoint(60, 60) << int(Qt::MiddleButton);
        QTest::newRow("left drag from ON/OFF") << centre(E::Im_OnOff) << int(Qt::LeftButton);
        QTest::newRow("left drag from SOUND") << centre(E::Im_Sound) << int(Qt::LeftButton);
        QTest::newRow("left drag from ACL") << centre(E::Im_ACL) << int(Qt::LeftButton);
        QTest::newRow("left drag from the blank glyph's spot") << QPoint(20, 170) << int(Qt::LeftButton);
    }
    void dragsThatMustNotMoveTheWindow()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(int, button);
        const auto b = static_cast<Qt::MouseButton>(button);
        const QPoint start = window->pos();
        send(QEvent::MouseButtonPress, pressAt, b, b);
        moveTo(window->mapToGlobal(pressAt) + QPoint(25, 15), b);
        QCOMPARE(window->pos(), start);
        // The release is at the local position of the same global point the move reached.
        send(QEvent::MouseButtonRelease, window->mapFromGlobal(window->mapToGlobal(pressAt) + QPoint(25, 15)), b,
             Qt::NoButton);
        QCOMPARE(window->pos(), start);
    }

    void dragStartingOnSegmentsStartOrHintAreasMoves_data()
    {
        QTest::addColumn<int>("element");
        QTest::newRow("LCD scenery") << int(E::Im_Principale2);
        QTest::newRow("START") << int(E::Im_Start);
        QTest::newRow("hint area ACC") << int(E::Sh_Su);
        QTest::newRow("shown segment") << int(E::Im_Moto3);
    }
    void dragStartingOnSegmentsStartOrHintAreasMoves()
    {
        QFETCH(int, element);
        const auto id = static_cast<E>(element);
        // Moto3 is shown so that the shown-segment row's centre hits a visible segment.
        form->Show(E::Im_Moto3);
        const QPoint start = window->pos();
        const QPoint at = centre(id);
        // Checks that the row's point hit-tests to the very element it names, so each row tests
        // what it says.
        QCOMPARE(form->Elements.hitTest(at.x(), at.y()), std::optional<E>(id));
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        moveTo(window->mapToGlobal(at) + QPoint(-11, 6), Qt::LeftButton);
        // The window moves with the pointer: start plus (-11, 6).
        QCOMPARE(window->pos(), start + QPoint(-11, 6));
        send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    void rightPressThenLeftDragDoesNotJump()
    {
        const QPoint start = window->pos();
        // The right click must leave no drag anchor behind: the left drag that follows, one pixel
        // to the right, moves the window exactly (1, 0).
        send(QEvent::MouseButtonPress, QPoint(300, 600), Qt::RightButton, Qt::RightButton);
        send(QEvent::MouseButtonRelease, QPoint(300, 600), Qt::RightButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton);
        moveTo(window->mapToGlobal(QPoint(41, 40)), Qt::LeftButton);
        QCOMPARE(window->pos(), start + QPoint(1, 0));
        send(QEvent::MouseButtonRelease, QPoint(40, 40), Qt::LeftButton, Qt::NoButton);
    }

    void splashComesUpAtTheFirstActivationOnly()
    {
        // A program of its own, as it starts: the splash known before the window is shown.
        qt::Program own(qt::Services{&timeline.queue(), &audio, &utc, &errors});
        // A second program, built here with a shorter Services list; its window starts unshown,
        // and Primo_Avvio stays set until the first activation.
        MainWindow& main = own.window();
        game::TForm1& f = own.form();
        SplashForm& splash = own.splash();
        QVERIFY(f.Primo_Avvio);
        main.show();
        main.activateWindow();
        QTRY_VERIFY(splash.isVisible());
        // The first activation shows the splash and clears Primo_Avvio.
        QVERIFY(!f.Primo_Avvio);
        splash.hide();
        QEvent activate(QEvent::WindowActivate);
        // A further activation after the splash was hidden does not bring it back.
        QApplication::sendEvent(&main, &activate);
        QVERIFY(!splash.isVisible());
    }

    void hintsOnButtonsAndPadAreasOnly_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("hint");
        QTest::newRow("ON/OFF") << centre(E::Im_OnOff) << "Click to turn game on/off";
        QTest::newRow("SOUND") << centre(E::Im_Sound) << "Click to turn sound on/off";
        QTest::newRow("ACL") << centre(E::Im_ACL) << "Click to reset the game";
        QTest::newRow("START") << centre(E::Im_Start) << "Press 'CTRL' key to start or for ingame functions";
        QTest::newRow("up") << centre(E::Sh_Su) << "Use up-arrow key to accelerate";
        QTest::newRow("left") << centre(E::Sh_Sx) << "Use left-arrow key to move left";
        QTest::newRow("right") << centre(E::Sh_Dx) << "Use right-arrow key to move right";
        QTest::newRow("down") << centre(E::Sh_Giu) << "Use down-arrow key to brake";
        // The case and LCD points expect the empty string, meaning no tooltip.
        QTest::newRow("case") << QPoint(30, 600) << QString();
        QTest::newRow("LCD") << QPoint(200, 200) << QString();
    }
    void hintsOnButtonsAndPadAreasOnly()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, hint);
        QToolTip::hideText();
        // A tooltip event at the local point and its global counterpart, sent straight to the
        // window.
        QHelpEvent help(QEvent::ToolTip, at, window->mapToGlobal(at));
        QApplication::sendEvent(window, &help);
        // An invisible tooltip counts as the empty string, so rows without a hint compare equal to
        // QString().
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), hint);
        // Hidden again so the next row starts with no tooltip up.
        QToolTip::hideText();
    }

    void cursorsFollowTheElementUnderThePointer()
    {
        QTest::mouseMove(window, centre(E::Im_OnOff));
        // ON/OFF gives the pointing hand; START and the left pad area give a bitmap cursor with a
        // real pixmap; the bare case gives the arrow.
        QCOMPARE(window->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(window, centre(E::Im_Start));
        QCOMPARE(window->cursor().shape(), Qt::BitmapCursor);
        QVERIFY(!window->cursor().pixmap().isNull());
        QTest::mouseMove(window, centre(E::Sh_Sx));
        QCOMPARE(window->cursor().shape(), Qt::BitmapCursor);
        QTest::mouseMove(window, QPoint(30, 600));
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    }

    void ctrlHidesStartAndAnyReleaseShowsIt()
    {
        QTest::keyPress(window, Qt::Key_Control);
        QVERIFY(!form->Visible(E::Im_Start));
        // An auto-repeat release is not a release.
        QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier, QString(), true);
        // The event's last argument marks it auto-repeated, so START stays hidden.
        QApplication::sendEvent(window, &repeatUp);
        QVERIFY(!form->Visible(E::Im_Start));
        // A real release of any key, here A, brings START back and sets Tasto_Libero.
        QTest::keyRelease(window, Qt::Key_A);
        QVERIFY(form->Visible(E::Im_Start));
        QVERIFY(form->Tasto_Libero);
    }

    void caseControlsHaveAccessibleNamesAndCanBePressed()
    {
        QStringList names;
        // Only direct children of the window are collected; the names are sorted so their order in
        // the window does not matter.
        for (auto* b : window->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
            names << b->accessibleName();
        names.sort();
        QCOMPARE(names, (QStringList{"ACC (up)", "ACL", "BRAKE (down)", "LEFT", "ON/OFF", "RIGHT", "SOUND", "START"}));
        // The stand-ins let the mouse through to the face.
        QCOMPARE(window->childAt(centre(E::Im_OnOff)), nullptr);
        // Clicking the ON/OFF button has the same effect as a mouse click on the face: game on,
        // GAME OVER shown.
        for (auto* b : window->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (b->accessibleName() == "ON/OFF")
                b->click();
        QVERIFY(form->Acceso);
        QVERIFY(form->Visible(E::Im_GameOver));
    }

    void virtualKeys()
    {
        // The four arrows map to consecutive values from 37 in left, up, right, down order,
        // Control maps to 17 and Space maps to 0.
        QCOMPARE(virtualKey(Qt::Key_Control), uint16_t(17));
        QCOMPARE(virtualKey(Qt::Key_Left), uint16_t(37));
        QCOMPARE(virtualKey(Qt::Key_Up), uint16_t(38));
        QCOMPARE(virtualKey(Qt::Key_Right), uint16_t(39));
        QCOMPARE(virtualKey(Qt::Key_Down), uint16_t(40));
        QCOMPARE(virtualKey(Qt::Key_Space), uint16_t(0));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
