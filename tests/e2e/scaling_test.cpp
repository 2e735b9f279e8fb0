// The face at a display scale of 2 (QT_SCALE_FACTOR=2) on a real X server: a screenshot
// of the scenery shows each pixel of its picture as a 2 x 2 block of the same colour,
// so the pixel art keeps its palette instead of being smoothed into blends; the case and
// its buttons show their pictures drawn at twice the size.
#include "qt/about_form.h"
#include "qt/face_pictures.h"
#include "qt/main_window.h"
#include "qt/program.h"
#include "qt/shell_open.h"
#include "qt/splash_form.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QScreen>
#include <QSet>
#include <QTest>

#include <memory>

using namespace qt;

using E = face::ElementId;

namespace {

struct Recorder : platform::ErrorDisplay {
    std::vector<std::string> shown;
    void showError(const std::string& text) override { shown.push_back(text); }
};

// Counts the paint events one widget gets. The backing store's flush that ends a paint
// hands the picture to the X server on the connection the screen grab then uses, so a
// grab after a paint is answered only once the server has drawn it.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == widget_ && e->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget* widget_;
};

QSet<QRgb> colours(const QImage& image)
{
    QSet<QRgb> set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            set.insert(image.pixel(x, y) | 0xff000000u);
    return set;
}

} // namespace

class ScalingTest : public QObject {
    Q_OBJECT

private slots:
    void sceneryKeepsItsPixelsAtTwice()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X11 platform (run through xvfb.sh)");
        QDir::setCurrent(QStringLiteral(DUNACLIVO_SOURCE_DIR "/assets"));
        platform::VirtualTimeline timeline;
        platform::SilentAudioOutput audio;
        platform::FixedUtcClock utc;
        Recorder errors;
        qt::Program program(qt::Services{&timeline.queue(), &audio, &utc, &errors, nullptr, false});
        MainWindow& window = program.window();
        window.move(0, 0);
        PaintCounter painted(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devicePixelRatio(), 2.0);
        QTRY_VERIFY(painted.paints > 0);

        FacePictures pictures;
        const QImage source = pictures.of(E::Im_Principale2).toImage().convertToFormat(QImage::Format_RGB32);
        const auto& r = face::element(E::Im_Principale2).rect;
        QCOMPARE(source.size(), QSize(r.width, r.height));
        const QPoint at = window.mapToGlobal(QPoint(r.left, r.top));
        const QImage shot = window.screen()
                                ->grabWindow(0, at.x(), at.y(), r.width, r.height)
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.size(), QSize(2 * r.width, 2 * r.height));

        const QSet<QRgb> want = colours(source), got = colours(shot);
        qInfo("scenery colours: %lld in the picture, %lld on screen at scale 2", qlonglong(want.size()),
              qlonglong(got.size()));
        QCOMPARE(got.size(), want.size());
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != source.pixel(x / 2, y / 2))
                    QFAIL(qPrintable(QStringLiteral("screen pixel %1,%2 is %3, the picture's %4,%5 is %6")
                                         .arg(x).arg(y).arg(shot.pixel(x, y), 0, 16)
                                         .arg(x / 2).arg(y / 2).arg(source.pixel(x / 2, y / 2), 0, 16)));

        // The case and its buttons come from their @2x pictures, device pixel for
        // device pixel: the lettering and the pad stay sharp.
        const struct {
            E id;
            QRect part;   // in the element's own pixels
        } sharp[] = {
            {E::Im_Principale, QRect(20, 520, 220, 200)},   // lettering, stripes, pad's lower arm
            {E::Im_OnOff, QRect(0, 0, 34, 38)},
            {E::Im_Start, QRect(0, 0, 79, 75)},
        };
        for (const auto& [id, part] : sharp) {
            const QPixmap& fine = pictures.fine(id);
            QVERIFY2(!fine.isNull(), face::element(id).name.data());
            const QImage want = fine.toImage()
                                    .copy(part.x() * 2, part.y() * 2, part.width() * 2, part.height() * 2)
                                    .convertToFormat(QImage::Format_RGB32);
            const auto& e = face::element(id).rect;
            const QPoint origin = window.mapToGlobal(QPoint(e.left + part.x(), e.top + part.y()));
            const QImage got = window.screen()
                                   ->grabWindow(0, origin.x(), origin.y(), part.width(), part.height())
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
            QCOMPARE(got.size(), want.size());
            int differ = 0;
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x)
                    differ += got.pixel(x, y) != want.pixel(x, y);
            QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1: %2 of %3 device pixels differ from the @2x picture")
                                                 .arg(QLatin1String(face::element(id).name.data()))
                                                 .arg(differ)
                                                 .arg(got.width() * got.height())));
        }
        QVERIFY(errors.shown.empty());
    }

    // The splash's miniature and the about window's photograph show their @2x pictures
    // device pixel for device pixel.
    void windowPicturesAtTwice()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X11 platform (run through xvfb.sh)");
        struct NoShell : ShellOpener {
            void open(const QString&) override {}
        } shell;
        SplashForm splash(shell, [] {});
        AboutForm about;
        const struct {
            QWidget* window;
            QLabel* picture;
            const char* file;
        } cases[] = {
            {&splash, splash.Im_Piccina, ":/pictures/Im_Piccina@2x.jpg"},
            {&about, about.Im_Foto, ":/pictures/Im_Foto@2x.jpg"},
        };
        for (const auto& [window, picture, file] : cases) {
            PaintCounter painted(picture);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->devicePixelRatio(), 2.0);
            QTRY_VERIFY(painted.paints > 0);
            const QImage want = QImage(QLatin1String(file)).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(want.size(), picture->size() * 2);
            const QPoint origin = picture->mapToGlobal(QPoint(0, 0));
            // The about window's bevel is drawn over the photograph's edge: leave a pixel.
            const QRect inner(1, 1, picture->width() - 2, picture->height() - 2);
            const QImage got = window->screen()
                                   ->grabWindow(0, origin.x() + inner.x(), origin.y() + inner.y(), inner.width(),
                                                inner.height())
                                   .toImage()
                                   .convertToFormat(QImage::Format_RGB32);
            const QImage wantInner = want.copy(inner.x() * 2, inner.y() * 2, inner.width() * 2, inner.height() * 2);
            QCOMPARE(got.size(), wantInner.size());
            int differ = 0;
            for (int y = 0; y < got.height(); ++y)
                for (int x = 0; x < got.width(); ++x)
                    differ += got.pixel(x, y) != wantInner.pixel(x, y);
            QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1: %2 of %3 device pixels differ")
                                                 .arg(QLatin1String(file))
                                                 .arg(differ)
                                                 .arg(got.width() * got.height())));
            window->hide();
        }
    }
};

int main(int argc, char* argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScalingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "scaling_test.moc"
