// Creation of the game machine, the two resets and the random draw.
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using face::ElementId;
using gametest::GameFixture;
using gametest::SoundSetup;
using Names = std::vector<std::string>;
using Lit = std::set<std::string>;

namespace {

// ---- FormCreate ------------------------------------------------------------------

TEST(FormActivate, FirstActivationShowsTheSplashAndRaisesTheErrorBoxesAboveIt)
{
    // A missing sound file fails at creation: its box must end up above the splash.
    GameFixture g(SoundSetup{{"INIZIO"}, {}});
    // The fixture was built with the INIZIO file missing, so creation has already shown one error
    // box before any activation happens.
    ASSERT_FALSE(g.errors.shown.empty());
    // Three activations in a row: the counts stay at one, so the splash and the raising of the
    // error windows happen on the first activation only.
    for (int activation = 1; activation <= 3; ++activation) {
        g.form().entry([&] { g.form().FormActivate(); });
        EXPECT_EQ(g.window.splashShown, 1) << "activation " << activation;
        EXPECT_EQ(g.errors.windowsShown, 1) << "activation " << activation;
    }
}

TEST(FormCreate, SetsTheStartingState)
{
    GameFixture g;
    auto& f = g.form();

    EXPECT_TRUE(f.Primo_Avvio) << "cleared only by the first activation";
    EXPECT_FALSE(f.Acceso);
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_FALSE(f.Tasto_Libero);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_TRUE(f.Suono);
    // All ten integer fields start at zero, lanes and speed included, so no ride state exists
    // before the machine is switched on.
    for (int32_t v : {f.Corsia, f.Velocita, f.Benzina, f.Vite, f.Livello, f.Punteggio, f.Punti_Livello,
                      f.Traguardo, f.Mouse_X, f.Mouse_Y})
        EXPECT_EQ(v, 0);
    // The seed starts at zero but is not kept between draws: each draw overwrites it from the
    // clock reading.
    EXPECT_EQ(f.Seme, 0u);
    EXPECT_TRUE(g.errors.shown.empty());
}

TEST(FormCreate, FillsTheLookupArrays)
{
    GameFixture g;
    auto& f = g.form();
    // Cifre is indexed from 0, while Posizioni and Avversari are indexed from 1, so their element
    // 0 is never checked here; each expected name is built from the index itself.
    for (int d = 0; d <= 9; ++d)
        EXPECT_EQ(gametest::elementName(f.Cifre[static_cast<size_t>(d)]), "Im_Num" + std::to_string(d));
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(gametest::elementName(f.Posizioni[static_cast<size_t>(p)]), "Im_NumPos" + std::to_string(p));
    for (int r = 1; r <= 4; ++r)
        for (int l = 1; l <= 3; ++l)
            EXPECT_EQ(gametest::elementName(f.Avversari[static_cast<size_t>(r)][static_cast<size_t>(l)]),
                      "Im_Avv" + std::to_string(r) + std::to_string(l));
}

TEST(FormCreate, FillsTheTrafficPatterns)
{
    GameFixture g;
    // Row: lanes 1-3 with an opponent ('x').
    const char* const expected[13] = {nullptr, "x..", ".x.", "..x", "xx.", "x.x", ".xx",
                                      "...", "...", "...", "...", "...", "..."};
    // Rows 1 to 6 hold the opponent patterns and rows 7 to 12 are empty, so any draw above 6 adds
    // an empty row to the road; row 0 is not part of the table.
    for (int r = 1; r <= 12; ++r) {
        std::string got;
        for (int l = 1; l <= 3; ++l)
            got += g.form().Schemi[static_cast<size_t>(r)][static_cast<size_t>(l)] ? 'x' : '.';
        EXPECT_EQ(got, expected[r]) << "Schemi row " << r;
    }
}

TEST(FormCreate, OpensBothChannelsWithoutPlaying)
{
    GameFixture g;
    // Each channel loads its file at time 0 without playing it; only the tick channel rewinds by
    // itself.
    EXPECT_TRUE(g.form().MediaPlayer1.isOpen());
    EXPECT_EQ(g.form().MediaPlayer1.openedFile(), TEST_SOUND_DIR "INIZIO.WAV");
    EXPECT_TRUE(g.form().MediaPlayerTempo.isOpen());
    EXPECT_EQ(g.form().MediaPlayerTempo.openedFile(), TEST_SOUND_DIR "TEMPO.WAV");
    EXPECT_EQ(g.audio.take(true), (Names{"MP1 load " TEST_SOUND_DIR "INIZIO.WAV @0", "TEMPO load " TEST_SOUND_DIR "TEMPO.WAV @0"}));
    EXPECT_FALSE(g.form().MediaPlayer1.AutoRewind);
    EXPECT_TRUE(g.form().MediaPlayerTempo.AutoRewind);
}

TEST(FormCreate, StartsNoTimerAndShowsOrHidesNothing)
{
    GameFixture g;
    EXPECT_EQ(g.enabledTimers(), Names{});
    // Two minutes on the virtual clock with nothing scheduled: if any timer had been armed, a
    // sound or a change on the board would show up here.
    g.tl.advance(120000);
    EXPECT_EQ(g.audio.take(true).size(), 2u) << "nothing but the two opens, even after two minutes";

    // Every catalogued element must match its start flag, and the four number positions must hold
    // no picture at all, not even a blank.
    for (const face::Element& e : face::catalogue())
        EXPECT_EQ(g.form().Visible(e.id), e.visibleAtStart) << e.name;
    for (ElementId p : {ElementId::Im_NumPos1, ElementId::Im_NumPos2, ElementId::Im_NumPos3, ElementId::Im_NumPos4})
        EXPECT_FALSE(g.form().Elements.pictureOf(p).has_value());
}

TEST(FormCreate, TimersAreCreatedStoppedWithTheirDesignedIntervals)
{
    GameFixture g;
    // The list is compared in order, so it also fixes the order in which g.timers() reports the
    // nineteen timers.
    const std::pair<const char*, int32_t> expected[] = {
        {"Timer_Pista", 380},        {"Timer_MusicaAvvio", 4125},   {"Timer_Semaforo1", 882},
        {"Timer_Semaforo2", 1200},   {"Timer_Semaforo3", 1400},     {"Timer_Avversari", 600},
        {"Timer_MusicaErrore", 500}, {"Timer_Lampeggio1", 500},     {"Timer_Lampeggio2", 500},
        {"Timer_Lampeggio3", 500},   {"Timer_MusicaFine", 4000},    {"Timer_ChiaveOn", 1},
        {"Timer_ChiaveOff", 4000},   {"Timer_MusicaLivello", 4500}, {"Timer_Continue", 10000},
        {"Timer_Benzina", 50000},    {"Timer_PompaOn", 1},          {"Timer_PompaOff", 4000},
        {"Timer_LampeggioBenzina", 1000},
    };
    const auto timers = g.timers();
    ASSERT_EQ(timers.size(), std::size(expected));
    for (size_t i = 0; i < timers.size(); ++i) {
        EXPECT_EQ(timers[i]->name(), expected[i].first);
        EXPECT_EQ(timers[i]->Interval(), expected[i].second) << expected[i].first;
        EXPECT_FALSE(timers[i]->Enabled()) << expected[i].first;
    }
}

// A sound file that cannot be opened ends creation there: steps 1-3 stand.
TEST(FormCreate, FailingSoundFiles)
{
    const struct {
        const char* what;
        SoundSetup setup;
        bool mp1Open, tempoOpen;
        Names loads;
    } cases[] = {
        {"no INIZIO", {{"INIZIO"}, {}}, false, false, {}},
        {"INIZIO corrupt", {{}, {"INIZIO"}}, false, false, {}},
        {"no INIZIO nor TEMPO", {{"INIZIO", "TEMPO"}, {}}, false, false, {}},
        {"no TEMPO", {{"TEMPO"}, {}}, true, false, {"MP1 load " TEST_SOUND_DIR "INIZIO.WAV @0"}},
        {"TEMPO corrupt", {{}, {"TEMPO"}}, true, false, {"MP1 load " TEST_SOUND_DIR "INIZIO.WAV @0"}},
    };
    // Each case builds a fresh fixture, because creation itself is what fails; exactly one error
    // box is expected even with both files missing, since creation stops at the first open that
    // fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture g(c.setup);
        auto& f = g.form();
        ASSERT_EQ(g.errors.shown.size(), 1u);
        EXPECT_FALSE(g.errors.shown[0].empty());
        EXPECT_EQ(f.MediaPlayer1.isOpen(), c.mp1Open);
        EXPECT_EQ(f.MediaPlayerTempo.isOpen(), c.tempoOpen);
        EXPECT_EQ(g.audio.take(true), c.loads);
        // Steps 1-3 stand.
        EXPECT_TRUE(f.Suono);
        EXPECT_FALSE(f.Acceso);
        // Spot checks of the lookup arrays and the pattern table show that the steps before the
        // sound files were completed.
        EXPECT_EQ(f.Cifre[7], ElementId::Im_Num7);
        EXPECT_EQ(f.Posizioni[4], ElementId::Im_NumPos4);
        EXPECT_EQ(f.Avversari[4][3], ElementId::Im_Avv43);
        EXPECT_TRUE(f.Schemi[6][3]);
        EXPECT_EQ(g.enabledTimers(), Names{});
    }
}

// ---- Estrai_Numero -----------------------------------------------------------------

TEST(EstraiNumero, MidnightDrawsZeroForEveryN)
{
    GameFixture g;
    // At midnight the reading is 0 ms, so the seed becomes 0 x 134 775 813 + 1 = 1; the upper 32
    // bits of 1 x n are 0 for any n up to 2^31 - 1.
    g.utc.set(0, 0, 0, 0);
    for (int32_t n : {1, 2, 8, 10, 12, 26, 36, 1000, 2147483647}) {
        EXPECT_EQ(g.form().Estrai_Numero(n), 0) << "n = " << n;
        EXPECT_EQ(g.form().Seme, 1u) << "seed 0 advanced once";
    }
}

TEST(EstraiNumero, SameClockReadingGivesTheSameDrawWhicheverComesFirst)
{
    for (bool wrenchFirst : {true, false}) {
        SCOPED_TRACE(wrenchFirst ? "36 then 26" : "26 then 36");
        GameFixture g;
        // 12:34:56.789 is 45 296 789 ms into the day, which gives seed 2 099 557 098; 2 099 557
        // 098 x 36 / 2^32 is about 17.6 and x 26 is about 12.7, so the draws are 17 and 12.
        g.utc.set(12, 34, 56, 789);
        // Both draws reseed from the same reading, so the order of the two calls changes neither
        // result nor the final seed.
        const int32_t first = g.form().Estrai_Numero(wrenchFirst ? 36 : 26);
        const int32_t second = g.form().Estrai_Numero(wrenchFirst ? 26 : 36);
        EXPECT_EQ(wrenchFirst ? first : second, 17);
        EXPECT_EQ(wrenchFirst ? second : first, 12);
        // 45 296 789 x 134 775 813 + 1 modulo 2^32.
        EXPECT_EQ(g.form().Seme, 2099557098u);
    }
}

TEST(EstraiNumero, UpperHalfOfTheProductAtTheEndOfTheDay)
{
    GameFixture g;
    // 23:59:59.999 is 86 399 999 ms, giving seed 3 106 359 292; for n = 2 the product is 6 212 718
    // 584, and divided by 2^32 that is about 1.45, so the draw is 1.
    g.utc.set(23, 59, 59, 999);
    const std::pair<int32_t, int32_t> cases[] = {{2, 1}, {8, 5}, {10, 7}, {12, 8}, {26, 18}, {36, 26},
                                                 {2147483647, 1553179645}};
    for (const auto& [n, r] : cases)
        EXPECT_EQ(g.form().Estrai_Numero(n), r) << "n = " << n;
    EXPECT_EQ(g.form().Seme, 3106359292u);
}

// The machine's own clock: a draw seeds from the UTC time of day to the millisecond.
// The time zone is set far from UTC (5 h 45 min ahead), so a draw from local time
// would fall outside the readings taken around it, and so would one from whole
// seconds at nearly every draw.
TEST(EstraiNumero, TheSystemClockSeedsFromUtcToTheMillisecond)
{
    // Sets a zone 5 h 45 min ahead of UTC for the test's lifetime and puts back the previous TZ,
    // or removes it, when the test ends; tzset makes the C library reread the variable after each
    // change.
    struct ZoneAhead {
        std::optional<std::string> saved;
        ZoneAhead()
        {
            if (const char* tz = std::getenv("TZ"))
                saved = tz;
            testsupport::setEnv("TZ", "XYZ-05:45");
            tzset();
        }
        ~ZoneAhead()
        {
            if (saved)
                testsupport::setEnv("TZ", saved->c_str());
            else
                testsupport::unsetEnv("TZ");
            tzset();
        }
    } zone;
    // system_clock counts from the Unix epoch in UTC, so the remainder modulo one day is the UTC
    // time of day in milliseconds.
    const auto utcMsOfDay = [] {
        using namespace std::chrono;
        const int64_t ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        return ms % 86'400'000;
    };

    platform::VirtualTimeline tl;
    platform::SilentAudioOutput audio;
    platform::SystemUtcClock utc;
    gametest::RecordingErrors errors;
    // This form uses the real UTC clock instead of the fixture's settable one, with the audio kept
    // silent.
    game::TForm1 form(game::Platform{tl.queue(), audio, utc, errors, nullptr});
    for (int draw = 0; draw < 8; ++draw) {
        SCOPED_TRACE(draw);
        const int64_t before = utcMsOfDay();
        form.Estrai_Numero(36);
        const int64_t after = utcMsOfDay();
        std::optional<int64_t> reading;
        // Scans every millisecond reading from before to after, wrapping at midnight, for one
        // whose seed formula gives the stored Seme; the scan stops at after even if nothing
        // matched.
        for (int64_t ms = before; reading == std::nullopt; ms = (ms + 1) % 86'400'000) {
            // The cast to uint32_t makes the product wrap modulo 2^32, as the draw's seed
            // arithmetic does.
            if (static_cast<uint32_t>(ms) * 134775813u + 1u == form.Seme)
                reading = ms;
            if (ms == after)
                break;
        }
        EXPECT_TRUE(reading.has_value()) << "no reading between " << before << " and " << after << " ms";
        // The pause puts successive draws on different millisecond readings.
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
    }
}

// ---- Azzera_LCD and Azzera_Timer ---------------------------------------------------

// Everything lit, digits in the row, timers on, variables set: the reset keeps what
// it does not own.
struct ResetTest : ::testing::Test {
    GameFixture g;

    // Shows only the transparent elements, leaves the two buttons in their pressed look, writes 8
    // in every position, and sets variables and two timers to values that no reset would produce.
    void lightEverything()
    {
        auto& f = g.form();
        for (const face::Element& e : face::catalogue())
            if (e.transparent)
                f.Show(e.id);
        f.Hide(ElementId::Im_OnOff);   // a button held down
        f.Hide(ElementId::Im_Start);
        for (int p = 1; p <= 4; ++p)
            f.Elements.copyPicture(f.Posizioni[static_cast<size_t>(p)], ElementId::Im_Num8);
        f.Vite = 2;
        f.Punteggio = 345;
        f.Benzina = 1;
        f.In_Gioco = true;
        f.Suono = false;
        f.Timer_MusicaAvvio.setEnabled(true);
        f.Timer_LampeggioBenzina.setEnabled(true);
    }
};

TEST_F(ResetTest, AzzeraLcdShowsTheIdlePictureWhenOnAndBlanksWhenOff)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "Acceso on" : "Acceso off");
        lightEverything();
        auto& f = g.form();
        f.Acceso = on;
        g.call(&game::TForm1::Azzera_LCD);

        // Im_Suoni and Im_Completa stay lit in both cases, so the reset does not touch them.
        Lit expected{"Im_Suoni", "Im_Completa"};   // left alone
        if (on)
            expected.insert({"Im_GameOver", "Im_Cruscotto", "Im_Num00"});
        EXPECT_EQ(g.lcdLit(), expected);
        // The row reads the four positions, then '|', then "00" when Im_Num00 is shown; switched
        // on, the idle picture has blank positions and the two zeros.
        EXPECT_EQ(g.row(), on ? "    |00" : "    |");
        EXPECT_FALSE(f.Visible(ElementId::Im_OnOff));
        EXPECT_FALSE(f.Visible(ElementId::Im_Start));
        EXPECT_TRUE(f.Visible(ElementId::Im_Sound));
        EXPECT_EQ(f.Acceso, on);
        EXPECT_EQ(f.Vite, 2);
        EXPECT_EQ(f.Punteggio, 345);
        EXPECT_EQ(f.Benzina, 1);
        EXPECT_TRUE(f.In_Gioco);
        EXPECT_FALSE(f.Suono);
        // The two timers armed before the reset are still the only ones running, so the LCD reset
        // leaves timers alone.
        EXPECT_EQ(g.enabledTimers(), (Names{"Timer_MusicaAvvio", "Timer_LampeggioBenzina"}));
        EXPECT_TRUE(g.errors.shown.empty());
    }
}

TEST_F(ResetTest, AzzeraTimerStopsAllNineteenAndTouchesNothingElse)
{
    lightEverything();
    auto& f = g.form();
    // Every timer is armed first, so an empty list afterwards proves that all of them were
    // stopped.
    for (platform::CountdownTimer* t : g.timers())
        t->setEnabled(true);
    const auto before = g.visibility();
    const std::string rowBefore = g.row();

    g.call(&game::TForm1::Azzera_Timer);

    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_EQ(g.visibility(), before);
    EXPECT_EQ(g.row(), rowBefore);
    EXPECT_EQ(f.Vite, 2);
    EXPECT_TRUE(f.In_Gioco);
    // Nothing ticks afterwards: the level-start chain would light the start lights.
    g.tl.advance(60000);
    EXPECT_EQ(g.visibility(), before);
    // Only the two loads recorded at creation remain: no timer fired a sound in the minute that
    // followed.
    EXPECT_EQ(g.audio.take().size(), 2u) << "only the two opens of creation";
}

} // namespace
