// The level start on the virtual clock: board, start tune, level display, start lights.
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using face::ElementId;
using gametest::GameFixture;
using gametest::kBareCase;
using gametest::kOnOff;
using gametest::kSound;
using gametest::SoundSetup;
using Names = std::vector<std::string>;
using Lit = std::set<std::string>;

namespace {

// What a fresh board shows once CTRL has set it up with sound on, before the zeros, the lights or
// any opponent.
const Lit kBoard{"Im_Cruscotto", "Im_Errori1",  "Im_Errori2",   "Im_Errori3",   "Im_Errori4",
                 "Im_Moto2",     "Im_Fuel3",    "Im_Linea3sx1", "Im_Linea3sx2", "Im_Linea3dx",
                 "Im_Linea2sx",  "Im_Linea2dx", "Im_Linea1sx",  "Im_Linea1dx"};

// Returns the union of the two sets; base is taken by value, so the caller's sets stay unchanged.
Lit plus(Lit base, const Lit& more)
{
    base.insert(more.begin(), more.end());
    return base;
}

struct LevelStart : ::testing::Test {
    GameFixture g;
    game::TForm1& f = g.form();

    // Switched on and idle, the creation's opens taken off the sound log.
    void SetUp() override
    {
        // The machine is switched on, and the sound lines from that switch-on are cleared before
        // each test.
        g.clickAt(kOnOff.x, kOnOff.y);
        ASSERT_TRUE(f.Acceso);
        g.audio.take();
    }
    // True when none of the level start's four timers is running: the start tune's timer and the
    // three light timers.
    bool chainStopped()
    {
        return !f.Timer_MusicaAvvio.Enabled() && !f.Timer_Semaforo1.Enabled() && !f.Timer_Semaforo2.Enabled() &&
               !f.Timer_Semaforo3.Enabled();
    }
};

// A new game from the idle picture, checked at every step of the timeline.
TEST(LevelStartTimeline, NewGame)
{
    // The whole timeline is checked once with sound on and once after the sound click has turned
    // it off.
    for (bool suono : {true, false}) {
        SCOPED_TRACE(suono ? "sound on" : "sound off");
        GameFixture h;
        h.clickAt(kOnOff.x, kOnOff.y);
        if (!suono)
            h.clickAt(kSound.x, kSound.y);
        const Lit icon = suono ? Lit{} : Lit{"Im_Suoni"};
        h.audio.take();
        // The local counterpart of effect in the level change tests: a load line always, and a
        // play line only with sound on.
        auto play = [&](const char* file, int64_t at) {
            Names out{std::string("MP1 load " TEST_SOUND_DIR) + file + ".WAV @" + std::to_string(at)};
            if (suono)
                out.push_back(std::string("MP1 play " TEST_SOUND_DIR) + file + ".WAV @" + std::to_string(at));
            return out;
        };

        h.keyDown(game::vk::Control);
        auto& hf = h.form();
        EXPECT_TRUE(hf.In_Gioco);
        EXPECT_TRUE(hf.Tasto_Libero);
        EXPECT_EQ(hf.Livello, 1);
        EXPECT_EQ(hf.Punteggio, 0);
        EXPECT_EQ(hf.Vite, 4);
        EXPECT_EQ(hf.Corsia, 2);
        EXPECT_EQ(hf.Benzina, 3);
        EXPECT_EQ(hf.Punti_Livello, 0);
        EXPECT_EQ(hf.Traguardo, 100);
        EXPECT_EQ(hf.Velocita, 0) << "riding sets the speed, not the level start";

        // Each step is checked 1 ms before its due time and at the due time, so a timer that fires
        // a millisecond early or late fails.
        const Lit lights{"Im_Semaforo1", "Im_Semaforo2", "Im_Semaforo3"};
        const struct {
            int64_t at;
            Lit lit;
            const char* row;
            Names timers;
            Names sounds;
        } steps[] = {
            {0, plus(plus(kBoard, icon), {"Im_Num00"}), "    |00", {"Timer_MusicaAvvio"}, play("INIZIO", 0)},
            {4124, plus(plus(kBoard, icon), {"Im_Num00"}), "    |00", {"Timer_MusicaAvvio"}, {}},
            {4125, plus(plus(kBoard, icon), lights), " L-1|", {"Timer_Semaforo1"}, play("SEMAFORO", 4125)},
            {5006, plus(plus(kBoard, icon), lights), " L-1|", {"Timer_Semaforo1"}, {}},
            {5007, plus(plus(kBoard, icon), {"Im_Semaforo2", "Im_Semaforo3"}), " L-1|", {"Timer_Semaforo2"}, {}},
            {6206, plus(plus(kBoard, icon), {"Im_Semaforo2", "Im_Semaforo3"}), " L-1|", {"Timer_Semaforo2"}, {}},
            {6207, plus(plus(kBoard, icon), {"Im_Semaforo3"}), " L-1|", {"Timer_Semaforo3"}, {}},
            {7606, plus(plus(kBoard, icon), {"Im_Semaforo3"}), " L-1|", {"Timer_Semaforo3"}, {}},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.at);
            h.tl.advanceTo(s.at);
            EXPECT_EQ(h.lcdLit(), s.lit);
            EXPECT_EQ(h.row(), s.row);
            EXPECT_EQ(h.enabledTimers(), s.timers);
            EXPECT_EQ(h.audio.take(), s.sounds);
        }

        // 7607: the last light goes out, the score (nothing for 0) and the zeros come
        // back and riding takes over the rest of the board.
        h.tl.advanceTo(7607);
        for (ElementId light : {ElementId::Im_Semaforo1, ElementId::Im_Semaforo2, ElementId::Im_Semaforo3})
            EXPECT_FALSE(hf.Visible(light));
        EXPECT_EQ(h.row(), "    |00");
        EXPECT_FALSE(hf.Timer_MusicaAvvio.Enabled());
        EXPECT_FALSE(hf.Timer_Semaforo1.Enabled());
        EXPECT_FALSE(hf.Timer_Semaforo2.Enabled());
        EXPECT_FALSE(hf.Timer_Semaforo3.Enabled());
        for (ElementId e : {ElementId::Im_Errori1, ElementId::Im_Errori2, ElementId::Im_Errori3,
                            ElementId::Im_Errori4, ElementId::Im_Moto2, ElementId::Im_Fuel3})
            EXPECT_TRUE(hf.Visible(e)) << gametest::elementName(e);
        EXPECT_FALSE(hf.Visible(ElementId::Im_GameOver));
        EXPECT_TRUE(h.errors.shown.empty());
    }
}

// From level 2 the score shows before and after the level display, but not during it.
TEST_F(LevelStart, LevelTwoKeepsTheScoreOnTheRowAroundTheLevelDisplay)
{
    // The level change left the rounded score on show.
    f.In_Gioco = true;
    f.Livello = 2;
    f.Punteggio = 100;
    f.Trasforma_Score(f.Punteggio);
    ASSERT_EQ(g.row(), " 100|00");
    // Prepara_Gioco sets the goal to 200, which is the level times 100, and keeps the score and
    // the level.
    g.call(&game::TForm1::Prepara_Gioco);
    EXPECT_EQ(f.Traguardo, 200);
    EXPECT_EQ(f.Punteggio, 100);
    EXPECT_EQ(f.Livello, 2);

    const std::pair<int64_t, const char*> row[] = {
        {0, " 100|00"}, {4124, " 100|00"}, {4125, " L-2|"}, {7606, " L-2|"}, {7607, " 100|00"},
    };
    for (const auto& [at, reads] : row) {
        g.tl.advanceTo(at);
        EXPECT_EQ(g.row(), reads) << "at " << at;
    }
    EXPECT_TRUE(chainStopped());
}

TEST_F(LevelStart, WithoutTheStartTuneTheBoardIsSetAndNothingRuns)
{
    // With INIZIO gone, the failed open shows one error and leaves the board set but with no timer
    // running.
    g.folder.remove("INIZIO");
    g.keyDown(game::vk::Control);
    ASSERT_EQ(g.errors.shown.size(), 1u);
    EXPECT_FALSE(g.errors.shown[0].empty());
    EXPECT_EQ(g.lcdLit(), plus(kBoard, {"Im_Num00"}));
    EXPECT_EQ(f.Vite, 4);
    EXPECT_EQ(f.Corsia, 2);
    EXPECT_EQ(f.Benzina, 3);
    EXPECT_EQ(f.Traguardo, 100);
    EXPECT_TRUE(f.In_Gioco) << "the start key's own steps stand";
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_FALSE(f.MediaPlayer1.isOpen());
    // The failed start tune is closed at time 0, so the player is left with no open file.
    EXPECT_EQ(g.audio.take(true), (Names{"MP1 close " TEST_SOUND_DIR "INIZIO.WAV @0"}));

    const auto board = g.visibility();
    // Nothing is left to change the board, so 30 s later it is the same and no error repeats.
    g.tl.advance(30000);
    EXPECT_EQ(g.visibility(), board);
    EXPECT_EQ(g.errors.shown.size(), 1u);
    EXPECT_EQ(g.row(), "    |00");
}

TEST_F(LevelStart, WithoutTheLightsSoundTheStepRepeatsWithItsError)
{
    // With SEMAFORO missing, the start tune plays normally and no error comes before 4125.
    g.folder.remove("SEMAFORO");
    g.keyDown(game::vk::Control);
    g.tl.advanceTo(4124);
    EXPECT_TRUE(g.errors.shown.empty());

    for (int repeat = 1; repeat <= 3; ++repeat) {
        SCOPED_TRACE(repeat);
        // The step fires at 4125, 8250 and 12375, each time with the same error, the lights lit, "
        // L-1|" on the row and the start tune's timer still running.
        g.tl.advanceTo(4125LL * repeat);
        EXPECT_EQ(g.errors.shown.size(), static_cast<size_t>(repeat));
        EXPECT_EQ(g.errors.shown.back(), g.errors.shown.front());
        EXPECT_EQ(g.lcdLit(), plus(kBoard, {"Im_Semaforo1", "Im_Semaforo2", "Im_Semaforo3"}));
        EXPECT_EQ(g.row(), " L-1|");
        EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaAvvio"});
        // This lands 1 ms before the next repeat, to show that no error comes in between.
        g.tl.advance(4124);
        EXPECT_EQ(g.errors.shown.size(), static_cast<size_t>(repeat)) << "nothing in between";
    }
    EXPECT_FALSE(f.Timer_Semaforo1.Enabled());
    EXPECT_FALSE(f.MediaPlayer1.isOpen());
}

// The blink stops before the start tune is opened: a start tune that cannot be
// opened leaves the gauge full and steady too.
TEST(LevelStartBlink, StopsTheLowFuelBlinkingAndShowsAFullGauge)
{
    // The gauge is caught mid-blink with one fuel unit; Prepara_Gioco stops the blink and shows a
    // full gauge whether or not the start tune opens.
    for (bool tune : {true, false}) {
        SCOPED_TRACE(tune ? "with the start tune" : "without the start tune");
        GameFixture g;
        auto& f = g.form();
        g.clickAt(kOnOff.x, kOnOff.y);
        if (!tune)
            g.folder.remove("INIZIO");
        f.In_Gioco = true;
        f.Livello = 3;
        f.Benzina = 1;
        f.Show(ElementId::Im_Fuel1);   // caught mid-blink
        f.Timer_LampeggioBenzina.setEnabled(true);
        g.call(&game::TForm1::Prepara_Gioco);
        EXPECT_EQ(g.errors.shown.size(), tune ? 0u : 1u);
        EXPECT_FALSE(f.Timer_LampeggioBenzina.Enabled());
        EXPECT_EQ(f.Benzina, 3);
        EXPECT_EQ(g.enabledTimers(), tune ? Names{"Timer_MusicaAvvio"} : Names{});
        // Samples 1000 ms apart cover a full blink period, so a blink still running would show up.
        for (int64_t at : {0, 1000, 2000, 3000}) {
            g.tl.advanceTo(at);
            EXPECT_FALSE(f.Visible(ElementId::Im_Fuel1)) << "at " << at;
            EXPECT_FALSE(f.Visible(ElementId::Im_Fuel2)) << "at " << at;
            EXPECT_TRUE(f.Visible(ElementId::Im_Fuel3)) << "at " << at;
        }
    }
}

TEST_F(LevelStart, LeavesWhatTheCallerLeftShowing)
{
    f.In_Gioco = true;
    f.Livello = 2;
    for (ElementId e : {ElementId::Im_Avv11, ElementId::Im_Avv42, ElementId::Im_Chiave2, ElementId::Im_Pompa1,
                        ElementId::Im_Speed2, ElementId::Im_Moto3})
        f.Show(e);
    g.call(&game::TForm1::Prepara_Gioco);
    // By 7606 the speed and bike elements the test showed are dark, while the opponents, the key
    // and the pump it showed are still lit.
    g.tl.advanceTo(7606);
    for (ElementId e : {ElementId::Im_Avv11, ElementId::Im_Avv42, ElementId::Im_Chiave2, ElementId::Im_Pompa1})
        EXPECT_TRUE(f.Visible(e)) << gametest::elementName(e);
    EXPECT_FALSE(f.Visible(ElementId::Im_Speed2));
    EXPECT_FALSE(f.Visible(ElementId::Im_Moto3));
}

TEST_F(LevelStart, CtrlWhileOffOnlyHidesTheStartButton)
{
    // A second click switches the machine off; the sound lines from that click are then cleared.
    g.clickAt(kOnOff.x, kOnOff.y);
    ASSERT_FALSE(f.Acceso);
    g.audio.take();
    auto before = g.visibility();
    g.keyDown(game::vk::Control);
    EXPECT_FALSE(f.Visible(ElementId::Im_Start));
    // The start button is left out of the comparison, since it is the only element the key is
    // expected to change.
    before[static_cast<size_t>(ElementId::Im_Start)] = false;
    EXPECT_EQ(g.visibility(), before);
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_FALSE(f.Tasto_Libero);
    EXPECT_EQ(f.Livello, 0);
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_EQ(g.audio.take(true), Names{});

    // Releasing the key shows the start button again and sets the latch.
    g.keyUp(game::vk::Control);
    EXPECT_TRUE(f.Visible(ElementId::Im_Start));
    EXPECT_TRUE(f.Tasto_Libero);
}

TEST_F(LevelStart, AnyKeyReleaseBringsTheStartButtonBackAndSetsTheLatch)
{
    g.keyDown(game::vk::Control);
    g.keyDown(game::vk::Left);
    EXPECT_FALSE(f.Tasto_Libero);
    EXPECT_FALSE(f.Visible(ElementId::Im_Start));
    // 65 is a key other than CTRL; its release alone brings the button back and sets the latch,
    // even while CTRL is still held.
    g.keyUp(65);   // some other key, CTRL still held
    EXPECT_TRUE(f.Visible(ElementId::Im_Start));
    EXPECT_TRUE(f.Tasto_Libero);
}

// Keys during the 7607 ms change nothing but the start button's look and the latch.
TEST_F(LevelStart, KeysDuringTheSequenceChangeNothing)
{
    // The press and release leave the latch set, so each later press is a fresh one.
    g.keyDown(game::vk::Control);
    g.keyUp(game::vk::Control);
    g.audio.take();
    // The sample times cover the start tune, the level display and each light, up to 7606, the
    // last millisecond before riding.
    for (int64_t at : {100, 4125, 4200, 5500, 6500, 7606}) {
        for (uint16_t key : {game::vk::Control, game::vk::Left, game::vk::Right, game::vk::Up, game::vk::Down}) {
            SCOPED_TRACE("key " + std::to_string(key) + " at " + std::to_string(at));
            g.tl.advanceTo(at);
            const auto before = g.visibility();
            const std::string row = g.row();
            const Names timers = g.enabledTimers();
            std::vector<int64_t> due;
            // Each running timer's due time, or -1 for a stopped one, so any restarted countdown
            // shows up as a changed value.
            for (auto* t : g.timers())
                due.push_back(t->running() ? t->dueAt() : -1);
            const auto vars = std::vector<int32_t>{f.Livello, f.Punteggio, f.Vite, f.Corsia, f.Benzina,
                                                   f.Velocita, f.Traguardo, f.Punti_Livello};
            g.audio.take();

            g.keyDown(key);
            auto after = g.visibility();
            // The start button's look may change on a key-down, so its earlier value is copied in
            // before the comparison.
            after[static_cast<size_t>(ElementId::Im_Start)] = before[static_cast<size_t>(ElementId::Im_Start)];
            EXPECT_EQ(after, before);
            EXPECT_EQ(g.row(), row);
            EXPECT_EQ(g.enabledTimers(), timers);
            std::vector<int64_t> dueAfter;
            for (auto* t : g.timers())
                dueAfter.push_back(t->running() ? t->dueAt() : -1);
            EXPECT_EQ(dueAfter, due) << "no countdown restarted";
            EXPECT_EQ((std::vector<int32_t>{f.Livello, f.Punteggio, f.Vite, f.Corsia, f.Benzina, f.Velocita,
                                            f.Traguardo, f.Punti_Livello}),
                      vars);
            EXPECT_TRUE(f.In_Gioco);
            EXPECT_EQ(g.audio.take(true), Names{});
            // The release comes before the next key, so each press is checked from the same
            // latched state.
            g.keyUp(key);
        }
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

TEST_F(LevelStart, OnOffPressMidSequenceStopsEverything)
{
    g.keyDown(game::vk::Control);
    // At 5500 the second light timer is running, between 5007 and 6207.
    g.tl.advanceTo(5500);
    const auto board = g.visibility();
    g.audio.take();
    // Pressed on the on/off spot and released on the bare case, the machine stays on while the
    // game stops.
    g.press(kOnOff.x, kOnOff.y);
    g.release(kBareCase.x, kBareCase.y);
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_TRUE(f.Acceso);
    // The lights sound that was playing is stopped at 5500.
    EXPECT_EQ(g.audio.take(), (Names{"MP1 stop " TEST_SOUND_DIR "SEMAFORO.WAV @5500"}));
    EXPECT_EQ(g.visibility(), board);
    g.tl.advance(30000);
    EXPECT_EQ(g.visibility(), board) << "no light goes out any more";
    EXPECT_EQ(g.row(), " L-1|");

    // A new game from there starts over at level 1.
    g.keyDown(game::vk::Control);
    EXPECT_EQ(f.Livello, 1);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaAvvio"});
    g.tl.advance(4125);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_Semaforo1"});
}

} // namespace
