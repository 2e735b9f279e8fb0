#pragma once
// Test support for the game machine on the virtual clock:
//  - RecordingAudioOutput: voices that log load / play / stop / close with the clip's
//    source path and the virtual time;
//  - RecordingErrors: the error display as a list of texts;
//  - FakeWindow: the main window's outer position, emulating a real window whose
//    client area moves with it;
//  - SoundFolder: a temporary working directory holding SOUND/ with tiny valid WAV
//    files (some left out or corrupted on request), entered for the test's life;
//  - GameFixture: all of the above, a Platform and a TForm1 on which FormCreate has
//    run through form.entry(...).

#include "controls/face_mouse.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gametest {

// ---- sound -----------------------------------------------------------------------

struct SoundEvent {
    enum class Kind { Load, Play, Stop, Close };
    int voice;            // creation order: 0 is MediaPlayer1, 1 MediaPlayerTempo
    Kind kind;
    std::string source;   // the clip the voice held (for load: the new one)
    int64_t at;           // virtual time in ms
    bool rewind = false;  // for play
};

class RecordingAudioOutput final : public platform::AudioOutput {
public:
    explicit RecordingAudioOutput(const platform::MonotonicClock& clock) : clock_(clock) {}
    std::unique_ptr<platform::AudioVoice> createVoice() override;

    std::vector<SoundEvent> events;
    // "MP1 load ./SOUND/INIZIO.WAV @0" for every event since the last take; closes are
    // left out unless asked for.
    std::vector<std::string> take(bool withCloses = false);

private:
    friend class RecordingVoice;
    const platform::MonotonicClock& clock_;
    int voices_ = 0;
    size_t taken_ = 0;
};

class RecordingErrors final : public platform::ErrorDisplay {
public:
    void showError(const std::string& text) override { shown.push_back(text); }
    void windowShown() override { ++windowsShown; }
    std::vector<std::string> shown;
    int windowsShown = 0;
};

// ---- window ----------------------------------------------------------------------

// The main window's outer corner in screen pixels; the client area starts a frame's
// width to the right and a title bar's height below it, and moves with the window.
class FakeWindow final : public game::WindowHost {
public:
    static constexpr int kFrameX = 3;
    static constexpr int kFrameY = 26;

    int Left() const override { return left; }
    int Top() const override { return top; }
    void setLeft(int l) override
    {
        left = l;
        moves.push_back("Left=" + std::to_string(l));
    }
    void setTop(int t) override
    {
        top = t;
        moves.push_back("Top=" + std::to_string(t));
    }
    void showSplash() override { ++splashShown; }

    // Where a screen point lies in the client area right now.
    int clientX(int screenX) const { return screenX - left - kFrameX; }
    int clientY(int screenY) const { return screenY - top - kFrameY; }
    int screenX(int clientX) const { return clientX + left + kFrameX; }
    int screenY(int clientY) const { return clientY + top + kFrameY; }

    int left = 100;
    int top = 50;
    int splashShown = 0;
    std::vector<std::string> moves;
};

// ---- sound folder ----------------------------------------------------------------

// The eight sound files by base name.
extern const char* const kSoundNames[8];

struct SoundSetup {
    std::set<std::string> missing;     // base names not written, e.g. "INIZIO"
    std::set<std::string> corrupted;   // written as bytes no decoder accepts
};

// A temporary folder with SOUND/ inside, made the current directory until destroyed.
class SoundFolder {
public:
    explicit SoundFolder(const SoundSetup& setup = {});
    ~SoundFolder();
    SoundFolder(const SoundFolder&) = delete;
    SoundFolder& operator=(const SoundFolder&) = delete;

    void remove(const std::string& name);
    void corrupt(const std::string& name);
    void restore(const std::string& name);   // a valid file again
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path file(const std::string& name) const;
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

// ---- the game --------------------------------------------------------------------

class GameFixture {
public:
    explicit GameFixture(const SoundSetup& setup = {});
    ~GameFixture();

    game::TForm1& form() { return *form_; }

    // Input through the form's entry, as the window delivers it.
    void keyDown(uint16_t key);
    void keyUp(uint16_t key);
    void tap(uint16_t key);   // press and release
    // Switches on, starts a new game with CTRL and runs the level start up to the
    // moment riding begins (kRideStart).
    void startRide();
    void call(void (game::TForm1::*procedure)());

    // Mouse in client pixels of the main window.
    void press(int x, int y, game::MouseButton button = game::MouseButton::Left, bool doubleClick = false);
    void release(int x, int y, game::MouseButton button = game::MouseButton::Left);
    void clickAt(int x, int y);        // left press and release at one spot
    void doubleClickAt(int x, int y);  // press, release, second press (double), release

    // ---- readings ----
    // Names of the LCD segments showing (every transparent two-colour element:
    // Im_Completa and Im_Suoni included, buttons and glyph holders not).
    std::set<std::string> lcdLit() const;
    // Every element's visible flag, for before/after comparisons.
    std::vector<bool> visibility() const;
    // The number row as it reads: four characters (' ' for blank, digits, L, '-', C, N;
    // '?' for anything else) and "|00" when Im_Num00 shows, "|" when it does not.
    std::string row() const;
    // Names of the enabled timers, in creation order.
    std::vector<std::string> enabledTimers();
    std::vector<platform::CountdownTimer*> timers();

    SoundFolder folder;
    platform::VirtualTimeline tl;
    platform::FixedUtcClock utc;
    RecordingAudioOutput audio;
    RecordingErrors errors;
    FakeWindow window;
    game::Platform platform;

private:
    std::unique_ptr<game::TForm1> form_;

public:
    controls::FaceMouse mouse;
};

// Centres of the case buttons in client pixels, and a spot on the bare case.
struct Spot {
    int x, y;
};
inline constexpr Spot kOnOff{195 + 17, 475 + 19};
inline constexpr Spot kSound{240 + 17, 475 + 19};
inline constexpr Spot kAcl{288 + 17, 475 + 19};
inline constexpr Spot kBareCase{212, 600};

std::string elementName(face::ElementId id);

// A new game started at 0 ms rides from here, when the last start light goes out.
inline constexpr int64_t kRideStart = 7607;

// The three bike pictures as they show, lane 1 to 3: "M" shown, "." hidden.
std::string bikes(const game::TForm1& f);

} // namespace gametest
