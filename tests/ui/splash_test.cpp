// The splash window: its look, PLAY, the two links and where it comes up.
#include "qt/shell_open.h"
#include "qt/splash_form.h"
#include "face/windows.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace qt;

namespace {

// Takes the expected offset from face::centredPosition rather than computing it here. The result
// is relative to the display's top-left corner, which comesUpCentred adds back on.
QPoint centred(QSize display, QSize outer)
{
    const face::Point p = face::centredPosition(display.width(), display.height(), outer.width(), outer.height());
    return {p.x, p.y};
}

// Records each target instead of opening it, so links can check which targets were asked for and
// how many times.
class FakeShell : public ShellOpener {
public:
    void open(const QString& target) override { targets << target; }
    QStringList targets;
};

} // namespace

class SplashTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init before every test function, so each test gets a fresh splash and zeroed
    // counters. The callback counts PLAY placements and snapshots the splash's visibility at that
    // moment; splash is assigned before any click can fire it.
    void init()
    {
        shell = std::make_unique<FakeShell>();
        placements = 0;
        visibleWhenPlaced = false;
        splash = std::make_unique<SplashForm>(*shell, [this] {
            ++placements;
            visibleWhenPlaced = splash->isVisible();
        });
    }
    // Destroys the splash before the FakeShell it was built with, so the opener outlives the
    // window that was handed it.
    void cleanup()
    {
        splash.reset();
        shell.reset();
    }

    // Minimum, maximum and current size are all 161x322, so the window cannot be resized.
    // CustomizeWindowHint with only WindowTitleHint set gives a title bar with none of the close,
    // minimise, maximise or system-menu buttons.
    void window()
    {
        QCOMPARE(splash->windowTitle(), QStringLiteral("About Dunax..."));
        QCOMPARE(splash->size(), QSize(161, 322));
        QCOMPARE(splash->minimumSize(), QSize(161, 322));
        QCOMPARE(splash->maximumSize(), QSize(161, 322));
        QVERIFY(splash->isWindow());
        const Qt::WindowFlags flags = splash->windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        QCOMPARE(splash->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(splash->autoFillBackground());
        QVERIFY(!splash->isVisible());   // created hidden
    }

    // One row per label. Every label is 161 wide and 13 high, so the rows differ only in top,
    // weight, colour and underline. The two underlined blue rows are the clickable links.
    void labels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("underline");
        QTest::newRow("title") << "La_Title" << "Dunaclivo" << 16 << true << QColor(Qt::white) << false;
        QTest::newRow("version") << "La_Version" << "Version 2.00" << 32 << true << QColor(Qt::white) << false;
        QTest::newRow("released") << "La_Released" << "Released by _Quarzolo_" << 200 << false
                                  << QColor(Qt::white) << false;
        QTest::newRow("date") << "La_Date" << "on February 18th, 2000" << 216 << false << QColor(Qt::white)
                              << false;
        QTest::newRow("email") << "La_Email" << "quarzolo@example.org" << 232 << false
                               << QColor(0, 0, 255) << true;
        QTest::newRow("http") << "La_Http" << "http://quarzolo.example.org/" << 252 << false << QColor(0, 0, 255)
                              << true;
    }
    // Checks the pixel size twice: once on the requested font and once through QFontInfo, which
    // tests the font actually resolved. The expected cursor is derived from underline, so only the
    // link rows expect the pointing hand.
    void labels()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, top);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);
        QFETCH(bool, underline);

        auto* label = splash->findChild<QLabel*>(name);
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), splash.get());
        QCOMPARE(label->text(), text);
        QCOMPARE(label->geometry(), QRect(0, top, 161, 13));
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(label->font().bold(), bold);
        QCOMPARE(label->font().underline(), underline);
        QCOMPARE(label->font().pixelSize(), 11);   // 8 pt at 96 dpi, not scaled
        QCOMPARE(QFontInfo(label->font()).pixelSize(), 11);
        QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), colour);
        QCOMPARE(label->palette().color(QPalette::Inactive, QPalette::WindowText), colour);
        // The whole text fits the fixed width: nothing is cut off.
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(text) <= 161, qPrintable(text));
        QCOMPARE(label->cursor().shape(), underline ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    // The result depends on whether the picture resource is built in. If it is, the pixmap must
    // match the 86x136 label. If it is not, the label simply shows no picture.
    void miniature()
    {
        QCOMPARE(splash->Im_Piccina->geometry(), QRect(37, 56, 86, 136));
        const QPixmap shown = splash->Im_Piccina->pixmap();
        if (QFile::exists(QStringLiteral(":/pictures/Im_Piccina.jpg"))) {
            QVERIFY(!shown.isNull());
            QCOMPARE(shown.size(), QSize(86, 136));
        } else {
            QVERIFY(shown.isNull());
        }
    }

    // The text colour is compared with the application palette's Midlight rather than a fixed
    // colour, so it follows the platform palette. With TabFocus cleared, keyboard focus never
    // lands on the button.
    void playButton()
    {
        QPushButton* play = splash->Puls_Play;
        QCOMPARE(play->objectName(), QStringLiteral("Puls_Play"));
        QCOMPARE(play->text(), QStringLiteral("- PLAY -"));
        QCOMPARE(play->geometry(), QRect(48, 280, 65, 25));
        QVERIFY(play->font().bold());
        QCOMPARE(play->font().pixelSize(), 11);
        QCOMPARE(play->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(play->palette().color(QPalette::Active, QPalette::ButtonText),
                 QGuiApplication::palette().color(QPalette::Midlight));
        QVERIFY(!(play->focusPolicy() & Qt::TabFocus));
    }

    // The window must be active before keys are routed to it. After Tab, PLAY still lacks focus,
    // yet Space makes exactly one placement.
    void tabSkipsPlay()
    {
        splash->show();
        splash->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(splash.get()));
        QTest::keyClick(splash.get(), Qt::Key_Tab);
        QVERIFY(!splash->Puls_Play->hasFocus());
        // Space still presses PLAY: it is the window's default button.
        QTest::keyClick(splash.get(), Qt::Key_Space);
        QCOMPARE(placements, 1);
    }

    // visibleWhenPlaced is set inside the callback, so true there and hidden afterwards proves the
    // placement ran before the hide.
    void playPlacesTheMainWindowAndHides()
    {
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash.get()));
        QTest::mouseClick(splash->Puls_Play, Qt::LeftButton);
        QCOMPARE(placements, 1);
        QVERIFY(visibleWhenPlaced);   // placed first, hidden after
        QVERIFY(!splash->isVisible());
        QVERIFY(splash->isHidden());
    }

    void links_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::newRow("email") << "La_Email" << QStringLiteral("mailto:quarzolo@example.org");
        QTest::newRow("http") << "La_Http" << QStringLiteral("http://quarzolo.example.org/");
    }
    // Each click must add exactly one target. The email label's target gains a mailto: prefix,
    // while the web label passes its text unchanged.
    void links()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash.get()));
        auto* link = splash->findChild<LinkLabel*>(name);
        QVERIFY(link);

        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(shell->targets, QStringList{target});
        // The shell open leaves the splash as it was.
        QVERIFY(splash->isVisible());
        QCOMPARE(placements, 0);

        // A right click is no click; nor is a press that leaves the label before release.
        QTest::mouseClick(link, Qt::RightButton);
        // The release at y 40 is below the 13-pixel-high label, so the press ends outside it and
        // adds no target.
        QTest::mousePress(link, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(5, 40));
        QCOMPARE(shell->targets, QStringList{target});
    }

    // QTRY_COMPARE keeps polling because the platform may settle the frame after exposure. The
    // expected point is recomputed from the current frame size on every try.
    void comesUpCentred()
    {
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash.get()));
        const QRect display = QGuiApplication::primaryScreen()->geometry();
        // The centring follows the frame the platform settles on.
        QTRY_COMPARE(splash->frameGeometry().topLeft(),
                     display.topLeft() + centred(display.size(), splash->frameGeometry().size()));
        // The widget's frame size must agree with its native window's, so the centring used the
        // real frame.
        QCOMPARE(splash->frameGeometry().size(), splash->windowHandle()->frameGeometry().size());
        QCOMPARE(splash->size(), QSize(161, 322));
    }

private:
    std::unique_ptr<FakeShell> shell;
    std::unique_ptr<SplashForm> splash;
    // How many times the PLAY callback ran since init.
    int placements = 0;
    // The splash's visibility at the most recent callback.
    bool visibleWhenPlaced = false;
};

QTEST_MAIN(SplashTest)
#include "splash_test.moc"
