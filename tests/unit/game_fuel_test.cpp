// Fuel and pit services on the virtual clock: the fuel count and its gauge, the
// low-fuel blink, the wrench and pump cycles and the two collections.
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using face::ElementId;
using gametest::GameFixture;
using gametest::kOnOff;
using Names = std::vector<std::string>;
using E = ElementId;

namespace {

// Clock readings and what the draws give at them (side: 0 left, 1 right).
struct Reading {
    int h, m, s, ms;
    int side;
    int32_t chiaveWait, pompaWait;   // (draw + 10) * 1000
};
constexpr Reading kAtMidnight{0, 0, 0, 0, 0, 10000, 10000};
constexpr Reading kAfternoon{12, 34, 56, 789, 0, 27000, 22000};
constexpr Reading kMorning{6, 0, 0, 0, 1, 34000, 27000};

Names effect(const char* file, int64_t at, bool suono, bool stopFirst)
{
    const std::string tail = std::string(" " TEST_SOUND_DIR) + file + ".WAV @" + std::to_string(at);
    Names out{"MP1 load" + tail};
    if (suono) {
        if (stopFirst)
            out.push_back("MP1 stop" + tail);
        out.push_back("MP1 play" + tail);
    }
    return out;
}

struct Fuel : ::testing::Test {
    GameFixture g;
    game::TForm1& f = g.form();

    // Switched on, in a game at level 1 with the board of a level start: four lives,
    // a full tank, the bike in the middle lane.
    void SetUp() override
    {
        g.clickAt(kOnOff.x, kOnOff.y);
        ASSERT_TRUE(f.Acceso);
        f.In_Gioco = true;
        f.Livello = 1;
        f.Vite = 4;
        f.Benzina = 3;
        f.Corsia = 2;
        for (E e : {E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4, E::Im_Moto2, E::Im_Fuel3})
            f.Show(e);
        f.Hide(E::Im_GameOver);
        at(kAtMidnight);
        g.audio.take(true);
    }
    void at(const Reading& r) { g.utc.set(r.h, r.m, r.s, r.ms); }
    // Which needle shows: "1", "2", "3", or several, or "" for none.
    std::string gauge()
    {
        std::string out;
        if (f.Visible(E::Im_Fuel1))
            out += '1';
        if (f.Visible(E::Im_Fuel2))
            out += '2';
        if (f.Visible(E::Im_Fuel3))
            out += '3';
        return out;
    }
};

// ---- fuel count and gauge ---------------------------------------------------------

// A ride of 150 s without collecting: 3, 2, 1 with the needle blinking, then out of
// fuel: every timer stops and the game-over tune plays.
TEST_F(Fuel, ARideRunsTheTankDownToGameOver)
{
    f.Timer_Benzina.setEnabled(true);
    const struct {
        int64_t at;
        int32_t benzina;
        const char* gauge;
        bool blinking;
    } steps[] = {
        {49999, 3, "3", false},  {50000, 2, "2", false},  {99999, 2, "2", false}, {100000, 1, "1", true},
        {100999, 1, "1", true},  {101000, 1, "", true},   {101999, 1, "", true},  {102000, 1, "1", true},
        {103000, 1, "", true},   {148999, 1, "1", true},  {149000, 1, "", true},  {149999, 1, "", true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        g.tl.advanceTo(s.at);
        EXPECT_EQ(f.Benzina, s.benzina);
        EXPECT_EQ(gauge(), s.gauge);
        EXPECT_EQ(f.Timer_LampeggioBenzina.Enabled(), s.blinking);
        EXPECT_EQ(f.Timer_LampeggioBenzina.Interval(), 1000);
    }
    EXPECT_TRUE(f.Timer_PompaOn.Enabled() || f.Timer_PompaOff.Enabled()) << "the pump cycle runs beside";

    // The rest of the ride is on when the tank runs dry.
    f.Timer_Pista.setEnabled(true);
    f.Timer_Avversari.setEnabled(true);
    f.Timer_ChiaveOn.setInterval(30000);
    f.Timer_ChiaveOn.setEnabled(true);
    f.Show(E::Im_Avv12);
    const auto board = g.visibility();
    g.audio.take();

    g.tl.advanceTo(150000);
    EXPECT_EQ(f.Benzina, 0);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaFine"});
    EXPECT_EQ(g.audio.take(), effect("GAMEOVER", 150000, true, false));
    EXPECT_EQ(g.visibility(), board) << "everything stays where it stood, the needle in its phase";
    EXPECT_TRUE(f.In_Gioco);
    g.tl.advanceTo(153999);
    EXPECT_EQ(g.visibility(), board);
    EXPECT_TRUE(g.errors.shown.empty());
}

// One fuel tick from each fuel level: the gauge by the new level, and the pump wait
// armed only when none is running.
TEST_F(Fuel, FuelTickSetsTheGaugeAndArmsAPumpWait)
{
    const struct {
        int32_t before;
        const char* gaugeBefore;
        bool pumpWaitRunning;
        const char* gaugeAfter;
        bool blinks;
    } cases[] = {
        {5, "3", false, "3", false}, {4, "3", true, "3", false}, {3, "3", false, "2", false},
        {3, "3", true, "2", false},  {2, "2", false, "1", true}, {2, "2", true, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Benzina " + std::to_string(c.before) + (c.pumpWaitRunning ? ", wait running" : ""));
        GameFixture h;
        auto& hf = h.form();
        hf.In_Gioco = hf.Acceso = true;
        hf.Benzina = c.before;
        for (char n : std::string(c.gaugeBefore))
            hf.Show(n == '2' ? E::Im_Fuel2 : E::Im_Fuel3);
        h.utc.set(kAfternoon.h, kAfternoon.m, kAfternoon.s, kAfternoon.ms);
        h.tl.advanceTo(1000);
        if (c.pumpWaitRunning) {
            hf.Timer_PompaOn.setInterval(15000);
            hf.Timer_PompaOn.setEnabled(true);
        }
        const int64_t dueBefore = hf.Timer_PompaOn.dueAt();
        h.tl.advanceTo(5000);
        h.call(&game::TForm1::Timer_BenzinaTimer);

        EXPECT_EQ(hf.Benzina, c.before - 1);
        std::string gaugeNow;
        for (auto [e, n] : {std::pair{E::Im_Fuel1, '1'}, {E::Im_Fuel2, '2'}, {E::Im_Fuel3, '3'}})
            if (hf.Visible(e))
                gaugeNow += n;
        EXPECT_EQ(gaugeNow, c.gaugeAfter);
        EXPECT_EQ(hf.Timer_LampeggioBenzina.Enabled(), c.blinks);
        ASSERT_TRUE(hf.Timer_PompaOn.Enabled());
        if (c.pumpWaitRunning) {
            EXPECT_EQ(hf.Timer_PompaOn.Interval(), 15000);
            EXPECT_EQ(hf.Timer_PompaOn.dueAt(), dueBefore) << "a running wait goes on";
        } else {
            EXPECT_EQ(hf.Timer_PompaOn.Interval(), kAfternoon.pompaWait);
            EXPECT_EQ(hf.Timer_PompaOn.dueAt(), 5000 + kAfternoon.pompaWait);
        }
        EXPECT_TRUE(h.errors.shown.empty());
    }
}

TEST_F(Fuel, LowFuelBlinkTogglesTheNeedleEverySecond)
{
    f.Benzina = 2;
    f.Hide(E::Im_Fuel3);
    f.Show(E::Im_Fuel2);
    g.call(&game::TForm1::Timer_BenzinaTimer);
    ASSERT_EQ(gauge(), "1");
    for (int k = 1; k <= 6; ++k) {
        g.tl.advanceTo(1000LL * k - 1);
        EXPECT_EQ(f.Visible(E::Im_Fuel1), k % 2 == 1) << "just before tick " << k;
        g.tl.advanceTo(1000LL * k);
        EXPECT_EQ(f.Visible(E::Im_Fuel1), k % 2 == 0) << "at tick " << k;
    }
    EXPECT_FALSE(f.Visible(E::Im_Fuel2));
    EXPECT_FALSE(f.Visible(E::Im_Fuel3));
}

// ---- pit-service cycles -------------------------------------------------------------

struct Cycle {
    const char* name;
    platform::CountdownTimer game::TForm1::*on;
    platform::CountdownTimer game::TForm1::*off;
    E left, right;
    int32_t Reading::*wait;
};
const Cycle kWrench{"wrench", &game::TForm1::Timer_ChiaveOn, &game::TForm1::Timer_ChiaveOff, E::Im_Chiave1,
                    E::Im_Chiave2, &Reading::chiaveWait};
const Cycle kPump{"pump", &game::TForm1::Timer_PompaOn, &game::TForm1::Timer_PompaOff, E::Im_Pompa1, E::Im_Pompa2,
                  &Reading::pompaWait};

// Armed as riding arms it (10 s), the signal comes on the drawn side with its chime,
// goes after 4000 ms, and the next wait is drawn and started at once, whatever the
// lives and the fuel.
TEST_F(Fuel, PitCyclesShowASignalForFourSecondsAndArmTheNext)
{
    const struct {
        const Cycle& cycle;
        Reading reading;
        bool suono;
    } cases[] = {
        {kWrench, kAfternoon, true}, {kWrench, kMorning, true}, {kWrench, kMorning, false},
        {kPump, kAfternoon, true},   {kPump, kMorning, true},   {kPump, kAfternoon, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cycle.name) + " at " + std::to_string(c.reading.h) + "h, sound " +
                     (c.suono ? "on" : "off"));
        GameFixture h;
        auto& hf = h.form();
        hf.Acceso = hf.In_Gioco = true;
        hf.Vite = 5;      // above the marks: the cycle goes on anyway
        hf.Benzina = 3;   // a full tank: likewise
        hf.Suono = c.suono;
        h.utc.set(c.reading.h, c.reading.m, c.reading.s, c.reading.ms);
        auto& on = hf.*c.cycle.on;
        auto& off = hf.*c.cycle.off;
        const E shown = c.reading.side == 0 ? c.cycle.left : c.cycle.right;
        const E other = c.reading.side == 0 ? c.cycle.right : c.cycle.left;
        on.setInterval(10000);
        on.setEnabled(true);
        h.audio.take();

        h.tl.advanceTo(9999);
        EXPECT_FALSE(hf.Visible(shown));
        h.tl.advanceTo(10000);
        EXPECT_TRUE(hf.Visible(shown));
        EXPECT_FALSE(hf.Visible(other));
        EXPECT_EQ(h.audio.take(), effect("SERVIZ1", 10000, c.suono, true));
        EXPECT_FALSE(on.Enabled());
        EXPECT_TRUE(off.Enabled());
        EXPECT_EQ(off.Interval(), 4000);

        h.tl.advanceTo(13999);
        EXPECT_TRUE(hf.Visible(shown));
        h.tl.advanceTo(14000);
        EXPECT_FALSE(hf.Visible(shown));
        EXPECT_FALSE(hf.Visible(other));
        EXPECT_FALSE(off.Enabled());
        EXPECT_TRUE(on.Enabled());
        EXPECT_EQ(on.Interval(), c.reading.*c.cycle.wait);
        EXPECT_EQ(on.dueAt(), 14000 + c.reading.*c.cycle.wait);

        h.tl.advanceTo(14000 + c.reading.*c.cycle.wait - 1);
        EXPECT_FALSE(hf.Visible(shown));
        h.tl.advanceTo(14000 + c.reading.*c.cycle.wait);
        EXPECT_TRUE(hf.Visible(shown)) << "offered again";
        EXPECT_EQ(hf.Vite, 5);
        EXPECT_EQ(hf.Benzina, 3);
        EXPECT_TRUE(h.errors.shown.empty());
    }
}

// Collecting a signal leaves its display time running: the signal goes at once, and
// the next wait starts 4000 ms after the signal appeared, as if it had not been taken.
TEST_F(Fuel, CollectingLeavesTheDisplayTimeRunning)
{
    const struct {
        const Cycle& cycle;
        Reading reading;
    } cases[] = {{kWrench, kAfternoon}, {kWrench, kMorning}, {kPump, kAfternoon}, {kPump, kMorning}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cycle.name) + (c.reading.side == 0 ? " left" : " right"));
        GameFixture h;
        auto& hf = h.form();
        h.clickAt(kOnOff.x, kOnOff.y);
        hf.In_Gioco = true;
        hf.Vite = 3;
        hf.Benzina = 1;
        hf.Corsia = c.reading.side == 0 ? 1 : 3;
        h.utc.set(c.reading.h, c.reading.m, c.reading.s, c.reading.ms);
        auto& on = hf.*c.cycle.on;
        auto& off = hf.*c.cycle.off;
        on.setInterval(10000);
        on.setEnabled(true);
        h.tl.advanceTo(10000);
        ASSERT_TRUE(hf.Visible(c.reading.side == 0 ? c.cycle.left : c.cycle.right));

        h.tl.advanceTo(11000);
        h.tap(game::vk::Control);
        EXPECT_EQ(hf.Vite + hf.Benzina, 5) << "collected";
        EXPECT_FALSE(hf.Visible(c.cycle.left));
        EXPECT_FALSE(hf.Visible(c.cycle.right));
        EXPECT_TRUE(off.running());
        EXPECT_EQ(off.dueAt(), 14000);
        EXPECT_FALSE(on.Enabled());

        h.tl.advanceTo(14000);
        EXPECT_FALSE(off.Enabled());
        EXPECT_TRUE(on.running());
        EXPECT_EQ(on.dueAt(), 14000 + c.reading.*c.cycle.wait);
        EXPECT_TRUE(h.errors.shown.empty());
    }
}

// Without the announcing chime the signal shows, but the wait runs on and shows a
// signal again one wait later; the display time never starts.
TEST_F(Fuel, WithoutTheAnnouncingChimeTheWaitRepeats)
{
    for (const Cycle* cycle : {&kWrench, &kPump}) {
        SCOPED_TRACE(cycle->name);
        GameFixture h({{"SERVIZ1"}, {}});
        auto& hf = h.form();
        hf.Acceso = hf.In_Gioco = true;
        h.utc.set(kMorning.h, kMorning.m, kMorning.s, kMorning.ms);
        auto& on = hf.*cycle->on;
        auto& off = hf.*cycle->off;
        on.setInterval(10000);
        on.setEnabled(true);

        h.tl.advanceTo(10000);
        EXPECT_TRUE(hf.Visible(cycle->right));
        ASSERT_EQ(h.errors.shown.size(), 1u);
        EXPECT_TRUE(on.Enabled());
        EXPECT_FALSE(off.Enabled());
        EXPECT_EQ(on.dueAt(), 20000);

        h.utc.set(kAtMidnight.h, kAtMidnight.m, kAtMidnight.s, kAtMidnight.ms);
        h.tl.advanceTo(14000);
        EXPECT_TRUE(hf.Visible(cycle->right)) << "no display time runs out";
        h.tl.advanceTo(20000);
        EXPECT_EQ(h.errors.shown.size(), 2u);
        EXPECT_TRUE(hf.Visible(cycle->left)) << "a second signal on the newly drawn side";
        EXPECT_TRUE(hf.Visible(cycle->right));
        EXPECT_FALSE(off.Enabled());
    }
}

// A fuel tick while a pump shows arms the next wait beside the display time; when the
// display time ends, a new wait equal to it lets it run on, a different one restarts it.
TEST_F(Fuel, PumpWaitArmedWhileAPumpShows)
{
    for (bool sameWait : {true, false}) {
        SCOPED_TRACE(sameWait ? "same wait" : "different wait");
        GameFixture h;
        auto& hf = h.form();
        hf.Acceso = hf.In_Gioco = true;
        hf.Benzina = 3;
        h.utc.set(kAfternoon.h, kAfternoon.m, kAfternoon.s, kAfternoon.ms);
        hf.Timer_PompaOn.setInterval(10000);
        hf.Timer_PompaOn.setEnabled(true);
        h.tl.advanceTo(12000);
        ASSERT_TRUE(hf.Visible(E::Im_Pompa1));
        h.call(&game::TForm1::Timer_BenzinaTimer);
        EXPECT_EQ(hf.Timer_PompaOn.dueAt(), 12000 + kAfternoon.pompaWait);
        EXPECT_TRUE(hf.Timer_PompaOff.Enabled());

        if (!sameWait)
            h.utc.set(kMorning.h, kMorning.m, kMorning.s, kMorning.ms);
        h.tl.advanceTo(14000);
        EXPECT_FALSE(hf.Visible(E::Im_Pompa1));
        EXPECT_FALSE(hf.Timer_PompaOff.Enabled());
        EXPECT_TRUE(hf.Timer_PompaOn.Enabled());
        EXPECT_EQ(hf.Timer_PompaOn.dueAt(), sameWait ? 12000 + kAfternoon.pompaWait : 14000 + kMorning.pompaWait);
    }
}

// ---- collections ------------------------------------------------------------------

// Marks shown for a number of lives, as the crashes leave them.
std::vector<E> marksFor(int32_t vite)
{
    std::vector<E> out;
    if (vite >= 4)
        out.push_back(E::Im_Errori1);
    if (vite >= 3)
        out.push_back(E::Im_Errori2);
    if (vite >= 2)
        out.push_back(E::Im_Errori3);
    out.push_back(E::Im_Errori4);
    return out;
}

TEST_F(Fuel, WrenchCollectedAddsALifeAndItsMark)
{
    const struct {
        int32_t before;
        std::vector<E> marksAfter;
    } cases[] = {
        {1, {E::Im_Errori3, E::Im_Errori4}},
        {2, {E::Im_Errori2, E::Im_Errori3, E::Im_Errori4}},
        {3, {E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4}},
        {4, {E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Vite " + std::to_string(c.before));
        for (E e : {E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4})
            f.Hide(e);
        for (E e : marksFor(c.before))
            f.Show(e);
        f.Vite = c.before;
        f.Show(E::Im_Chiave1);
        f.Show(E::Im_Chiave2);
        f.Show(E::Im_Pompa1);
        g.audio.take();

        g.call(&game::TForm1::Aggiungi_Vita);
        EXPECT_EQ(f.Vite, c.before + 1);
        EXPECT_FALSE(f.Visible(E::Im_Chiave1));
        EXPECT_FALSE(f.Visible(E::Im_Chiave2));
        EXPECT_TRUE(f.Visible(E::Im_Pompa1)) << "a pump on show stays";
        std::vector<E> marks;
        for (E e : {E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4})
            if (f.Visible(e))
                marks.push_back(e);
        EXPECT_EQ(marks, c.marksAfter);
        EXPECT_EQ(g.audio.take(), effect("SERVIZ2", 0, true, true));
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

TEST_F(Fuel, PumpCollectedAddsFuelAndSetsTheGauge)
{
    const struct {
        int32_t before;
        const char* gaugeBefore;
        const char* gaugeAfter;
        bool blinkingBefore, blinkingAfter;
        bool pumpWaitAfter;
    } cases[] = {
        {0, "1", "1", false, false, true},   // out of fuel, a pump left on show: no change
        {0, "", "", false, false, true},
        {1, "1", "2", true, false, true},    // whatever the blink phase
        {1, "", "2", true, false, true},
        {2, "2", "3", false, false, false},  // a full tank needs no pump wait
        {3, "3", "3", false, false, true},   // a reserve the gauge does not show
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("Benzina " + std::to_string(c.before) + ", gauge '" + c.gaugeBefore + "'");
        for (E e : {E::Im_Fuel1, E::Im_Fuel2, E::Im_Fuel3})
            f.Hide(e);
        for (char n : std::string(c.gaugeBefore))
            f.Show(n == '1' ? E::Im_Fuel1 : n == '2' ? E::Im_Fuel2 : E::Im_Fuel3);
        f.Benzina = c.before;
        f.Timer_LampeggioBenzina.setEnabled(c.blinkingBefore);
        f.Timer_PompaOn.setInterval(20000);
        f.Timer_PompaOn.setEnabled(true);
        f.Show(E::Im_Pompa2);
        f.Show(E::Im_Chiave1);
        g.audio.take();

        g.call(&game::TForm1::Aggiungi_Benzina);
        EXPECT_EQ(f.Benzina, c.before + 1);
        EXPECT_FALSE(f.Visible(E::Im_Pompa1));
        EXPECT_FALSE(f.Visible(E::Im_Pompa2));
        EXPECT_TRUE(f.Visible(E::Im_Chiave1)) << "a wrench on show stays";
        EXPECT_EQ(gauge(), c.gaugeAfter);
        EXPECT_EQ(f.Timer_LampeggioBenzina.Enabled(), c.blinkingAfter);
        EXPECT_EQ(f.Timer_PompaOn.Enabled(), c.pumpWaitAfter);
        EXPECT_EQ(g.audio.take(), effect("SERVIZ2", 0, true, true));
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

// The collecting chime cuts what the channel held; with sound off it is only opened.
TEST_F(Fuel, CollectingChimeCutsTheChannelAndIsSilentWithSoundOff)
{
    g.call(&game::TForm1::Cambia_Livello);   // the level tune holds the channel
    g.tl.advanceTo(1000);
    g.audio.take(true);
    f.Vite = 3;
    g.call(&game::TForm1::Aggiungi_Vita);
    Names expected{"MP1 close " TEST_SOUND_DIR "LIVELLO.WAV @1000"};
    for (const auto& s : effect("SERVIZ2", 1000, true, true))
        expected.push_back(s);
    EXPECT_EQ(g.audio.take(true), expected);

    f.Suono = false;
    f.Benzina = 1;
    f.Hide(E::Im_Fuel3);
    f.Show(E::Im_Fuel1);
    g.call(&game::TForm1::Aggiungi_Benzina);
    EXPECT_EQ(g.audio.take(true), (Names{"MP1 close " TEST_SOUND_DIR "SERVIZ2.WAV @1000", "MP1 load " TEST_SOUND_DIR "SERVIZ2.WAV @1000"}));
    EXPECT_EQ(f.Benzina, 2);
    EXPECT_EQ(gauge(), "2");
}

// CTRL collecting a signal by lane and order: the keyboard tests (game_keyboard_test.cpp).

// Without the collecting chime the signals go and the count rises, but the marks or
// the gauge stay as they were and the blink or the pump wait goes on.
TEST(FuelFailure, WithoutTheCollectingChimeTheDisplayStaysBehind)
{
    for (bool wrench : {true, false}) {
        SCOPED_TRACE(wrench ? "wrench" : "pump");
        GameFixture g({{"SERVIZ2"}, {}});
        auto& f = g.form();
        f.Acceso = f.In_Gioco = true;
        f.Vite = 3;
        f.Benzina = wrench ? 3 : 1;
        for (E e : {E::Im_Errori2, E::Im_Errori3, E::Im_Errori4, E::Im_Chiave1, E::Im_Pompa2,
                    wrench ? E::Im_Fuel3 : E::Im_Fuel1})
            f.Show(e);
        f.Timer_LampeggioBenzina.setEnabled(!wrench);
        f.Timer_PompaOn.setInterval(20000);
        f.Timer_PompaOn.setEnabled(true);
        const auto before = g.visibility();

        g.call(wrench ? &game::TForm1::Aggiungi_Vita : &game::TForm1::Aggiungi_Benzina);
        ASSERT_EQ(g.errors.shown.size(), 1u);
        EXPECT_EQ(f.Vite, wrench ? 4 : 3);
        EXPECT_EQ(f.Benzina, wrench ? 3 : 2);
        auto expected = before;
        expected[static_cast<size_t>(wrench ? E::Im_Chiave1 : E::Im_Pompa2)] = false;
        EXPECT_EQ(g.visibility(), expected);
        EXPECT_EQ(f.Timer_LampeggioBenzina.Enabled(), !wrench);
        EXPECT_TRUE(f.Timer_PompaOn.Enabled());
        EXPECT_FALSE(f.MediaPlayer1.isOpen());
    }
}

} // namespace
