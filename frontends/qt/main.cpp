// Start-up: the game module's first flag, the application, the main form with its
// elements and creation handler, the splash and about windows (hidden), then the main
// window shown off screen at -480, 0, whose first activation brings up the splash.

#include "qt/accessibility.h"
#include "qt/plain_x_images.h"
#include "qt/program.h"
#include "qt/shell_open.h"
#include "qt/window_data.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Every size is in pixels: the desktop's font setting (Xft.dpi, QT_FONT_DPI) must not
    // scale the windows, and a display scale is taken in whole steps only (a 1.5 setting
    // gives the designed pixels, 2 a crisp double face; QT_SCALE_FACTOR=2 asks for one).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    // On Wayland the title bars are drawn by the program: its own plugin (in
    // wayland-decoration-client/ beside the program) shows only the buttons each window
    // has. It is built against Qt's private interface, so only the Qt it was built with
    // gets it; a decoration the user chose stays. The programs that open the documents
    // and links do not get the setting.
    if (qEnvironmentVariableIsEmpty("QT_WAYLAND_DECORATION") && qstrcmp(qVersion(), QT_VERSION_STR) == 0)
        qt::setOwnEnvironment("QT_WAYLAND_DECORATION", "dunaclivo");
    qt::PlainXImages plainImages;
    QApplication application(argc, argv);
    plainImages.done();
    qt::installAccessibility();
    QApplication::setApplicationName(qt::text(face::kApplicationTitle));
    QGuiApplication::setDesktopFileName(QStringLiteral("Dunaclivo"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/Icon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/pictures/Icon32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

    int status = 0;
    {
        qt::Program program;
        program.start();
        status = application.exec();
    }
    return qt::skipWaylandTeardown(status);
}
