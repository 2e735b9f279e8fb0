// Riding on the virtual clock: the bike put on the road, the track-side stripes and
// the traffic tick (crash test, scoring, level target, moving down, new row, sound).
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using face::ElementId;
using gametest::GameFixture;
using gametest::kRideStart;
using gametest::kOnOff;
using gametest::kSound;
using gametest::SoundSetup;
using E = ElementId;
using Names = std::vector<std::string>;
using Lit = std::set<std::string>;

// The traffic as "row4|row3|row2|row1", each row lanes 1 to 3, 'x' for an opponent.
std::string road(game::TForm1& f)
{
    std::string out;
    for (size_t row = 4; row >= 1; --row) {
        for (size_t lane = 1; lane <= 3; ++lane)
            out += f.Visible(f.Avversari[row][lane]) ? 'x' : '.';
        if (row > 1)
            out += '|';
    }
    return out;
}

void setRoad(game::TForm1& f, const std::string& picture)
{
    for (size_t row = 4; row >= 1; --row)
        for (size_t lane = 1; lane <= 3; ++lane)
            f.SetVisible(f.Avversari[row][lane], picture[(4 - row) * 4 + lane - 1] == 'x');
}

// Which stripe rows show, nearest the horizon first ("3", "21", ...); '?' when the
// pieces of a row disagree.
std::string stripes(game::TForm1& f)
{
    std::string out;
    const bool r3 = f.Visible(E::Im_Linea3sx1);
    if (r3 != f.Visible(E::Im_Linea3sx2) || r3 != f.Visible(E::Im_Linea3dx))
        return "?";
    const bool r2 = f.Visible(E::Im_Linea2sx);
    if (r2 != f.Visible(E::Im_Linea2dx))
        return "?";
    const bool r1 = f.Visible(E::Im_Linea1sx);
    if (r1 != f.Visible(E::Im_Linea1dx))
        return "?";
    if (r3)
        out += '3';
    if (r2)
        out += '2';
    if (r1)
        out += '1';
    return out;
}

// Sets the clock to the first reading of the day at which pred holds: every draw
// depends on the clock reading alone.
void setClockWhere(GameFixture& g, const std::function<bool(game::TForm1&)>& pred)
{
    for (int ms = 0; ms < 86400000; ++ms) {
        g.utc.set(0, 0, 0, ms);
        if (pred(g.form()))
            return;
    }
    FAIL() << "no clock reading fits";
}

// The pattern row that a traffic tick at speed v draws at the clock's reading.
int32_t drawnRow(game::TForm1& f, int32_t v) { return f.Estrai_Numero(14 - 2 * v) + 1; }

// A clock at which every speed draws an empty row: the road stays as a test sets it.
void quietClock(GameFixture& g)
{
    setClockWhere(g, [](game::TForm1& f) { return drawnRow(f, 1) > 6 && drawnRow(f, 2) > 6 && drawnRow(f, 3) > 6; });
}

size_t count(const Names& log, const std::string& part)
{
    size_t n = 0;
    for (const std::string& line : log)
        n += line.find(part) != std::string::npos;
    return n;
}

// Riding after a real new game and level start, on a quiet clock.
struct Riding : ::testing::Test {
    GameFixture g;
    game::TForm1& f = g.form();

    void SetUp() override
    {
        quietClock(g);
        g.startRide();
        ASSERT_TRUE(f.Timer_Pista.Enabled());
        g.audio.take();
    }
    void press(uint16_t key) { g.tap(key); }
    // At most two presses; a key that does not act fails here instead of looping.
    void speedTo(int32_t v)
    {
        for (int n = 0; n < 2 && f.Velocita != v; ++n)
            press(f.Velocita < v ? game::vk::Up : game::vk::Down);
        ASSERT_EQ(f.Velocita, v);
    }
    // Runs time up to the next traffic tick, included.
    void tick() { g.tl.advanceTo(f.Timer_Avversari.dueAt()); }
};

// ---- Proc_Gioca ----------------------------------------------------------------------

TEST(ProcGioca, PutsTheBikeOnTheRoadWhateverTheBoardWas)
{
    GameFixture g;
    auto& f = g.form();
    g.clickAt(kOnOff.x, kOnOff.y);
    f.In_Gioco = true;
    f.Vite = 4;
    f.Benzina = 3;
    // A board left as the level start and a fast ride leave it.
    f.Corsia = 3;
    f.Velocita = 3;
    f.Timer_Pista.setInterval(100);
    f.Timer_Avversari.setInterval(350);
    for (E e : {E::Im_Moto1, E::Im_Moto3, E::Im_Speed2, E::Im_Speed3, E::Im_Linea3sx1, E::Im_Linea3sx2,
                E::Im_Linea3dx, E::Im_Linea2sx, E::Im_Linea2dx, E::Im_Linea1sx, E::Im_Linea1dx, E::Im_Avv11,
                E::Im_Avv42, E::Im_Chiave2, E::Im_Pompa1})
        f.Show(e);
    g.tl.advanceTo(1000);
    g.audio.take();

    g.call(&game::TForm1::Proc_Gioca);

    EXPECT_EQ(f.Corsia, 2);
    EXPECT_EQ(f.Velocita, 1);
    EXPECT_EQ(f.Timer_Pista.Interval(), 380);
    EXPECT_EQ(f.Timer_Avversari.Interval(), 600);
    EXPECT_EQ(g.lcdLit(), (Lit{"Im_Cruscotto", "Im_GameOver", "Im_Num00", "Im_Moto2", "Im_Speed1", "Im_Linea3sx1",
                               "Im_Linea3sx2", "Im_Linea3dx", "Im_Avv11", "Im_Avv42", "Im_Chiave2", "Im_Pompa1"}))
        << "opponents and pit signals are left alone";
    EXPECT_EQ(g.enabledTimers(), (Names{"Timer_Pista", "Timer_Avversari", "Timer_Benzina"}));
    EXPECT_EQ(f.Timer_Pista.dueAt(), 1380);
    EXPECT_EQ(f.Timer_Avversari.dueAt(), 1600);
    EXPECT_EQ(f.Timer_Benzina.dueAt(), 51000);
    EXPECT_EQ(g.audio.take(true), Names{});
    EXPECT_TRUE(g.errors.shown.empty());
}

// The pit cycles are armed below four lives and below a full tank. At 12:34:56.789
// UTC a draw of 36 gives 17 and a draw of 26 gives 12.
TEST(ProcGioca, ArmsThePitCyclesByLivesAndFuel)
{
    const struct {
        int32_t vite, benzina;
        int32_t chiaveMs, pompaMs;   // 0: not started
    } cases[] = {
        {4, 3, 0, 0}, {5, 4, 0, 0}, {3, 3, 27000, 0}, {4, 2, 0, 22000}, {1, 1, 27000, 22000}, {3, 0, 27000, 22000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Vite " + std::to_string(c.vite) + " Benzina " + std::to_string(c.benzina));
        GameFixture g;
        auto& f = g.form();
        g.utc.set(12, 34, 56, 789);
        g.clickAt(kOnOff.x, kOnOff.y);
        f.In_Gioco = true;
        f.Vite = c.vite;
        f.Benzina = c.benzina;
        g.tl.advanceTo(500);
        g.call(&game::TForm1::Proc_Gioca);
        EXPECT_EQ(f.Timer_ChiaveOn.Enabled(), c.chiaveMs != 0);
        EXPECT_EQ(f.Timer_PompaOn.Enabled(), c.pompaMs != 0);
        if (c.chiaveMs) {
            EXPECT_EQ(f.Timer_ChiaveOn.Interval(), c.chiaveMs);
            EXPECT_EQ(f.Timer_ChiaveOn.dueAt(), 500 + c.chiaveMs);
        }
        if (c.pompaMs) {
            EXPECT_EQ(f.Timer_PompaOn.Interval(), c.pompaMs);
            EXPECT_EQ(f.Timer_PompaOn.dueAt(), 500 + c.pompaMs);
        }
    }
}

// ---- stripes ----------------------------------------------------------------------

TEST_F(Riding, StripesRunFromTheHorizonOneRowPerStepAtEachSpeed)
{
    const struct {
        int32_t speed;
        int64_t interval;
    } cases[] = {{1, 380}, {2, 250}, {3, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed));
        g.call(&game::TForm1::Proc_Gioca);   // back to the far row alone
        ASSERT_EQ(stripes(f), "3");
        speedTo(c.speed);
        const int64_t from = f.Timer_Pista.dueAt() - c.interval;
        const char* const cycle[] = {"2", "1", "3", "2", "1", "3"};
        for (int step = 1; step <= 6; ++step) {
            SCOPED_TRACE(step);
            g.tl.advanceTo(from + step * c.interval - 1);
            EXPECT_EQ(stripes(f), step == 1 ? "3" : cycle[step - 2]);
            g.tl.advanceTo(from + step * c.interval);
            EXPECT_EQ(stripes(f), cycle[step - 1]);
        }
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

// ---- traffic --------------------------------------------------------------------

TEST_F(Riding, OpponentsMoveDownOneRowPerTickAndScoreAsTheyLeave)
{
    setRoad(f, "x..|..x|x.x|...");
    const struct {
        int64_t at;
        const char* road;
        int32_t score;
        const char* row;
    } steps[] = {
        {kRideStart + 599, "x..|..x|x.x|...", 0, "    |00"},
        {kRideStart + 600, "...|x..|..x|x.x", 0, "    |00"},
        {kRideStart + 1200, "...|...|x..|..x", 2, "   2|00"},
        {kRideStart + 1800, "...|...|...|x..", 3, "   3|00"},
        {kRideStart + 2400, "...|...|...|...", 4, "   4|00"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        g.tl.advanceTo(s.at);
        EXPECT_EQ(road(f), s.road);
        EXPECT_EQ(f.Punteggio, s.score);
        EXPECT_EQ(f.Punti_Livello, s.score);
        EXPECT_EQ(g.row(), s.row);
    }
    EXPECT_TRUE(f.Timer_Avversari.Enabled());
    EXPECT_TRUE(g.errors.shown.empty());
}

// Each drawn row k of the patterns lands on the horizon; the faster the ride, the
// fewer (empty) rows can be drawn.
TEST_F(Riding, NewRowComesFromThePatternDrawnForTheSpeed)
{
    const char* const pattern[] = {"", "x..", ".x.", "..x", "xx.", "x.x", ".xx",
                                   "...", "...", "...", "...", "...", "..."};
    for (int32_t v = 1; v <= 3; ++v) {
        speedTo(v);
        for (int32_t k = 1; k <= 14 - 2 * v; ++k) {
            SCOPED_TRACE("speed " + std::to_string(v) + " pattern " + std::to_string(k));
            setClockWhere(g, [&](game::TForm1& form) { return drawnRow(form, v) == k; });
            setRoad(f, "...|...|...|...");
            tick();
            EXPECT_EQ(road(f), std::string(pattern[k]) + "|...|...|...");
        }
    }
    EXPECT_EQ(f.Punteggio, 0);
    EXPECT_TRUE(g.errors.shown.empty());
}

TEST_F(Riding, ASpeedChangeChangesTheDrawAtOnceAndLeavesTheRoadAlone)
{
    setClockWhere(g, [](game::TForm1& form) { return drawnRow(form, 1) > 6 && drawnRow(form, 3) <= 6; });
    tick();
    EXPECT_EQ(road(f), "...|...|...|...") << "an empty row at speed 1";
    setRoad(f, "...|x..|...|..x");
    speedTo(3);
    EXPECT_EQ(road(f), "...|x..|...|..x");
    tick();
    EXPECT_NE(road(f).substr(0, 3), "...") << "the same clock draws an opponent at speed 3";
    EXPECT_EQ(road(f).substr(3), "|...|x..|...");
    EXPECT_EQ(f.Punteggio, 3);
}

// The crash test comes first: an opponent in front of the bike crashes it and nothing
// else of the tick happens; any other front-row opponent scores the tick's speed.
TEST_F(Riding, FrontRowCrashesInTheBikesLaneAndScoresElsewhere)
{
    const struct {
        int32_t lane, speed;
        const char* front;
        bool crash;
        int32_t score;
        const char* row;
    } cases[] = {
        {2, 1, "x..", false, 1, "   1|00"}, {2, 3, "x.x", false, 6, "   6|00"}, {3, 2, "xx.", false, 4, "   4|00"},
        {1, 1, "x.x", true, 0, "    |00"},  {2, 3, ".x.", true, 0, "    |00"},  {3, 2, ".xx", true, 0, "    |00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.front) + " lane " + std::to_string(c.lane) + " speed " + std::to_string(c.speed));
        GameFixture h;
        quietClock(h);
        h.startRide();
        auto& hf = h.form();
        for (int n = 0; n < 2 && hf.Corsia != c.lane; ++n)
            h.tap(hf.Corsia < c.lane ? game::vk::Right : game::vk::Left);
        for (int n = 0; n < 2 && hf.Velocita != c.speed; ++n)
            h.tap(game::vk::Up);
        ASSERT_EQ(hf.Corsia, c.lane);
        ASSERT_EQ(hf.Velocita, c.speed);
        const std::string start = std::string("...|.x.|...|") + c.front;
        setRoad(hf, start);
        h.audio.take();
        const int64_t at = hf.Timer_Avversari.dueAt();
        h.tl.advanceTo(at);

        EXPECT_EQ(hf.Punteggio, c.score);
        EXPECT_EQ(hf.Punti_Livello, c.score);
        EXPECT_EQ(h.row(), c.row);
        const Names sounds = h.audio.take();
        if (c.crash) {
            EXPECT_EQ(road(hf), start) << "nothing moves";
            EXPECT_FALSE(hf.Timer_Pista.Enabled());
            EXPECT_FALSE(hf.Timer_Avversari.Enabled());
            EXPECT_TRUE(hf.Timer_MusicaErrore.Enabled());
            EXPECT_EQ(count(sounds, "TEMPO"), 0u);
            EXPECT_EQ(count(sounds, "MP1 play " TEST_SOUND_DIR "ERRORE.WAV @" + std::to_string(at)), 1u);
        } else {
            EXPECT_EQ(road(hf), "...|...|.x.|...");
            EXPECT_TRUE(hf.Timer_Avversari.Enabled());
            EXPECT_FALSE(hf.Timer_MusicaErrore.Enabled());
            EXPECT_EQ(sounds, (Names{"TEMPO play " TEST_SOUND_DIR "TEMPO.WAV @" + std::to_string(at)}));
        }
        EXPECT_TRUE(h.errors.shown.empty());
    }
}

// The player has the whole interval while an opponent is on the front row: moving
// into its lane crashes at the next tick, moving out of it scores.
TEST_F(Riding, TheLaneAtTheMomentOfTheTickDecides)
{
    setRoad(f, "...|...|..x|...");
    tick();
    ASSERT_EQ(road(f), "...|...|...|..x");
    press(game::vk::Right);
    ASSERT_EQ(f.Corsia, 3);
    tick();
    EXPECT_TRUE(f.Timer_MusicaErrore.Enabled()) << "moved into the opponent";
    EXPECT_EQ(f.Punteggio, 0);

    g.call(&game::TForm1::Azzera_Timer);
    g.call(&game::TForm1::Proc_Gioca);
    setRoad(f, "...|...|...|.x.");
    press(game::vk::Left);
    tick();
    EXPECT_FALSE(f.Timer_MusicaErrore.Enabled()) << "moved out in time";
    EXPECT_EQ(f.Punteggio, 1);
}

TEST_F(Riding, AnOpponentScoresTheSpeedOfTheTickItLeavesAt)
{
    setRoad(f, "...|...|x..|...");
    tick();   // at speed 1 it comes to the front row
    speedTo(3);
    tick();
    EXPECT_EQ(f.Punteggio, 3);
    setRoad(f, "...|...|..x|...");
    tick();
    speedTo(2);
    tick();
    EXPECT_EQ(f.Punteggio, 5);
}

// Each opponent passed puts the score on the row. Reaching the level's target keeps
// the completed hundreds and changes level; the tick still moves the road, draws the
// new row and sounds. A second opponent in the same tick scores and changes level again.
TEST_F(Riding, ReachingTheTargetCutsTheScoreAndChangesLevelAndTheTickGoesOn)
{
    const struct {
        int32_t punteggio, punti, traguardo, speed;
        const char* front;
        int32_t punteggioAfter, puntiAfter;
        const char* row;
        size_t levelChanges;
    } cases[] = {
        {99, 99, 100, 1, "x..", 100, 100, " 100|00", 1},
        {298, 198, 200, 3, "..x", 300, 201, " 300|00", 1},
        {1498, 498, 500, 2, "x..", 1500, 500, "1500|00", 1},
        {598, 298, 300, 3, "x.x", 600, 304, " 600|00", 2},   // first reaches it, second again
        {596, 296, 300, 3, "x.x", 600, 302, " 600|00", 1},   // only the second reaches it
        {50, 50, 100, 2, "x.x", 54, 54, "  54|00", 0},
        // Past level 1 the score and the level's points differ: the row shows the score.
        {1234, 34, 500, 2, "x..", 1236, 36, "1236|00", 0},
        {105, 5, 200, 3, "x.x", 111, 11, " 111|00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.punteggio) + " + " + c.front);
        g.call(&game::TForm1::Azzera_Timer);
        g.call(&game::TForm1::Proc_Gioca);
        speedTo(c.speed);
        f.Punteggio = c.punteggio;
        f.Punti_Livello = c.punti;
        f.Traguardo = c.traguardo;
        setRoad(f, std::string("...|x..|.x.|") + c.front);
        setClockWhere(g, [&](game::TForm1& form) { return drawnRow(form, c.speed) == 3; });
        g.audio.take();
        const int64_t at = f.Timer_Avversari.dueAt();
        g.tl.advanceTo(at);

        EXPECT_EQ(f.Punteggio, c.punteggioAfter);
        EXPECT_EQ(f.Punti_Livello, c.puntiAfter);
        EXPECT_EQ(g.row(), c.row);
        EXPECT_EQ(road(f), "..x|...|x..|.x.") << "moved down and a new row drawn";
        const Names sounds = g.audio.take();
        EXPECT_EQ(count(sounds, "MP1 load " TEST_SOUND_DIR "LIVELLO.WAV"), c.levelChanges);
        EXPECT_EQ(count(sounds, "TEMPO play " TEST_SOUND_DIR "TEMPO.WAV @" + std::to_string(at)), 1u);
        EXPECT_EQ(f.Timer_Pista.Enabled(), c.levelChanges == 0);
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

// ---- tick sound -------------------------------------------------------------------

TEST_F(Riding, TheTickSoundsOnlyWithSoundOn)
{
    tick();
    const int64_t first = g.tl.now();
    EXPECT_EQ(g.audio.take(), (Names{"TEMPO play " TEST_SOUND_DIR "TEMPO.WAV @" + std::to_string(first)}));
    g.clickAt(kSound.x, kSound.y);
    ASSERT_FALSE(f.Suono);
    g.audio.take();
    setRoad(f, "...|x..|...|...");
    tick();
    tick();
    EXPECT_EQ(g.audio.take(true), Names{}) << "nothing at all with sound off";
    EXPECT_EQ(road(f), "...|...|...|x..") << "the traffic runs on";
}

// Without the tick's file the channel is not open: every tick with sound on reports
// the error after the road has moved, and riding goes on.
TEST(RidingWithoutTickSound, EachTickReportsAfterTheRoadMoved)
{
    GameFixture g(SoundSetup{{"TEMPO"}, {}});
    auto& f = g.form();
    ASSERT_EQ(g.errors.shown.size(), 1u) << "the open at creation";
    ASSERT_FALSE(f.MediaPlayerTempo.isOpen());
    setClockWhere(g, [](game::TForm1& form) { return drawnRow(form, 1) == 2; });
    g.clickAt(kOnOff.x, kOnOff.y);
    g.keyDown(game::vk::Control);
    g.keyUp(game::vk::Control);
    g.tl.advanceTo(7607);
    ASSERT_EQ(g.errors.shown.size(), 1u);

    setRoad(f, "...|...|...|x..");
    const char* const roads[] = {".x.|...|...|...", ".x.|.x.|...|...", ".x.|.x.|.x.|..."};
    for (size_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        g.tl.advanceTo(7607 + 600 * static_cast<int64_t>(n));
        EXPECT_EQ(road(f), roads[n - 1]);
        ASSERT_EQ(g.errors.shown.size(), 1 + n);
        EXPECT_EQ(g.errors.shown.back(), platform::kNoDeviceOpen);
        EXPECT_TRUE(f.Timer_Avversari.Enabled());
        EXPECT_TRUE(f.Timer_Pista.Enabled());
    }
    EXPECT_EQ(f.Punteggio, 1);

    g.clickAt(kSound.x, kSound.y);
    g.tl.advance(600);
    EXPECT_EQ(g.errors.shown.size(), 4u) << "with sound off the tick does not play";
}

} // namespace
