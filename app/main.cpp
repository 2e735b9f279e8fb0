// Start-up: the game module's first flag, the application, the main form with its
// elements and creation handler, the splash and about windows (hidden), then the main
// window shown off screen at -480, 0, whose first activation brings up the splash.

#include "app/about_form.h"
#include "app/audio_output.h"
#include "app/error_box.h"
#include "app/main_window.h"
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
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dunaclivo"));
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
    app::QtAudioOutput audio;

    MainWindow window;
    game::TForm1 Form1(game::Platform{timers, audio, utc, errors, &window});
    window.attach(Form1);
    Form1.entry([&] { Form1.FormCreate(); });

    DesktopShellOpener shell;
    SplashForm splashForm(shell, [&window] { window.placeForPlay(); });
    AboutForm aboutForm;
    splashForm.setAboutForm(&aboutForm);
    window.setSplash(&splashForm);
    window.setPopupMenu(splashForm.PM_Menu, splashForm.shortcutActions());

    window.move(-480, 0);
    window.show();
    window.activateWindow();
    return application.exec();
}
