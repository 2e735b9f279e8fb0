// The references for the start-up benchmark. Plain, it is a bare Qt widget window of the
// game's main window size, nothing else. With --carry it also carries what the game's
// start cannot do without, done the plain Qt way: the case's photograph read from its
// file and painted as the window's background, a caption drawn with the desktop's font
// in a second window once the first has drawn (as the splash's texts are), and (built as bare_window_carry) the
// sound libraries the game links, loaded with the program. Next to it the game's own cost
// shows apart from what any program showing the same things pays.
//   bare_window [--carry]

#include "face/catalogue.h"
#include "face/windows.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#ifdef CARRY_SOUND_LIBRARIES
#include <pulse/version.h>
#include <sndfile.h>
#endif

#include <cstring>
#include <functional>
#include <utility>

namespace {

class Window : public QWidget {
public:
    QImage background;
    std::function<void()> afterFirstPaint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!background.isNull()) {
            QPainter painter(this);
            painter.drawImage(0, 0, background);
        }
        if (afterFirstPaint)
            QMetaObject::invokeMethod(this, std::exchange(afterFirstPaint, nullptr), Qt::QueuedConnection);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    const bool carry = argc > 1 && std::strcmp(argv[1], "--carry") == 0;
#ifdef CARRY_SOUND_LIBRARIES
    // A call into each library, so that the linker keeps them.
    if (carry && (sf_version_string() == nullptr || pa_get_library_version() == nullptr))
        return 1;
#endif
    QApplication application(argc, argv);
    Window window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setFixedSize(face::kClientWidth, face::kClientHeight);
    QLabel caption;
    if (carry) {
        QImageReader reader(QStringLiteral(DUNACLIVO_CASE_PHOTOGRAPH), "jpg");
        reader.setAutoDetectImageFormat(false);
        window.background = reader.read();
        caption.setText(QString::fromUtf8(face::kApplicationTitle.data(), qsizetype(face::kApplicationTitle.size())));
        // Once the window has drawn, as the splash comes once the main window is up.
        window.afterFirstPaint = [&caption] { caption.show(); };
    }
    window.show();
    return application.exec();
}
