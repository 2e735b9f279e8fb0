/*
 * Provides the doubles and the fixture that host the game form on a virtual timeline. Each
 * RecordingVoice made by RecordingAudioOutput appends its load, play, stop and close calls to the
 * output's shared event list, stamped with the timeline clock, and take() renders the unread tail
 * as text. SoundFolder builds a fresh temporary directory holding SOUND/ WAV files, enters it as
 * the current directory, and returns to the old one on destruction. GameFixture builds the folder
 * first, then wires the audio, errors and window doubles into a Platform and runs FormCreate
 * through the form's entry. Key input and called procedures go through entry, mouse input goes
 * through FaceMouse, and the readings inspect the form.
 */
#include "support/game_fixture.h"

#include "support/wav_fixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>

namespace gametest {

using face::ElementId;

// ---- sound -----------------------------------------------------------------------

class RecordingVoice final : public platform::AudioVoice {
public:
    // index is the voice's creation order, which take() turns into the MP1 or TEMPO label.
    RecordingVoice(RecordingAudioOutput& out, int index) : out_(out), index_(index) {}

    void load(std::shared_ptr<const platform::PcmClip> clip) override
    {
        // The clip is stored before logging so that the Load event names the new clip's source.
        clip_ = std::move(clip);
        log(SoundEvent::Kind::Load);
    }
    void play(bool rewindAtEnd) override { log(SoundEvent::Kind::Play, rewindAtEnd); }
    void stop() override { log(SoundEvent::Kind::Stop); }
    void close() override
    {
        // Logged before the clip is released so that the Close event still names the clip it held.
        log(SoundEvent::Kind::Close);
        clip_.reset();
    }

private:
    void log(SoundEvent::Kind kind, bool rewind = false)
    {
        // Writes straight into the output's public list, stamped from its private clock through
        // the friend declaration; with no clip loaded the source is empty.
        out_.events.push_back({index_, kind, clip_ ? clip_->source : std::string(), out_.clock_.nowMs(), rewind});
    }

    RecordingAudioOutput& out_;
    int index_;
    std::shared_ptr<const platform::PcmClip> clip_;
};

std::unique_ptr<platform::AudioVoice> RecordingAudioOutput::createVoice()
{
    // voices_++ hands out 0 to the first voice and 1 to the second.
    return std::make_unique<RecordingVoice>(*this, voices_++);
}

// taken_ also moves past closes that are skipped, so a later take(true) never returns them: with
// events load, close, play, take() gives two strings and leaves taken_ at 3.
std::vector<std::string> RecordingAudioOutput::take(bool withCloses)
{
    // Indexed by the enum's value, so this order must match Load, Play, Stop, Close.
    static const char* const kinds[] = {"load", "play", "stop", "close"};
    std::vector<std::string> out;
    for (; taken_ < events.size(); ++taken_) {
        const SoundEvent& e = events[taken_];
        if (e.kind == SoundEvent::Kind::Close && !withCloses)
            continue;
        // Any voice created after the second is labelled "VOICE? ".
        out.push_back(std::string(e.voice == 0 ? "MP1 " : e.voice == 1 ? "TEMPO " : "VOICE? ") +
                      kinds[static_cast<int>(e.kind)] + " " + e.source + " @" + std::to_string(e.at));
    }
    return out;
}

// ---- sound folder ----------------------------------------------------------------

const char* const kSoundNames[8] = {"INIZIO",  "SEMAFORO", "TEMPO",   "ERRORE",
                                    "SERVIZ1", "SERVIZ2",  "LIVELLO", "GAMEOVER"};

namespace {

// A tiny valid sound: 8 kHz mono 16-bit PCM, a few samples.
testsupport::WavContent tinyWav()
{
    testsupport::WavContent wav;
    wav.sampleRate = 8000;
    wav.samples = {0, 1200, 2400, 1200, 0, -1200, -2400, -1200};
    return wav;
}

} // namespace

SoundFolder::SoundFolder(const SoundSetup& setup)
{
    // Shared by all folders, so two names differ even when random_device repeats a value.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name already exists, so another name is tried, up to
    // 100 times.
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        auto candidate = base / ("dunaclivo-game-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        if (std::filesystem::create_directory(candidate))
            root_ = candidate;
    }
    if (root_.empty())
        throw std::runtime_error("cannot create a temporary folder");
    std::filesystem::create_directory(root_ / "SOUND");
    // A name in both sets ends up missing, because missing is tested first.
    for (const char* name : kSoundNames) {
        if (setup.missing.count(name))
            continue;
        if (setup.corrupted.count(name))
            corrupt(name);
        else
            restore(name);
    }
    // The directory is entered only after every file is written.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
}

SoundFolder::~SoundFolder()
{
    // The error_code overloads keep the destructor from throwing; the old directory is re-entered
    // before the folder is removed.
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(root_, ec);
}

// For "INIZIO" this gives root/SOUND/INIZIO.WAV.
std::filesystem::path SoundFolder::file(const std::string& name) const { return root_ / "SOUND" / (name + ".WAV"); }

void SoundFolder::remove(const std::string& name) { std::filesystem::remove(file(name)); }
void SoundFolder::corrupt(const std::string& name)
{
    // Overwrites any existing file with text that is not a WAV.
    testsupport::writeBytes(file(name).string(), "this is not a sound file at all\n");
}
void SoundFolder::restore(const std::string& name) { testsupport::writeWav(file(name).string(), tinyWav()); }

// ---- the game --------------------------------------------------------------------

GameFixture::GameFixture(const SoundSetup& setup)
    : folder(setup),
      audio(tl.clock()),
      platform{tl.queue(), audio, utc, errors, &window},
      form_(std::make_unique<game::TForm1>(platform)),
      mouse(*form_)
{
    // Errors reported through the queue then land in the same recorder as the platform's.
    tl.queue().setErrorDisplay(&errors);
    // FormCreate runs inside entry, the same way the window's own events arrive.
    form_->entry([this] { form_->FormCreate(); });
}

GameFixture::~GameFixture() = default;

void GameFixture::keyDown(uint16_t key)
{
    form_->entry([&] { form_->FormKeyDown(key, {}); });
}

void GameFixture::keyUp(uint16_t key)
{
    form_->entry([&] { form_->FormKeyUp(key, {}); });
}

void GameFixture::tap(uint16_t key)
{
    // Down and up happen at the same virtual instant; the clock does not move between them.
    keyDown(key);
    keyUp(key);
}

void GameFixture::startRide()
{
    // kRideStart only holds when the game starts at 0 ms, so this is meant for a fresh fixture.
    clickAt(kOnOff.x, kOnOff.y);
    tap(game::vk::Control);
    tl.advanceTo(kRideStart);
}

std::string bikes(const game::TForm1& f)
{
    std::string out;
    for (face::ElementId e : {face::ElementId::Im_Moto1, face::ElementId::Im_Moto2, face::ElementId::Im_Moto3})
        out += f.Visible(e) ? 'M' : '.';
    return out;
}

void GameFixture::call(void (game::TForm1::*procedure)())
{
    // Calls the member-function pointer on the form inside entry.
    form_->entry([&] { (form_.get()->*procedure)(); });
}

void GameFixture::press(int x, int y, game::MouseButton button, bool doubleClick)
{
    // Only the pressed button's flag is set in the shift state.
    game::ShiftState s;
    s.left = button == game::MouseButton::Left;
    s.right = button == game::MouseButton::Right;
    s.middle = button == game::MouseButton::Middle;
    mouse.press(button, x, y, s, doubleClick);
}

void GameFixture::release(int x, int y, game::MouseButton button)
{
    // The release carries an empty shift state.
    mouse.release(button, x, y, {});
}

void GameFixture::clickAt(int x, int y)
{
    press(x, y);
    release(x, y);
}

void GameFixture::doubleClickAt(int x, int y)
{
    press(x, y);
    release(x, y);
    // Only the second press carries the double-click flag.
    press(x, y, game::MouseButton::Left, true);
    release(x, y);
}

std::set<std::string> GameFixture::lcdLit() const
{
    std::set<std::string> out;
    for (const face::Element& e : face::catalogue())
        if (e.transparent && e.picture == face::PictureKind::TwoColour && form_->Visible(e.id))
            out.insert(std::string(e.name));
    return out;
}

std::vector<bool> GameFixture::visibility() const
{
    std::vector<bool> out;
    // One flag per element, in catalogue order, so two readings compare index by index.
    for (const face::Element& e : face::catalogue())
        out.push_back(form_->Visible(e.id));
    return out;
}

std::string GameFixture::row() const
{
    std::string out;
    for (ElementId pos : {ElementId::Im_NumPos1, ElementId::Im_NumPos2, ElementId::Im_NumPos3, ElementId::Im_NumPos4}) {
        const auto pic = form_->Elements.pictureOf(pos);
        char c = '?';
        // A position with no picture reads as a blank.
        if (!pic)
            c = ' ';
        else if (*pic >= ElementId::Im_Num0 && *pic <= ElementId::Im_Num9)
            c = static_cast<char>('0' + (static_cast<int>(*pic) - static_cast<int>(ElementId::Im_Num0)));
        else if (*pic == ElementId::Im_NumL)
            c = 'L';
        else if (*pic == ElementId::Im_NumM)
            c = '-';
        else if (*pic == ElementId::Im_NumC)
            c = 'C';
        else if (*pic == ElementId::Im_NumN)
            c = 'N';
        out.push_back(c);
    }
    // For pictures Num1, Num2, none, none with Im_Num00 shown, the result is "12  |00".
    return out + (form_->Visible(ElementId::Im_Num00) ? "|00" : "|");
}

std::vector<platform::CountdownTimer*> GameFixture::timers()
{
    game::TForm1& f = *form_;
    // enabledTimers reports names in this list's order.
    return {&f.Timer_Pista,       &f.Timer_MusicaAvvio,  &f.Timer_Semaforo1,  &f.Timer_Semaforo2,
            &f.Timer_Semaforo3,   &f.Timer_Avversari,    &f.Timer_MusicaErrore, &f.Timer_Lampeggio1,
            &f.Timer_Lampeggio2,  &f.Timer_Lampeggio3,   &f.Timer_MusicaFine, &f.Timer_ChiaveOn,
            &f.Timer_ChiaveOff,   &f.Timer_MusicaLivello, &f.Timer_Continue,  &f.Timer_Benzina,
            &f.Timer_PompaOn,     &f.Timer_PompaOff,     &f.Timer_LampeggioBenzina};
}

std::vector<std::string> GameFixture::enabledTimers()
{
    std::vector<std::string> out;
    for (platform::CountdownTimer* t : timers())
        if (t->Enabled())
            out.push_back(t->name());
    return out;
}

std::string elementName(ElementId id) { return std::string(face::element(id).name); }

} // namespace gametest
