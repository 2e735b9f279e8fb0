#pragma once
// TForm1: the hand-held's main form without its pixels. It owns the elements of the
// face (as data), the 19 countdown timers, the two sound channels and the game state;
// its methods are the form's handlers and the game's procedures. The methods are
// defined across files by topic:
//   game/state.cpp        creation, the two resets, the random draw
//   game/number_row.cpp   score and message display
//   game/level_start.cpp  level start: start tune, level display, start lights
//   game/riding.cpp       riding: track stripes and traffic
//   game/crash.cpp        crash and lives
//   game/fuel.cpp         fuel and pit services
//   game/level_change.cpp level change, game over and continue
//   controls/keyboard.cpp FormKeyDown / FormKeyUp
//   controls/buttons.cpp  ON/OFF, SOUND and ACL
//   controls/drag.cpp     dragging the window by its face, first activation

#include "face/face.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "platform/timers.h"

#include <array>
#include <cstdint>
#include <string>

namespace game {

using face::ElementId;

static_assert(sizeof(bool) == 1, "flags are one-byte Booleans");

enum class MouseButton : uint8_t { Left, Right, Middle };

// What was held when a mouse or key event came: modifier keys, mouse buttons and
// the double-click flag.
struct ShiftState {
    bool shift = false, alt = false, ctrl = false;
    bool left = false, right = false, middle = false;
    bool dbl = false;
};

// Virtual-key codes the game compares against.
namespace vk {
using face::vk::Control;
using face::vk::Down;
using face::vk::Left;
using face::vk::Right;
using face::vk::Up;
} // namespace vk

// The window side of the main form, provided by the application (a fake in tests).
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // The outer top-left corner of the main window in screen pixels.
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual void setLeft(int left) = 0;
    virtual void setTop(int top) = 0;
    // Shows the splash window, modeless.
    virtual void showSplash() = 0;
};

// The services the game runs on.
struct Platform {
    platform::TimerQueue& timers;
    platform::AudioOutput& audio;
    const platform::UtcClock& utc;
    platform::ErrorDisplay& errors;
    WindowHost* window = nullptr;
};

// The sound folder under the current directory, with the platform's separator.
#ifdef _WIN32
inline constexpr const char* kSoundDir = ".\\SOUND\\";
#else
inline constexpr const char* kSoundDir = "./SOUND/";
#endif
std::string soundFile(const char* name);   // "INIZIO" -> "./SOUND/INIZIO.WAV"

class TForm1 {
public:
    explicit TForm1(const Platform& platform);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Runs one entry into the game (an input event, creation): a platform failure
    // ends it where it happened and goes to the error display.
    template <typename Fn>
    void entry(Fn&& fn)
    {
        platform::guarded(errors_, std::forward<Fn>(fn));
    }

    // ---- elements -------------------------------------------------------------
    face::Face Elements;
    bool Visible(ElementId id) const { return Elements.Visible(id); }
    void Show(ElementId id) { Elements.show(id); }
    void Hide(ElementId id) { Elements.hide(id); }
    void SetVisible(ElementId id, bool v) { Elements.setVisible(id, v); }

    // ---- state ----------------------------------------------------------------
    bool Primo_Avvio = true;   // set before any window exists
    bool Acceso = false;
    bool In_Gioco = false;
    bool Tasto_Libero = false;
    bool Attesa_Continua = false;
    bool Suono = false;
    int32_t Corsia = 0;
    int32_t Velocita = 0;
    int32_t Benzina = 0;
    int32_t Vite = 0;
    int32_t Livello = 0;
    int32_t Punteggio = 0;
    int32_t Punti_Livello = 0;
    int32_t Traguardo = 0;
    int32_t Mouse_X = 0;
    int32_t Mouse_Y = 0;
    uint32_t Seme = 0;

    // Lookup arrays, indexed as the game counts: Cifre[0..9], Posizioni[1..4],
    // Avversari[row 1..4][lane 1..3], Schemi[row 1..12][lane 1..3].
    std::array<ElementId, 10> Cifre{};
    std::array<ElementId, 5> Posizioni{};
    std::array<std::array<ElementId, 4>, 5> Avversari{};
    std::array<std::array<bool, 4>, 13> Schemi{};

    // ---- timers, in creation order, with their designed intervals --------------
    platform::CountdownTimer Timer_Pista;
    platform::CountdownTimer Timer_MusicaAvvio;
    platform::CountdownTimer Timer_Semaforo1;
    platform::CountdownTimer Timer_Semaforo2;
    platform::CountdownTimer Timer_Semaforo3;
    platform::CountdownTimer Timer_Avversari;
    platform::CountdownTimer Timer_MusicaErrore;
    platform::CountdownTimer Timer_Lampeggio1;
    platform::CountdownTimer Timer_Lampeggio2;
    platform::CountdownTimer Timer_Lampeggio3;
    platform::CountdownTimer Timer_MusicaFine;
    platform::CountdownTimer Timer_ChiaveOn;
    platform::CountdownTimer Timer_ChiaveOff;
    platform::CountdownTimer Timer_MusicaLivello;
    platform::CountdownTimer Timer_Continue;
    platform::CountdownTimer Timer_Benzina;
    platform::CountdownTimer Timer_PompaOn;
    platform::CountdownTimer Timer_PompaOff;
    platform::CountdownTimer Timer_LampeggioBenzina;

    // ---- sound channels ---------------------------------------------------------
    platform::SoundChannel MediaPlayer1;       // every effect; no rewind
    platform::SoundChannel MediaPlayerTempo;   // the traffic tick; rewinds

    // ---- creation and resets (game/state.cpp) -----------------------------------
    void FormCreate();
    void Azzera_LCD();
    void Azzera_Timer();
    int32_t Estrai_Numero(int32_t n);

    // ---- number row (game/number_row.cpp) ---------------------------------------
    void Trasforma_Score(int32_t score);

    // ---- level start (game/level_start.cpp) -------------------------------------
    void Prepara_Gioco();
    void Timer_MusicaAvvioTimer();
    void Timer_Semaforo1Timer();
    void Timer_Semaforo2Timer();
    void Timer_Semaforo3Timer();

    // ---- riding: track and traffic (game/riding.cpp) ----------------------------
    void Proc_Gioca();
    void Timer_PistaTimer();
    void Timer_AvversariTimer();

    // ---- crash and lives (game/crash.cpp) ---------------------------------------
    void Proc_Errore();
    void Timer_MusicaErroreTimer();
    void Timer_Lampeggio1Timer();
    void Timer_Lampeggio2Timer();
    void Timer_Lampeggio3Timer();
    void Togli_Vita();

    // ---- fuel and pit services (game/fuel.cpp) ----------------------------------
    void Timer_BenzinaTimer();
    void Timer_LampeggioBenzinaTimer();
    void Timer_ChiaveOnTimer();
    void Timer_ChiaveOffTimer();
    void Timer_PompaOnTimer();
    void Timer_PompaOffTimer();
    void Aggiungi_Vita();
    void Aggiungi_Benzina();

    // ---- level change, game over and continue (game/level_change.cpp) -----------
    void Cambia_Livello();
    void Game_Over();
    void Timer_MusicaLivelloTimer();
    void Timer_MusicaFineTimer();
    void Timer_ContinueTimer();

    // ---- keyboard (controls/keyboard.cpp) ---------------------------------------
    void FormKeyDown(uint16_t key, ShiftState shift);
    void FormKeyUp(uint16_t key, ShiftState shift);

    // ---- case buttons (controls/buttons.cpp) ------------------------------------
    void Im_OnOffMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void Im_OnOffMouseUp(MouseButton button, ShiftState shift, int x, int y);
    void Im_OnOffClick();
    void Im_SoundMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void Im_SoundMouseUp(MouseButton button, ShiftState shift, int x, int y);
    void Im_SoundClick();
    void Im_ACLMouseDown(MouseButton button, ShiftState shift, int x, int y);
    void Im_ACLMouseUp(MouseButton button, ShiftState shift, int x, int y);
    void Im_ACLClick();

    // ---- the window (controls/drag.cpp) ----------------------------------------
    void FormActivate();
    void FormMouseDown(ElementId sender, MouseButton button, ShiftState shift, int x, int y);
    void FormMouseMove(ElementId sender, ShiftState shift, int x, int y);

    platform::ErrorDisplay& errorDisplay() { return errors_; }

private:
    // An effect on MediaPlayer1: set the file, open it (sound on or off), play it
    // only when sound is on.
    void playEffect(const char* name);
    // Stops the ride: the track and traffic ticks, the fuel count and both pit cycles
    // (a crash and a level change do this; the low-fuel blink goes on).
    void stopRide();
    // Hides every opponent, row 1 to row 4, lanes 1 to 3 within each row.
    void hideOpponents();
    // The track and traffic intervals of a speed (1 to 3), track first; a new interval
    // on a running timer restarts its countdown.
    void setSpeedIntervals(int32_t speed);

    platform::ErrorDisplay& errors_;
    const platform::UtcClock& utc_;
    WindowHost* window_;
};

} // namespace game
