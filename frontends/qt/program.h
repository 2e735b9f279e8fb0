#pragma once
// The one place that assembles the desktop program: clocks, the timer queue and its
// driver, the sound output, the error display, the three windows and the game machine,
// wired as the program runs them. main(), the benchmarks and the Qt tests all build the
// program through it; a test or benchmark passes in the services it wants to see or
// control (a virtual timeline, a silent output, a recorder of errors, a fake shell).

#include "game/form1.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <functional>
#include <memory>
#include <vector>

namespace qt {

class AboutForm;
class MainWindow;
class ShellOpener;
class SplashForm;

// A sound output made only when make() is called, or at the first play before that. Its
// voices can be created, loaded, stopped and closed before: a voice keeps the clip it was
// given and hands it over when it gets its real voice, positioned at the clip's start.
class OutputMadeLater final : public platform::AudioOutput {
public:
    using Make = std::function<std::unique_ptr<platform::AudioOutput>()>;
    explicit OutputMadeLater(Make make);
    ~OutputMadeLater() override;
    OutputMadeLater(const OutputMadeLater&) = delete;
    OutputMadeLater& operator=(const OutputMadeLater&) = delete;

    std::unique_ptr<platform::AudioVoice> createVoice() override;
    // Makes the real output and gives every voice its real voice; once only.
    void make();
    // The real output; none until made.
    platform::AudioOutput* real() const { return real_.get(); }

private:
    struct Voice;
    Make make_;
    std::unique_ptr<platform::AudioOutput> real_;
    std::vector<Voice*> voices_;
};

struct Services {
    // The countdowns' queue; none: the system's monotonic clock, woken by a Qt timer.
    platform::TimerQueue* timers = nullptr;
    // None: the output makeAudio makes, once the program has drawn its first frame (or
    // at the first play before then).
    platform::AudioOutput* audio = nullptr;
    // None: the system clock.
    const platform::UtcClock* utc = nullptr;
    // None: modeless message boxes.
    platform::ErrorDisplay* errors = nullptr;
    // None: the desktop's opener.
    ShellOpener* shell = nullptr;
    // Without it the main window's first activation shows nothing (tests of the main
    // window alone); the splash and about windows are made either way.
    bool splashAtFirstActivation = true;
    // Makes the output where none is passed in; none: the desktop's sound server
    // (PulseAudio protocol).
    OutputMadeLater::Make makeAudio = nullptr;
};

// Called once the event loop has returned and the program's own objects are gone. On
// Wayland it ends the process with the status at once, skipping the application's
// destruction: Qt 6.4's Wayland client can hang for good there (its main event thread
// may stop with a read still prepared, and its frame-callback thread then waits on that
// read for ever). Elsewhere it returns the status.
int skipWaylandTeardown(int status);

class Program {
public:
    explicit Program(const Services& services = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the program as it starts: the main window off screen, whose first activation
    // brings up the splash (on Wayland the splash alone, the main window unshown until PLAY).
    void start();

    MainWindow& window() { return *window_; }
    game::TForm1& form() { return *form_; }
    SplashForm& splash() { return *splash_; }
    // Made when it is first asked for (the menu's About or F1): nothing shows it before.
    AboutForm& about();
    platform::TimerQueue& timers() { return *timers_; }
    platform::ErrorDisplay& errors() { return *errors_; }
    // The output made after the first frame; none when the services passed one in.
    OutputMadeLater* laterAudio();

private:
    struct Owned;
    std::unique_ptr<Owned> owned_;   // the services nobody passed in
    platform::TimerQueue* timers_;
    platform::AudioOutput* audio_;
    const platform::UtcClock* utc_;
    platform::ErrorDisplay* errors_;
    ShellOpener* shell_;
    // Destroyed in reverse: the form before its window, the owned windows before it.
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<game::TForm1> form_;
    std::unique_ptr<SplashForm> splash_;
    std::unique_ptr<AboutForm> about_;
};

} // namespace qt
