#include "qt/program.h"

#include "qt/about_form.h"
#include "qt/error_box.h"
#include "qt/main_window.h"
#include "qt/pulse_output.h"
#include "qt/qt_timer_driver.h"
#include "qt/shell_open.h"
#include "qt/splash_form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qt {

struct OutputMadeLater::Voice final : platform::AudioVoice {
    explicit Voice(OutputMadeLater& owner) : owner(owner) {}
    ~Voice() override { std::erase(owner.voices_, this); }
    void load(std::shared_ptr<const platform::PcmClip> clip) override
    {
        if (real)
            real->load(std::move(clip));
        else
            pending = std::move(clip);
    }
    void play(bool rewindAtEnd) override
    {
        owner.make();
        real->play(rewindAtEnd);
    }
    // Before the output exists nothing plays, and the position is the clip's start.
    void stop() override
    {
        if (real)
            real->stop();
    }
    void close() override
    {
        if (real)
            real->close();
        pending.reset();
    }

    OutputMadeLater& owner;
    std::unique_ptr<platform::AudioVoice> real;
    std::shared_ptr<const platform::PcmClip> pending;
};

OutputMadeLater::OutputMadeLater(Make make) : make_(std::move(make)) {}

// The voices belong to the sound channels, which go first.
OutputMadeLater::~OutputMadeLater() = default;

std::unique_ptr<platform::AudioVoice> OutputMadeLater::createVoice()
{
    auto voice = std::make_unique<Voice>(*this);
    if (real_)
        voice->real = real_->createVoice();
    voices_.push_back(voice.get());
    return voice;
}

void OutputMadeLater::make()
{
    if (real_)
        return;
    real_ = make_();
    for (Voice* v : voices_) {
        v->real = real_->createVoice();
        if (v->pending)
            v->real->load(std::move(v->pending));
    }
}

// Calls `then` once, from the event loop, after the first of the watched windows has
// painted (on Wayland the main window waits unshown, so the splash paints first).
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(std::initializer_list<QWidget*> windows, std::function<void()> then)
        : windows_(windows), then_(std::move(then))
    {
        for (QWidget* w : windows_)
            w->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && then_) {
            // After this paint has reached the screen: the backing store is flushed
            // before the event loop takes the next event. The windows' later events
            // no longer pass through here.
            QTimer::singleShot(0, this, [this] {
                for (QWidget* w : windows_)
                    w->removeEventFilter(this);
                if (auto then = std::exchange(then_, nullptr))
                    then();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QWidget*> windows_;
    std::function<void()> then_;
};

struct Program::Owned {
    platform::SystemMonotonicClock monotonic;
    platform::SystemUtcClock utc;
    std::unique_ptr<platform::TimerQueue> timers;
    std::unique_ptr<QtTimerDriver> driver;
    std::unique_ptr<OutputMadeLater> audio;
    std::unique_ptr<AfterFirstPaint> afterFirstPaint;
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
        OutputMadeLater::Make make = services.makeAudio;
        if (!make)
            make = [] { return std::make_unique<PulseAudioOutput>(); };
        o.audio = std::make_unique<OutputMadeLater>(std::move(make));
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
    window_->attach(*form_, *timers_);
    form_->entry([this] { form_->FormCreate(); });

    splash_ = std::make_unique<SplashForm>(*shell_, [this] { window_->placeForPlay(); });
    // The splash and about windows belong to the main window (transient for it), so the
    // desktop lists the program once.
    splash_->setParent(window_.get(), splash_->windowFlags());
    if (services.splashAtFirstActivation)
        window_->setSplash(splash_.get());
    // The about window is made when the menu first asks for it.
    window_->makePopupMenu(*shell_, [this] { return &about(); });
    // The sound output is made once the program has drawn its first frame. Connecting to
    // the sound server starts the client's thread and, where no server answers, a search
    // for one over the session bus: none of it is needed for the first frame, and all of
    // it is done long before a game can start (PLAY, ON/OFF, then CTRL).
    if (o.audio) {
        o.afterFirstPaint = std::make_unique<AfterFirstPaint>(
            std::initializer_list<QWidget*>{window_.get(), splash_.get()}, [&o] { o.audio->make(); });
    }
}

AboutForm& Program::about()
{
    if (!about_) {
        about_ = std::make_unique<AboutForm>();
        about_->setParent(window_.get(), about_->windowFlags());
    }
    return *about_;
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

OutputMadeLater* Program::laterAudio() { return owned_->audio.get(); }

void Program::start()
{
    window_->start();
}

int skipWaylandTeardown(int status)
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return status;
    std::fflush(nullptr);
    _exit(status);
}

} // namespace qt
