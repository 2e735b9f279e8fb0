// Start-up: the game module's first flag, the application, the main form with its
// elements and creation handler, the splash and about windows (hidden), then the main
// window shown off screen at -480, 0, whose first activation brings up the splash.

#include "app/about_form.h"
#include "app/accessibility.h"
#include "app/audio_output.h"
#include "app/error_box.h"
#include "app/main_window.h"
#include "app/plain_x_images.h"
#ifdef DUNACLIVO_HAVE_PULSE
#include "app/pulse_output.h"
#endif
#include "app/qt_timer_driver.h"
#include "app/shell_open.h"
#include "app/splash_form.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/timers.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    // Every size is in pixels: the desktop's font setting (Xft.dpi, QT_FONT_DPI) must not
    // scale the windows, and a display scale is taken in whole steps only (a 1.5 setting
    // gives the designed pixels, 2 a crisp double face; QT_SCALE_FACTOR=2 asks for one).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    app::PlainXImages plainImages;
    QApplication application(argc, argv);
    plainImages.done();
    installAccessibility();
    QApplication::setApplicationName(QStringLiteral("Dunaclivo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("Dunaclivo"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/Icon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/pictures/Icon32.png"), QSize(32, 32));
    QApplication::setWindowIcon(icon);

    platform::SystemMonotonicClock monotonic;
    platform::SystemUtcClock utc;
    platform::TimerQueue timers(monotonic);
    MessageBoxErrorDisplay errors;
    timers.setErrorDisplay(&errors);
    QtTimerDriver driver(timers);
#ifdef DUNACLIVO_HAVE_PULSE
    app::PulseAudioOutput audio;
#else
    app::QtAudioOutput audio;
#endif

    MainWindow window;
    game::TForm1 Form1(game::Platform{timers, audio, utc, errors, &window});
    window.attach(Form1);
    Form1.entry([&] { Form1.FormCreate(); });

    DesktopShellOpener shell;
    SplashForm splashForm(shell, [&window] { window.placeForPlay(); });
    AboutForm aboutForm;
    // The splash and about windows belong to the main window (transient for it), so the
    // desktop lists the program once. Both are destroyed before it.
    for (QWidget* owned : {static_cast<QWidget*>(&splashForm), static_cast<QWidget*>(&aboutForm)})
        owned->setParent(&window, owned->windowFlags());
    splashForm.setAboutForm(&aboutForm);
    window.setSplash(&splashForm);
    window.setPopupMenu(splashForm.PM_Menu, splashForm.shortcutActions());

    window.start();
    return application.exec();
}
