#include "qt/program.h"

#include "qt/about_form.h"
#include "qt/error_box.h"
#include "qt/main_window.h"
#include "qt/pulse_output.h"
#include "qt/qt_timer_driver.h"
#include "qt/shell_open.h"
#include "qt/splash_form.h"

namespace qt {

struct Program::Owned {
    platform::SystemMonotonicClock monotonic;
    platform::SystemUtcClock utc;
    std::unique_ptr<platform::TimerQueue> timers;
    std::unique_ptr<QtTimerDriver> driver;
    std::unique_ptr<PulseAudioOutput> audio;
    std::unique_ptr<MessageBoxErrorDisplay> errors;
    std::unique_ptr<DesktopShellOpener> shell;
};

Program::Program(const Services& services) : owned_(std::make_unique<Owned>())
{
    Owned& o = *owned_;
    errors_ = services.errors;
    if (!errors_) {
        o.errors = std::make_unique<MessageBoxErrorDisplay>();
        errors_ = o.errors.get();
    }
    timers_ = services.timers;
    if (!timers_) {
        o.timers = std::make_unique<platform::TimerQueue>(o.monotonic);
        o.driver = std::make_unique<QtTimerDriver>(*o.timers);
        timers_ = o.timers.get();
    }
    timers_->setErrorDisplay(errors_);
    audio_ = services.audio;
    if (!audio_) {
        o.audio = std::make_unique<PulseAudioOutput>();
        audio_ = o.audio.get();
    }
    utc_ = services.utc ? services.utc : &o.utc;
    shell_ = services.shell;
    if (!shell_) {
        o.shell = std::make_unique<DesktopShellOpener>();
        shell_ = o.shell.get();
    }

    // The main form first, with its elements and creation handler (which opens the sound
    // channels), then the splash and about windows, hidden.
    window_ = std::make_unique<MainWindow>();
    form_ = std::make_unique<game::TForm1>(game::Platform{*timers_, *audio_, *utc_, *errors_, window_.get()});
    window_->attach(*form_);
    form_->entry([this] { form_->FormCreate(); });

    splash_ = std::make_unique<SplashForm>(*shell_, [this] { window_->placeForPlay(); });
    about_ = std::make_unique<AboutForm>();
    // The splash and about windows belong to the main window (transient for it), so the
    // desktop lists the program once.
    for (QWidget* owned : {static_cast<QWidget*>(splash_.get()), static_cast<QWidget*>(about_.get())})
        owned->setParent(window_.get(), owned->windowFlags());
    splash_->setAboutForm(about_.get());
    if (services.splashAtFirstActivation)
        window_->setSplash(splash_.get());
    window_->setPopupMenu(splash_->PM_Menu, splash_->shortcutActions());
}

Program::~Program()
{
    // The owned windows go before the main window that parents them; the form before the
    // window it draws on; the driver before its queue (the member order does the rest).
    about_.reset();
    splash_.reset();
    form_.reset();
    window_.reset();
}

void Program::start()
{
    window_->start();
}

} // namespace qt
