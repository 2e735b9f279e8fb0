/*
 * Runs a seeded, randomised soak of the game over many virtual hours. Soak strings together
 * program runs, each a fresh GameFixture, and splits each run into episodes that set how much
 * random input arrives, how attentive a scripted player is, and how often sound files are broken
 * or restored. wait() advances virtual time one due tick instant at a time. After every instant
 * and every input, check() tests invariants on the form, the sound log and the error list, and
 * tallies counters into the SoakReport. Escaping exceptions and broken invariants become failure
 * texts: all are counted, but at most keptFailures are kept. The seed fixes the sequence of random
 * choices.
 */
#include "support/soak.h"

#include "face/catalogue.h"
#include "platform/errors.h"
#include "platform/sound.h"
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

namespace gametest {

namespace {

using E = face::ElementId;
constexpr int64_t kDayMs = 86'400'000;
constexpr int64_t kHourMs = 3'600'000;

// Raw key codes outside the CTRL and arrow set; randomKey draws one of them 15% of the time.
constexpr uint16_t kOtherKeys[] = {16, 65, 32, 112};

class Soak {
public:
    // Only references are held, so the options and the report must outlive the Soak.
    Soak(const SoakOptions& options, SoakReport& report) : o_(options), r_(report), rng_(options.seed) {}

    void run()
    {
        // For example, gameHours 0.5 gives a target of 1,800,000 ms.
        const auto target = static_cast<int64_t>(o_.gameHours * static_cast<double>(kHourMs));
        // Covered time is the finished runs' total plus the current run's clock.
        while (doneMs_ + (g_ ? g_->tl.now() : 0) < target) {
            if (!g_ || g_->tl.now() >= runLength_)
                newRun();
            if (g_->tl.now() >= episodeEnd_)
                newEpisode();
            // Each step does one thing: a sound fault, otherwise random input with the chaos
            // probability, otherwise a wait.
            if (o_.breakSounds && chance(faultRate_))
                soundFault();
            else if (chance(chaos_))
                randomInput();
            else
                wait(randomWait());
            r_.virtualMs = doneMs_ + g_->tl.now();
        }
        // Destroying the fixture leaves its folder and restores the working directory before
        // runSoak returns.
        g_.reset();
    }

private:
    // ---- randomness ----
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
    // Both bounds are inclusive.
    int64_t between(int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng_); }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[static_cast<size_t>(between(0, static_cast<int64_t>(N) - 1))];
    }

    // ---- runs and episodes ----

    // A new program run: a new sound folder (with files missing or broken when
    // faults are on), a new machine, a UTC clock started at a random time of day.
    void newRun()
    {
        // The discarded run's elapsed time is banked before the fixture goes.
        if (g_)
            doneMs_ += g_->tl.now();
        g_.reset();
        SoundSetup setup;
        if (o_.breakSounds)
            for (const char* name : kSoundNames) {
                // Each file is missing with 5% chance; of the rest, 5% are corrupted, about 4.75%
                // overall.
                if (chance(0.05))
                    setup.missing.insert(name);
                else if (chance(0.05))
                    setup.corrupted.insert(name);
            }
        utcBase_ = between(0, kDayMs - 1);
        g_.reset(new GameFixture(setup));
        ++r_.runs;
        // Runs once only, because kNoDeviceOpen makes the set non-empty afterwards.
        if (allowedErrors_.empty())
            probeErrorTexts();
        // A run lasts between 10 minutes and 3 hours of virtual time.
        runLength_ = between(10 * 60'000, 3 * kHourMs);
        // Zero forces run() to start an episode at once on the new machine.
        episodeEnd_ = 0;
        laneSet_ = speedSet_ = false;
        wasInGame_ = wasOffer_ = false;
        lastLevel_ = 0;
        lastEvent_ = "creation";
        // The fresh machine is checked before any input reaches it.
        check();
    }

    // How the next stretch goes: how often random input comes, how attentive the
    // player is, how often a sound file changes.
    void newEpisode()
    {
        // Random input alone, a player among much of it, an attentive player with a
        // little, a careful player with none, who gets through whole games, and one
        // who never steers, loses games and takes the offers.
        static const std::tuple<double, double, bool> kKinds[] = {
            {0.4, 0.0, true}, {0.1, 0.6, true}, {0.02, 0.97, true}, {0.003, 1.0, true}, {0.0, 1.0, true},
            {0.01, 1.0, false}};
        // Each tuple holds chaos, skill and whether the player steers.
        std::tie(chaos_, skill_, steers_) = pick(kKinds);
        faultRate_ = chance(0.5) ? 0.001 : 0.02;
        episodeEnd_ = g_->tl.now() + between(30'000, 20 * 60'000);
    }

    // The texts a missing and a broken sound file give, taken from the sound channel
    // itself, and the closed channel's.
    void probeErrorTexts()
    {
        // Returns the open error's text, or an empty string when the file opens.
        const auto textOf = [](const std::string& path) -> std::string {
            try {
                platform::openSoundFile(path);
            } catch (const std::exception& e) {
                return e.what();
            }
            return {};
        };
        allowedErrors_.insert(platform::kNoDeviceOpen);
        // PROBE.WAV does not exist yet, so this yields the missing-file text.
        allowedErrors_.insert(textOf(TEST_SOUND_DIR "PROBE.WAV"));
        // The same path now holds non-WAV bytes, giving the broken-file text.
        g_->folder.corrupt("PROBE");
        allowedErrors_.insert(textOf(TEST_SOUND_DIR "PROBE.WAV"));
        g_->folder.remove("PROBE");
        // Drops the empty string in case a probe opened without error, so an empty text is never
        // accepted.
        allowedErrors_.erase(std::string());
    }

    // ---- time ----

    int64_t randomWait()
    {
        const auto due = g_->tl.queue().nextDue();
        // 70% of the time it jumps exactly to the next pending tick; otherwise waits are short
        // (0–50 ms), medium (0–700 ms) or, one time in ten, up to 30 s.
        if (due && chance(0.7))
            return *due - g_->tl.now();
        const double r = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
        if (r < 0.3)
            return between(0, 50);
        if (r < 0.9)
            return between(0, 700);
        return between(0, 30'000);
    }

    // Time of day is (base + virtual ms) modulo a day: base 86,000,000 and t 1,000,000 give
    // 600,000 ms past midnight.
    void setUtc(int64_t t) { g_->utc.set(0, 0, 0, static_cast<int>((utcBase_ + t) % kDayMs)); }

    // Moves the clock on by ms, instant by instant: after each instant at which ticks
    // fall due, the invariants are checked and the player may act.
    void wait(int64_t ms)
    {
        const int64_t target = g_->tl.now() + ms;
        // nextDue is re-read on each pass, so ticks scheduled by the player's own input before
        // target are stepped through too.
        while (true) {
            const auto due = g_->tl.queue().nextDue();
            if (!due || *due > target)
                break;
            // UTC is set before the clock moves, so code running at that instant reads the
            // matching time of day.
            setUtc(*due);
            lastEvent_ = "tick";
            guard([&] { g_->tl.advanceTo(*due); });
            ++r_.instants;
            check();
            maybePlay();
        }
        setUtc(target);
        // Covers the rest of the span after the last due instant; with nothing due it is the only
        // advance.
        guard([&] { g_->tl.advanceTo(target); });
        maybePlay();
    }

    // ---- input ----

    template <typename Fn>
    void guard(Fn&& fn)
    {
        // Turning exceptions into failures lets the soak carry on with the same machine.
        try {
            fn();
        } catch (const std::exception& e) {
            fail(std::string("escaped an entry: ") + e.what());
        } catch (...) {
            fail("escaped an entry: an exception of unknown type");
        }
    }

    template <typename Fn>
    void input(const char* what, Fn&& fn)
    {
        // Counts the input, labels it for failure texts, runs it guarded, then checks invariants.
        ++r_.inputs;
        lastEvent_ = what;
        guard(std::forward<Fn>(fn));
        check();
    }

    void keyDown(uint16_t key) { input("key down", [&] { g_->keyDown(key); }); }
    void keyUp(uint16_t key) { input("key up", [&] { g_->keyUp(key); }); }
    void tap(uint16_t key)
    {
        keyDown(key);
        keyUp(key);
    }
    void press(Spot s, game::MouseButton b, bool dbl = false)
    {
        input("mouse press", [&] { g_->press(s.x, s.y, b, dbl); });
    }
    void release(Spot s, game::MouseButton b) { input("mouse release", [&] { g_->release(s.x, s.y, b); }); }
    void move(Spot s) { input("mouse move", [&] { g_->mouse.move(s.x, s.y, {}); }); }

    uint16_t randomKey()
    {
        static const uint16_t kArrows[] = {game::vk::Left, game::vk::Up, game::vk::Right, game::vk::Down};
        const double r = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
        // 25% CTRL, 60% an arrow, 15% one of kOtherKeys.
        if (r < 0.25)
            return game::vk::Control;
        if (r < 0.85)
            return pick(kArrows);
        return pick(kOtherKeys);
    }

    Spot randomSpot()
    {
        static const Spot kSpots[] = {kOnOff, kSound, kAcl, kBareCase};
        // 60% a known button or the bare case, otherwise any point, including 20 px outside the
        // client area.
        if (chance(0.6))
            return pick(kSpots);
        return {static_cast<int>(between(-20, face::kClientWidth + 20)),
                static_cast<int>(between(-20, face::kClientHeight + 20))};
    }

    game::MouseButton randomButton()
    {
        const double r = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
        // 80% left, 10% right, 10% middle.
        return r < 0.8 ? game::MouseButton::Left : r < 0.9 ? game::MouseButton::Right : game::MouseButton::Middle;
    }

    void randomInput()
    {
        // Cases 0 and 1 share a 20% weight for taps; every other case, including the default
        // (value 9), has 10%.
        switch (between(0, 9)) {
        case 0:
        case 1:
            tap(randomKey());
            break;
        case 2: {   // held with auto-repeat, released or not
            const uint16_t key = randomKey();
            keyDown(key);
            const int64_t repeats = between(0, 30);
            for (int64_t n = 0; n < repeats; ++n) {
                // The first repeat comes after 500 ms and later ones every 33 ms, like keyboard
                // auto-repeat.
                wait(n == 0 ? 500 : 33);
                keyDown(key);
            }
            // 15% of held keys are never released.
            if (!chance(0.15))
                keyUp(key);
            break;
        }
        case 3:
            keyDown(randomKey());   // its release is lost
            break;
        case 4:
            keyUp(randomKey());   // a release with no press
            break;
        case 5: {   // click
            const Spot s = randomSpot();
            const auto b = randomButton();
            press(s, b);
            release(s, b);
            break;
        }
        case 6: {   // double click
            const Spot s = randomSpot();
            press(s, game::MouseButton::Left);
            release(s, game::MouseButton::Left);
            press(s, game::MouseButton::Left, true);
            release(s, game::MouseButton::Left);
            break;
        }
        case 7: {   // hold, maybe dragged, maybe released elsewhere, maybe never
            const Spot s = randomSpot();
            const auto b = randomButton();
            press(s, b);
            const int64_t moves = between(0, 4);
            for (int64_t n = 0; n < moves; ++n) {
                wait(between(0, 800));
                move(randomSpot());
            }
            wait(between(0, 3000));
            // 20% of holds are never released; otherwise 70% are released at the pressed spot.
            if (!chance(0.2))
                release(chance(0.7) ? s : randomSpot(), b);
            break;
        }
        case 8:
            press(randomSpot(), randomButton());   // its release is lost
            break;
        default:
            if (chance(0.5))
                release(randomSpot(), randomButton());
            else
                move(randomSpot());
            break;
        }
    }

    void soundFault()
    {
        const std::string name = pick(kSoundNames);
        // Values 0 and 1 remove or corrupt, 2 to 4 restore, so three in five changes restore.
        switch (between(0, 4)) {   // restored more often than broken
        case 0:
            g_->folder.remove(name);
            break;
        case 1:
            g_->folder.corrupt(name);
            break;
        default:
            g_->folder.restore(name);
            break;
        }
        ++r_.soundFaults;
    }

    // ---- the player ----

    void maybePlay()
    {
        // Called after each tick instant and at the end of a wait, so skill is the chance of
        // acting at each.
        if (skill_ > 0 && chance(skill_))
            play();
    }

    // Plays with keys and clicks only, from what the LCD shows.
    void play()
    {
        game::TForm1& f = g_->form();
        if (!f.Acceso) {
            if (chance(0.3)) {
                press(kOnOff, game::MouseButton::Left);
                release(kOnOff, game::MouseButton::Left);
            }
            return;
        }
        if (!f.In_Gioco) {
            if (chance(0.5))
                tap(game::vk::Control);
            return;
        }
        // While the continue offer is up, CTRL is pressed only if takeOffer_ was drawn true during
        // play.
        if (f.Attesa_Continua) {
            if (takeOffer_)
                tap(game::vk::Control);
            return;
        }
        // Redrawn on each in-game call; the value last drawn decides the next offer.
        takeOffer_ = chance(0.7);
        // Steering happens only while Timer_Pista is enabled and the episode's player steers.
        if (!f.Timer_Pista.Enabled() || !steers_)
            return;
        // Taps Up at most three times, stopping once Velocita reaches 3.
        for (int n = 0; n < 3 && f.Velocita < 3; ++n)
            tap(game::vk::Up);
        // A lane counts as free when its picture in Avversari row 1 is hidden.
        const auto free = [&](int32_t lane) { return !f.Visible(f.Avversari[1][static_cast<size_t>(lane)]); };
        const bool left = f.Visible(E::Im_Chiave1) || f.Visible(E::Im_Pompa1);
        const bool right = f.Visible(E::Im_Chiave2) || f.Visible(E::Im_Pompa2);
        int32_t target = 0;
        if (left && free(1))
            target = 1;
        else if (right && free(3))
            target = 3;
        else
            for (int32_t lane : {f.Corsia, 2, 1, 3})
                if (lane >= 1 && lane <= 3 && free(lane)) {
                    target = lane;
                    break;
                }
        if (target == 0)
            return;
        // At most four taps, stopping if riding ends or the lane is reached.
        for (int n = 0; n < 4 && f.Timer_Pista.Enabled() && f.Corsia != target; ++n)
            tap(f.Corsia > target ? game::vk::Left : game::vk::Right);
        // CTRL is pressed only when the target was chosen for Im_Chiave1/Im_Pompa1 in lane 1 or
        // Im_Chiave2/Im_Pompa2 in lane 3.
        if ((target == 1 && left) || (target == 3 && right))
            tap(game::vk::Control);
    }

    // ---- invariants ----

    void fail(const std::string& what)
    {
        ++r_.failureCount;
        // Every failure is counted, but only the first keptFailures texts are stored.
        if (r_.failures.size() < o_.keptFailures) {
            std::ostringstream where;
            where << "run " << r_.runs << " at " << (g_ ? g_->tl.now() : 0) << " ms after " << lastEvent_ << ": "
                  << what;
            r_.failures.push_back(where.str());
        }
    }

    void check()
    {
        ++r_.checks;
        game::TForm1& f = g_->form();

        if (f.Livello < 0 || f.Livello > 6)
            fail("Livello is " + std::to_string(f.Livello));
        if (f.Traguardo < 0 || f.Traguardo > 500)
            fail("a level start with the target " + std::to_string(f.Traguardo));
        const std::string row = g_->row();
        // When positions 1–2 read "L-", position 3 must be a digit from 1 to 5: " L-3|" passes, "
        // L-6|" fails.
        if (row.compare(1, 2, "L-") == 0 && (row[3] < '1' || row[3] > '5'))
            fail("the level display reads '" + row + "'");

        // Latches once the lane is non-zero; before that, 0 is accepted, afterwards only 1 to 3.
        if (f.Corsia != 0)
            laneSet_ = true;
        if (laneSet_ && (f.Corsia < 1 || f.Corsia > 3))
            fail("lane " + std::to_string(f.Corsia));
        if (f.Velocita != 0)
            speedSet_ = true;
        if (speedSet_ && (f.Velocita < 1 || f.Velocita > 3))
            fail("speed " + std::to_string(f.Velocita));
        // While riding, only the current lane's bike may show: lane 2 expects ".M.".
        if (f.Timer_Pista.Enabled()) {
            std::string want = "...";
            if (f.Corsia >= 1 && f.Corsia <= 3)
                want[static_cast<size_t>(f.Corsia - 1)] = 'M';
            const std::string shown = bikes(f);
            if (shown != want)
                fail("riding in lane " + std::to_string(f.Corsia) + " with the bikes " + shown);
        }

        if (f.Vite < 0)
            fail("lives " + std::to_string(f.Vite));
        if (f.In_Gioco) {
            const int marks = f.Visible(E::Im_Errori1) + f.Visible(E::Im_Errori2) + f.Visible(E::Im_Errori3);
            // With Vite 3, Errori1–3 must show 2 marks plus the Errori4 frame; fewer marks are
            // tolerated only when sound faults are on.
            const int want = std::clamp(f.Vite - 1, 0, 3);
            const bool frame = f.Visible(E::Im_Errori4);
            if (!frame || marks > want || (!o_.breakSounds && marks != want))
                fail("lives " + std::to_string(f.Vite) + " with " + std::to_string(marks + frame) + " marks");
        }

        // The sound log: every level start is of a level from 1 to 5.
        for (const SoundEvent& e : g_->audio.events) {
            if (e.voice != 0 || e.kind != SoundEvent::Kind::Load)
                continue;
            if (e.source == TEST_SOUND_DIR "INIZIO.WAV" && f.In_Gioco && (f.Livello < 1 || f.Livello > 5))
                fail("a start tune for level " + std::to_string(f.Livello));
            // Each load of ERRORE.WAV on the first voice counts as one crash.
            if (e.source == TEST_SOUND_DIR "ERRORE.WAV")
                ++r_.crashes;
        }
        g_->audio.events.clear();   // the soak never takes from the log
        for (const std::string& text : g_->errors.shown) {
            ++r_.errorsShown;
            // An error text passes only when faults are on and it is one of the probed texts.
            if (!o_.breakSounds || !allowedErrors_.count(text))
                fail("error shown: " + text);
        }
        g_->errors.shown.clear();
        // Cleared so the move log does not grow over hours of play.
        g_->window.moves.clear();

        // Counts a game each time In_Gioco turns from false to true between checks.
        if (f.In_Gioco && !wasInGame_)
            ++r_.gamesStarted;
        // A continue is an offer seen at the last check that is gone while the game is still on.
        if (wasOffer_ && !f.Attesa_Continua && f.In_Gioco)
            ++r_.continues;
        // A level counts as completed when Livello rises by exactly one during a game; reaching 6
        // completes the game.
        if (f.In_Gioco && lastLevel_ >= 1 && f.Livello == lastLevel_ + 1) {
            ++r_.levelsCompleted;
            if (f.Livello == 6)
                ++r_.gamesCompleted;
        }
        // Kept for the edge tests at the next check.
        wasInGame_ = f.In_Gioco;
        wasOffer_ = f.Attesa_Continua;
        lastLevel_ = f.Livello;
    }

    const SoakOptions& o_;
    SoakReport& r_;
    std::mt19937_64 rng_;
    std::unique_ptr<GameFixture> g_;
    std::set<std::string> allowedErrors_;
    int64_t doneMs_ = 0;
    int64_t runLength_ = 0;
    int64_t episodeEnd_ = 0;
    int64_t utcBase_ = 0;
    double chaos_ = 0.02, skill_ = 1.0, faultRate_ = 0.0;
    bool steers_ = true;
    bool takeOffer_ = true;
    bool laneSet_ = false, speedSet_ = false;
    bool wasInGame_ = false, wasOffer_ = false;
    int32_t lastLevel_ = 0;
    // Names the last action, which each failure text quotes.
    const char* lastEvent_ = "";
};

} // namespace

SoakReport runSoak(const SoakOptions& options)
{
    SoakReport report;
    Soak(options, report).run();
    return report;
}

std::string describe(const SoakReport& r)
{
    std::ostringstream out;
    // Virtual milliseconds are shown as game-hours: 5,400,000 ms prints 1.5.
    out << "game-hours covered: " << static_cast<double>(r.virtualMs) / kHourMs << "\n"
        << "events: " << r.inputs + r.instants << " (input events " << r.inputs << ", tick instants "
        << r.instants << ")\n"
        << "invariant checks: " << r.checks << "\n"
        << "program runs: " << r.runs << "\n"
        << "games started: " << r.gamesStarted << ", levels completed: " << r.levelsCompleted
        << ", games completed: " << r.gamesCompleted << ", crashes: " << r.crashes
        << ", continues: " << r.continues << "\n"
        << "sound file changes: " << r.soundFaults << ", errors shown: " << r.errorsShown << "\n"
        << "invariant failures: " << r.failureCount << "\n";
    for (const std::string& f : r.failures)
        out << "  " << f << "\n";
    return out.str();
}

} // namespace gametest
