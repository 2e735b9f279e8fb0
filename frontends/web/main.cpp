// The browser front end's composition root: the game machine over the browser's clock,
// a timer queue driven by one browser timer, Web Audio voices and an in-page error box.
// The page (page.js) calls the functions bound at the end; this side calls the page
// through Module.host.
#include "controls/face_mouse.h"
#include "controls/keyboard_input.h"
#include "face/catalogue.h"
#include "face/readout.h"
#include "face/windows.h"
#include "game/form1.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <emscripten.h>
#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

// ---- calls into the page ------------------------------------------------------------

EM_JS(void, host_invalidate, (int id), { Module.host.invalidate(id); });
EM_JS(double, host_now, (), { return Module.host.now(); });
EM_JS(void, host_arm, (double due), { Module.host.arm(due); });
EM_JS(void, host_show_splash, (), { Module.host.showSplash(); });
EM_JS(void, host_open_error_box, (const char* text), { Module.host.openErrorBox(UTF8ToString(text)); });
EM_JS(void, host_raise_error_box, (const char* text), { Module.host.raiseErrorBox(UTF8ToString(text)); });
EM_JS(void, host_move_window, (int left, int top), { Module.host.moveWindow(left, top); });
EM_JS(int, host_voice_create, (), { return Module.host.voiceCreate(); });
EM_JS(void, host_clip, (int clip, const int16_t* samples, int frames, int channels, int rate),
      { Module.host.clip(clip, HEAP16.subarray(samples >> 1, (samples >> 1) + frames * channels), channels, rate); });
EM_JS(void, host_voice_load, (int voice, int clip), { Module.host.voiceLoad(voice, clip); });
EM_JS(double, host_audio_now, (), { return Module.host.audioNow(); });
EM_JS(void, host_voice_start, (int voice, double offset), { Module.host.voiceStart(voice, offset); });
EM_JS(void, host_voice_stop, (int voice), { Module.host.voiceStop(voice); });
EM_JS(void, host_voice_close, (int voice), { Module.host.voiceClose(voice); });

namespace {

// The page's clock for the game, in whole milliseconds: performance.now() less the time
// the page spent hidden, so that a hidden page stands still. The page arms its timer on
// the same clock.
class BrowserClock final : public platform::MonotonicClock {
public:
    int64_t nowMs() const override { return static_cast<int64_t>(std::floor(host_now())); }
};

// The error boxes are the page's to make, raise and close; which box opens and which is
// raised is ErrorBoxes' call.
class PageErrorBoxes final : public platform::ErrorBoxes::Windows {
public:
    void openBox(const std::string& boxText) override { host_open_error_box(boxText.c_str()); }
    void raiseBox(const std::string& boxText) override { host_raise_error_box(boxText.c_str()); }
};

// Each decoded clip is handed to the page once, where it becomes an AudioBuffer. The
// core gives back the same clip for a file that has not changed, so the page decodes
// each sound once; the clip is kept so that its address never names another one.
class ClipRegistry {
public:
    int idOf(const std::shared_ptr<const platform::PcmClip>& clip)
    {
        auto it = ids_.find(clip.get());
        if (it != ids_.end())
            return it->second.second;
        const int id = next_++;
        ids_.emplace(clip.get(), std::make_pair(clip, id));
        host_clip(id, clip->samples.data(), static_cast<int>(clip->frames()), clip->channels,
                  clip->sampleRate);
        return id;
    }

private:
    std::map<const platform::PcmClip*, std::pair<std::shared_ptr<const platform::PcmClip>, int>> ids_;
    int next_ = 1;
};

// A voice of the page's sound: where a play starts, where a stop leaves it and when a
// play is over are the Playhead's, on the sound's own clock (the audio context's time);
// the page only starts its clip's buffer at the offset given, or stops it.
class WebAudioVoice final : public platform::AudioVoice {
public:
    explicit WebAudioVoice(ClipRegistry& clips) : clips_(clips), id_(host_voice_create()) {}
    void load(std::shared_ptr<const platform::PcmClip> clip) override
    {
        rate_ = clip ? clip->sampleRate : 0;
        head_.load(clip ? clip->frames() : 0, rate_);
        host_voice_load(id_, clip ? clips_.idOf(clip) : 0);
    }
    void play(bool rewindAtEnd) override
    {
        if (head_.play(rewindAtEnd, nowUs()))
            host_voice_start(id_, static_cast<double>(head_.startFrame()) / rate_);
    }
    void stop() override
    {
        head_.stop(nowUs());
        host_voice_stop(id_);
    }
    void close() override
    {
        head_.load(0, 0);
        host_voice_close(id_);
    }

private:
    static int64_t nowUs() { return std::llround(host_audio_now() * 1e6); }

    ClipRegistry& clips_;
    int id_;
    platform::Playhead head_;
    int rate_ = 0;
};

class WebAudioOutput final : public platform::AudioOutput {
public:
    std::unique_ptr<platform::AudioVoice> createVoice() override
    {
        return std::make_unique<WebAudioVoice>(clips_);
    }

private:
    ClipRegistry clips_;
};

// The main window is a box in the page; its position is in the face's pixels.
class PageWindow final : public game::WindowHost {
public:
    int Left() const override { return left_; }
    int Top() const override { return top_; }
    void setLeft(int left) override
    {
        left_ = left;
        host_move_window(left_, top_);
    }
    void setTop(int top) override
    {
        top_ = top;
        host_move_window(left_, top_);
    }
    void showSplash() override { host_show_splash(); }
    void place(int left, int top)
    {
        left_ = left;
        top_ = top;
        host_move_window(left_, top_);
    }

private:
    int left_ = 0, top_ = 0;
};

struct Game {
    BrowserClock clock;
    platform::SystemUtcClock utc;
    platform::TimerQueue timers{clock};
    PageErrorBoxes errorBoxes;
    platform::ErrorBoxes errors{errorBoxes};
    WebAudioOutput audio;
    PageWindow window;
    game::TForm1 form{game::Platform{timers, audio, utc, errors, &window}};
    controls::FaceMouse mouse{form};
    controls::KeyboardInput keys{form, timers};
};

std::unique_ptr<Game> g;

void rearm()
{
    const auto due = g->timers.nextDue();
    host_arm(due ? static_cast<double>(*due) : -1.0);
}

game::ShiftState shiftOf(int mods)
{
    game::ShiftState s;
    s.shift = mods & 1;
    s.ctrl = mods & 2;
    s.alt = mods & 4;
    s.left = mods & 8;
    s.right = mods & 16;
    s.middle = mods & 32;
    return s;
}

game::MouseButton buttonOf(int button)
{
    return button == 2 ? game::MouseButton::Right
                       : button == 1 ? game::MouseButton::Middle : game::MouseButton::Left;
}

// ---- entry points ----------------------------------------------------------------

// Start-up: the main form with its elements and creation handler, the window off to
// the left at its designed start position, then its first activation (the splash).
void start()
{
    g = std::make_unique<Game>();
    g->timers.setErrorDisplay(&g->errors);
    g->timers.setScheduleListener(rearm);
    g->form.Elements.setChangeListener([](face::ElementId id) { host_invalidate(static_cast<int>(id)); });
    g->form.entry([] { g->form.FormCreate(); });
    const face::WindowLayout& main = face::mainWindow();
    g->window.place(main.left, main.top);
    g->form.entry([] { g->form.FormActivate(); });
    rearm();
}

// Exit: the game ends; nothing runs any more.
void quit()
{
    g.reset();
    host_arm(-1.0);
}

bool running() { return g != nullptr; }

// The browser timer fired: every tick due by now, then the timer for the next one.
void timerFired()
{
    if (!g)
        return;
    g->timers.deliverDue();
    rearm();
}

// A key press in the main window: a menu shortcut runs its item's action (returned to
// the page, which carries it out) and goes no further; any other key goes to the game
// through KeyboardInput, which repeats a held START on the game's clock and drops the
// browser's own repeats of it (platformRepeat: the keydown's repeat flag).
int pressKey(int key, int mods, bool platformRepeat)
{
    if (!g)
        return 0;
    const game::ShiftState shift = shiftOf(mods);
    if (const face::MenuItem* item = face::menuItemForKey(static_cast<uint16_t>(key), shift.shift,
                                                          shift.ctrl, shift.alt))
        return static_cast<int>(item->action);
    g->keys.keyDown(static_cast<uint16_t>(key), shift, platformRepeat);
    return 0;
}

int keyDown(int key, int mods) { return pressKey(key, mods, false); }
int keyRepeated(int key, int mods) { return pressKey(key, mods, true); }

void keyUp(int key, int mods)
{
    if (g)
        g->keys.keyUp(static_cast<uint16_t>(key), shiftOf(mods));
}

// The page lost the keyboard (focus elsewhere, the window or the tab left): releases
// made there never come back, so a held START stops repeating.
void keyboardLost()
{
    if (g)
        g->keys.keyboardLost();
}

void mousePress(int button, int x, int y, int mods, bool dbl)
{
    if (g)
        g->mouse.press(buttonOf(button), x, y, shiftOf(mods), dbl);
}

void mouseMove(int x, int y, int mods)
{
    if (g)
        g->mouse.move(x, y, shiftOf(mods));
}

// Returns the number of the element that took the release, 0 for none.
int mouseRelease(int button, int x, int y, int mods)
{
    if (!g)
        return 0;
    const auto target = g->mouse.release(buttonOf(button), x, y, shiftOf(mods));
    return target ? face::number(*target) : 0;
}

void mouseLost(int x, int y)
{
    if (g)
        g->mouse.endLostHold(x, y);
}

// The player closed the error box with that text: the same error opens a box again.
void errorBoxClosed(const std::string& boxText)
{
    if (g)
        g->errors.closed(boxText);
}

// Another window came up (the about window, or one the player brought to the front):
// the error boxes go above it.
void windowShown()
{
    if (g)
        g->errors.windowShown();
}

int holder() { return g && g->mouse.holder() ? face::number(*g->mouse.holder()) : 0; }

// PLAY: the main window centred horizontally on the page, its top where it was.
void placeForPlay(int pageWidth)
{
    if (g)
        g->window.place(face::playLeft(pageWidth, face::mainWindow().clientWidth), g->window.Top());
}

// A page of another size after PLAY: the main window centred across it as PLAY places
// it, its top brought back onto the page where the case would reach past its foot (a
// case taller than the page keeps its top on the page).
void placeOnPage(int pageWidth, int pageHeight)
{
    if (!g)
        return;
    const face::WindowLayout& main = face::mainWindow();
    const int top = std::max(0, std::min(g->window.Top(), pageHeight - main.clientHeight));
    g->window.place(face::playLeft(pageWidth, main.clientWidth), top);
}

// What an element draws now: the element number of its picture, 0 when hidden or none.
int pictureOf(int id)
{
    if (!g || id < 0 || id >= face::kElementCount)
        return 0;
    const auto e = static_cast<face::ElementId>(id);
    if (!g->form.Visible(e))
        return 0;
    const auto picture = g->form.Elements.pictureOf(e);
    return picture ? face::number(*picture) : 0;
}

int topmostAt(int x, int y)
{
    if (!g)
        return 0;
    const auto hit = g->form.Elements.hitTest(x, y);
    return hit ? face::number(*hit) : 0;
}

// The game's state as the page's tests and readers see it.
std::string stateJson()
{
    if (!g)
        return "null";
    const game::TForm1& f = g->form;
    std::string s = "{";
    auto add = [&](const char* name, long long v) {
        if (s.size() > 1)
            s += ',';
        s += '"';
        s += name;
        s += "\":";
        s += std::to_string(v);
    };
    add("Acceso", f.Acceso);
    add("In_Gioco", f.In_Gioco);
    add("Suono", f.Suono);
    add("Corsia", f.Corsia);
    add("Velocita", f.Velocita);
    add("Vite", f.Vite);
    add("Benzina", f.Benzina);
    add("Livello", f.Livello);
    add("Punteggio", f.Punteggio);
    add("Attesa_Continua", f.Attesa_Continua);
    add("Timer_Pista", f.Timer_Pista.Enabled());
    s += '}';
    return s;
}

// ---- the face and window data as JSON, for the page to draw from ---------------------

std::string quoted(std::string_view text)
{
    std::string s = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\u%04x", c);
            s += buf;
        } else {
            s += c;
        }
    }
    return s + '"';
}

std::string rectJson(const face::Rect& r)
{
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height) + "]";
}

std::string colourJson(face::Colour c)
{
    return "[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
}

const char* cursorName(face::Cursor c)
{
    switch (c) {
    case face::Cursor::Hand: return "pointer";
    case face::Cursor::Help: return "help";
    case face::Cursor::Default: break;
    }
    return "default";
}

std::string windowJson(const face::WindowLayout& w)
{
    static const char* const kKinds[] = {"picture", "label", "link", "button", "bevel"};
    static const char* const kAligns[] = {"left", "center", "right"};
    std::string s = "{\"name\":" + quoted(w.name) + ",\"caption\":" + quoted(w.caption) +
                    ",\"width\":" + std::to_string(w.clientWidth) + ",\"height\":" + std::to_string(w.clientHeight) +
                    ",\"background\":" + colourJson(w.background) + ",\"left\":" + std::to_string(w.left) +
                    ",\"top\":" + std::to_string(w.top) +
                    ",\"closable\":" + (w.titleButtons == face::TitleButtons::CaptionOnly ? "false" : "true") +
                    ",\"elements\":[";
    bool first = true;
    for (const face::WindowElement& e : w.elements) {
        if (!first)
            s += ',';
        first = false;
        std::string families;
        for (std::string_view f : e.font.families)
            families += (families.empty() ? "" : ",") + quoted(f);
        s += "{\"name\":" + quoted(e.name) + ",\"kind\":\"" + kKinds[static_cast<int>(e.kind)] +
             "\",\"rect\":" + rectJson(e.rect) + ",\"text\":" + quoted(e.text) + ",\"font\":{\"families\":[" +
             families + "],\"size\":" + std::to_string(e.font.pixelSize) +
             ",\"bold\":" + (e.font.bold ? "true" : "false") +
             ",\"underline\":" + (e.font.underline ? "true" : "false") + "},\"colour\":" + colourJson(e.colour) +
             ",\"systemLight\":" + (e.systemLightText ? "true" : "false") + ",\"align\":\"" +
             kAligns[static_cast<int>(e.align)] + "\",\"picture\":" + quoted(e.picture) +
             ",\"target\":" + quoted(e.target) + ",\"cursor\":\"" + cursorName(e.cursor) +
             "\",\"tabStop\":" + (e.tabStop ? "true" : "false") + "}";
    }
    return s + "],\"defaultButton\":" + quoted(w.defaultButton) + "}";
}

// Where the mnemonic letter stands in the plain caption, -1 for none: the shortest start
// of the caption that has a mnemonic ends with its marker and letter.
int mnemonicAt(std::string_view caption)
{
    for (size_t n = 2; n <= caption.size(); ++n)
        if (face::mnemonic(caption.substr(0, n)))
            return static_cast<int>(face::plainCaption(caption.substr(0, n - 2)).size());
    return -1;
}

std::string dataJson()
{
    static const char* const kPictures[] = {"", "jpg", "bmp", "pbm"};
    std::string s = "{\"title\":" + quoted(face::kApplicationTitle) + ",\"elements\":[";
    bool first = true;
    for (const face::Element& e : face::catalogue()) {
        if (!first)
            s += ',';
        first = false;
        s += "{\"name\":" + quoted(e.name) + ",\"rect\":" + rectJson(e.rect) + ",\"picture\":\"" +
             kPictures[static_cast<int>(e.picture)] + "\",\"hint\":" + quoted(e.hint) + ",\"cursor\":\"" +
             cursorName(e.cursor) + "\",\"events\":" + std::to_string(static_cast<int>(e.events)) + "}";
    }
    s += "],\"main\":" + windowJson(face::mainWindow()) + ",\"splash\":" + windowJson(face::splashWindow()) +
         ",\"about\":" + windowJson(face::aboutWindow()) + ",\"menu\":[";
    first = true;
    for (const face::MenuItem& m : face::popupMenu()) {
        if (!first)
            s += ',';
        first = false;
        const char letter = face::mnemonic(m.caption);
        s += "{\"name\":" + quoted(m.name) + ",\"caption\":" + quoted(face::plainCaption(m.caption)) +
             ",\"mnemonic\":" + quoted(letter ? std::string(1, letter) : std::string()) +
             ",\"underline\":" + std::to_string(mnemonicAt(m.caption)) + ",\"shortcut\":" + quoted(m.shortcutText) +
             ",\"default\":" + (m.isDefault ? "true" : "false") + ",\"separator\":" +
             (m.separator ? "true" : "false") + ",\"action\":" + std::to_string(static_cast<int>(m.action)) + "}";
    }
    s += "]";
    s += ",\"dialogKeys\":{\"pressDefault\":" + std::to_string(static_cast<int>(face::DialogKey::PressDefault)) +
         ",\"close\":" + std::to_string(static_cast<int>(face::DialogKey::Close)) + "}";
    // The game's key codes, and the case's key spots: the element, its key (0: pressed
    // as a click) and its accessible name.
    s += ",\"keys\":{\"control\":" + std::to_string(face::vk::Control) + ",\"left\":" + std::to_string(face::vk::Left) +
         ",\"up\":" + std::to_string(face::vk::Up) + ",\"right\":" + std::to_string(face::vk::Right) +
         ",\"down\":" + std::to_string(face::vk::Down) + ",\"f1\":" + std::to_string(face::vk::F1) +
         ",\"f2\":" + std::to_string(face::vk::F2) + ",\"f3\":" + std::to_string(face::vk::F3) +
         ",\"return\":" + std::to_string(face::vk::Return) + ",\"escape\":" + std::to_string(face::vk::Escape) +
         ",\"space\":" + std::to_string(face::vk::Space) + "},\"keySpots\":[";
    first = true;
    for (const face::KeySpot& spot : face::keySpots()) {
        if (!first)
            s += ',';
        first = false;
        s += "{\"element\":" + std::to_string(static_cast<int>(spot.id)) + ",\"key\":" + std::to_string(spot.key) +
             ",\"name\":" + quoted(spot.name) + "}";
    }
    return s + "]}";
}

// What choosing a menu item (by its action) does, for the page to carry out: its effect
// ("nothing", "about", "document", "end") and, for a document, its path.
std::string menuChoice(int action)
{
    const face::MenuChoice choice = face::menuChoice(static_cast<face::MenuAction>(action));
    const char* effect = "nothing";
    switch (choice.effect) {
    case face::MenuEffect::ShowAbout: effect = "about"; break;
    case face::MenuEffect::OpenDocument: effect = "document"; break;
    case face::MenuEffect::EndProgram: effect = "end"; break;
    case face::MenuEffect::Nothing: break;
    }
    return std::string("{\"effect\":\"") + effect + "\",\"document\":" + quoted(choice.document) + "}";
}

// Decodes a sound file as a channel's open does (the benchmark times it against the
// browser's own decoder): its frames, or -1 with the error text in the console.
int decodeFrames(const std::string& path)
{
    try {
        return static_cast<int>(platform::loadSoundFile(path)->frames());
    } catch (const std::exception& e) {
        EM_ASM({ console.error(UTF8ToString($0)); }, e.what());
        return -1;
    }
}

const face::WindowLayout* windowNamed(const std::string& name)
{
    if (name == "splash")
        return &face::splashWindow();
    if (name == "about")
        return &face::aboutWindow();
    return nullptr;
}

// What a key pressed in the splash or the about window does there (face::DialogKey:
// 0 nothing, 1 press its default button, 2 close it).
int dialogKey(const std::string& window, int key, int mods)
{
    const face::WindowLayout* w = windowNamed(window);
    const game::ShiftState shift = shiftOf(mods);
    return w ? static_cast<int>(face::dialogKey(*w, static_cast<uint16_t>(key), shift.shift, shift.ctrl, shift.alt))
             : 0;
}

// Where the splash or the about window of that outer size first goes on a page of that size.
std::string placedAt(const std::string& window, int pageWidth, int pageHeight, int width, int height)
{
    const face::WindowLayout* w = windowNamed(window);
    const face::Point p = w ? face::placedAt(*w, pageWidth, pageHeight, width, height) : face::Point{0, 0};
    return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
}

// Where a window of that outer size first goes on a page of that size.
std::string centred(int pageWidth, int pageHeight, int width, int height)
{
    const face::Point p = face::centredPosition(pageWidth, pageHeight, width, height);
    return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "]";
}

// The LCD's parts for the page's accessible layer, each with the elements it reads
// (numbered as dataJson lists them); the layer's buttons are dataJson's keySpots.
std::string accessJson()
{
    std::string s = "{\"parts\":[";
    bool first = true;
    for (const face::ReadoutPart& p : face::readoutParts()) {
        if (!first)
            s += ',';
        first = false;
        std::string elements;
        for (face::ElementId id : p.elements)
            elements += (elements.empty() ? "" : ",") + std::to_string(static_cast<int>(id));
        s += "{\"name\":" + quoted(p.name) + ",\"elements\":[" + elements + "]}";
    }
    return s + "]}";
}

// What the LCD shows now, as text: one string per part, in the order accessJson lists
// them; null once the game has ended.
std::string lcdReadout()
{
    if (!g)
        return "null";
    std::string s = "[";
    for (const std::string& text : face::lcdReadout(g->form.Elements))
        s += (s.size() > 1 ? "," : "") + quoted(text);
    return s + "]";
}

} // namespace

EMSCRIPTEN_BINDINGS(dunaclivo)
{
    emscripten::function("start", &start);
    emscripten::function("quit", &quit);
    emscripten::function("running", &running);
    emscripten::function("timerFired", &timerFired);
    emscripten::function("keyDown", &keyDown);
    emscripten::function("keyRepeated", &keyRepeated);
    emscripten::function("keyUp", &keyUp);
    emscripten::function("keyboardLost", &keyboardLost);
    emscripten::function("mousePress", &mousePress);
    emscripten::function("mouseMove", &mouseMove);
    emscripten::function("mouseRelease", &mouseRelease);
    emscripten::function("mouseLost", &mouseLost);
    emscripten::function("holder", &holder);
    emscripten::function("errorBoxClosed", &errorBoxClosed);
    emscripten::function("windowShown", &windowShown);
    emscripten::function("placeForPlay", &placeForPlay);
    emscripten::function("placeOnPage", &placeOnPage);
    emscripten::function("pictureOf", &pictureOf);
    emscripten::function("topmostAt", &topmostAt);
    emscripten::function("stateJson", &stateJson);
    emscripten::function("dataJson", &dataJson);
    emscripten::function("centred", &centred);
    emscripten::function("dialogKey", &dialogKey);
    emscripten::function("menuChoice", &menuChoice);
    emscripten::function("placedAt", &placedAt);
    emscripten::function("decodeFrames", &decodeFrames);
    emscripten::function("accessJson", &accessJson);
    emscripten::function("lcdReadout", &lcdReadout);
}
