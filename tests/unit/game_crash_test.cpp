// Crash and lives on the virtual clock: the freeze, the crash sound, the bike
// blinking in its lane, the cleared track, the life marks and what comes after.
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using face::ElementId;
using gametest::bikes;
using gametest::GameFixture;
using gametest::kRideStart;
using gametest::kSound;
using gametest::SoundSetup;
using E = ElementId;
using Names = std::vector<std::string>;

// Sets the clock to the first reading at which a traffic tick at speed 1 draws an
// empty row, so the road stays as a test sets it.
void emptyRowsAtSpeed1(GameFixture& g)
{
    for (int ms = 0;; ++ms) {
        g.utc.set(0, 0, 0, ms);
        if (g.form().Estrai_Numero(12) >= 6)
            return;
    }
}

std::string marks(game::TForm1& f)
{
    std::string out;
    for (E e : {E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4})
        out += f.Visible(e) ? static_cast<char>('1' + out.size()) : '.';
    return out;
}

size_t opponentsShowing(game::TForm1& f)
{
    size_t n = 0;
    for (size_t row = 1; row <= 4; ++row)
        for (size_t lane = 1; lane <= 3; ++lane)
            n += f.Visible(f.Avversari[row][lane]);
    return n;
}

// A game riding since 7607 ms on a clock whose draws give empty rows at speed 1 and
// the shortest waits, with the given lives; the bike moved to `lane` and an opponent
// on the front row there, so the first traffic tick (8207 ms) crashes.
struct Crash : ::testing::Test {
    GameFixture g;
    game::TForm1& f = g.form();
    static constexpr int64_t kCrash = kRideStart + 600;

    void SetUp() override
    {
        emptyRowsAtSpeed1(g);
        g.startRide();
        ASSERT_TRUE(f.Timer_Pista.Enabled());
    }
    void ride(int32_t lane, int32_t vite)
    {
        for (int n = 0; n < 2 && f.Corsia != lane; ++n) {
            const uint16_t key = f.Corsia < lane ? game::vk::Right : game::vk::Left;
            g.keyDown(key);
            g.keyUp(key);
        }
        ASSERT_EQ(f.Corsia, lane);
        f.Vite = vite;
        f.SetVisible(E::Im_Errori1, vite >= 4);
        f.SetVisible(E::Im_Errori2, vite >= 3);
        f.SetVisible(E::Im_Errori3, vite >= 2);
        f.Show(f.Avversari[1][static_cast<size_t>(lane)]);
        g.audio.take();
    }
};

TEST_F(Crash, BlinksTheBikeInItsLaneThenRidesOnWithALifeLess)
{
    ride(3, 4);
    f.Punteggio = 42;
    f.Punti_Livello = 42;
    f.Trasforma_Score(f.Punteggio);
    f.Show(f.Avversari[1][1]);
    f.Show(f.Avversari[3][2]);
    for (E e : {E::Im_Chiave1, E::Im_Pompa2})
        f.Show(e);
    // Low fuel: the needle blinks on through the crash.
    f.Benzina = 1;
    f.Timer_LampeggioBenzina.setEnabled(true);
    f.Timer_ChiaveOff.setEnabled(true);
    f.Timer_PompaOn.setInterval(30000);
    f.Timer_PompaOn.setEnabled(true);

    const struct {
        int64_t at;
        const char* bikes;
        Names timers;
        size_t opponents;
    } steps[] = {
        {kCrash, "..M", {"Timer_MusicaErrore", "Timer_LampeggioBenzina"}, 3},
        {kCrash + 499, "..M", {"Timer_MusicaErrore", "Timer_LampeggioBenzina"}, 3},
        {kCrash + 500, "...", {"Timer_Lampeggio1", "Timer_LampeggioBenzina"}, 3},
        {kCrash + 999, "...", {"Timer_Lampeggio1", "Timer_LampeggioBenzina"}, 3},
        {kCrash + 1000, "..M", {"Timer_Lampeggio2", "Timer_LampeggioBenzina"}, 3},
        {kCrash + 1500, "...", {"Timer_Lampeggio3", "Timer_LampeggioBenzina"}, 3},
        {kCrash + 1999, "...", {"Timer_Lampeggio3", "Timer_LampeggioBenzina"}, 3},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        g.tl.advanceTo(s.at);
        EXPECT_EQ(bikes(f), s.bikes);
        EXPECT_EQ(g.enabledTimers(), s.timers);
        EXPECT_EQ(opponentsShowing(f), s.opponents) << "the track stays frozen";
        for (E e : {E::Im_Chiave1, E::Im_Chiave2, E::Im_Pompa1, E::Im_Pompa2})
            EXPECT_FALSE(f.Visible(e)) << gametest::elementName(e);
        EXPECT_EQ(f.Vite, 4);
        EXPECT_EQ(marks(f), "1234");
        EXPECT_EQ(f.Corsia, 3);
    }
    EXPECT_EQ(g.audio.take(), (Names{"MP1 load " TEST_SOUND_DIR "ERRORE.WAV @8207", "MP1 play " TEST_SOUND_DIR "ERRORE.WAV @8207"}));

    // 2000 ms: the track is cleared, a life goes and the ride starts afresh.
    g.tl.advanceTo(kCrash + 2000);
    EXPECT_EQ(f.Vite, 3);
    EXPECT_EQ(marks(f), ".234");
    EXPECT_EQ(opponentsShowing(f), 0u);
    EXPECT_EQ(bikes(f), ".M.");
    EXPECT_EQ(f.Corsia, 2);
    EXPECT_EQ(f.Velocita, 1);
    EXPECT_TRUE(f.Visible(E::Im_Speed1));
    EXPECT_FALSE(f.Visible(E::Im_Linea1sx));
    EXPECT_TRUE(f.Visible(E::Im_Linea3sx1));
    EXPECT_EQ(f.Punteggio, 42);
    EXPECT_EQ(f.Punti_Livello, 42);
    EXPECT_EQ(g.row(), "  42|00");
    EXPECT_EQ(f.Benzina, 1);
    EXPECT_EQ(g.enabledTimers(), (Names{"Timer_Pista", "Timer_Avversari", "Timer_ChiaveOn", "Timer_Benzina",
                                        "Timer_PompaOn", "Timer_LampeggioBenzina"}));
    EXPECT_EQ(f.Timer_Avversari.dueAt(), kCrash + 2600);
    EXPECT_EQ(f.Timer_Benzina.dueAt(), kCrash + 52000) << "a full fuel period from the restart";
    EXPECT_TRUE(g.errors.shown.empty());
}

// The marks go seat, engine, fork; the bare frame stays, and lives above four are a
// reserve the marks do not show.
TEST_F(Crash, TakesOneLifeAndItsMark)
{
    const struct {
        int32_t vite;
        const char* before;
        const char* after;
    } cases[] = {{5, "1234", "1234"}, {4, "1234", ".234"}, {3, ".234", "..34"}, {2, "..34", "...4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vite);
        g.call(&game::TForm1::Azzera_Timer);
        g.call(&game::TForm1::Proc_Gioca);
        ride(2, c.vite);
        ASSERT_EQ(marks(f), c.before);
        const int64_t crash = f.Timer_Avversari.dueAt();
        g.tl.advanceTo(crash + 1999);
        EXPECT_EQ(f.Vite, c.vite);
        EXPECT_EQ(marks(f), c.before);
        g.tl.advanceTo(crash + 2000);
        EXPECT_EQ(f.Vite, c.vite - 1);
        EXPECT_EQ(marks(f), c.after);
        EXPECT_TRUE(f.Timer_Pista.Enabled()) << "riding resumes";
        EXPECT_EQ(f.Timer_ChiaveOn.Enabled(), c.vite - 1 < 4) << "a wrench is offered below four lives";
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

TEST_F(Crash, TheLastLifeEndsTheGameWithTheBikeInItsLane)
{
    ride(1, 1);
    f.Show(f.Avversari[2][3]);
    g.tl.advanceTo(kCrash + 2000);
    EXPECT_EQ(f.Vite, 0);
    EXPECT_EQ(marks(f), "...4");
    EXPECT_EQ(bikes(f), "M..") << "no ride resumes to move it";
    EXPECT_EQ(f.Corsia, 1);
    EXPECT_EQ(opponentsShowing(f), 0u);
    EXPECT_FALSE(f.Timer_Pista.Enabled());
    EXPECT_FALSE(f.Timer_Avversari.Enabled());
    EXPECT_FALSE(f.Timer_Benzina.Enabled());
    EXPECT_TRUE(f.In_Gioco);
    const Names sounds = g.audio.take();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "MP1 load " TEST_SOUND_DIR "ERRORE.WAV @8207");
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "MP1 load " TEST_SOUND_DIR "GAMEOVER.WAV @10207"), sounds.end())
        << "the game-over tune";

    // The bike stays where it crashed; nothing rides on.
    g.tl.advance(3000);
    EXPECT_EQ(bikes(f), "M..");
    EXPECT_EQ(f.Vite, 0);
    EXPECT_FALSE(f.Timer_Pista.Enabled());
}

TEST_F(Crash, WithSoundOffTheCrashSoundIsOpenedNotPlayed)
{
    g.clickAt(kSound.x, kSound.y);
    ASSERT_FALSE(f.Suono);
    ride(2, 4);
    g.tl.advanceTo(kCrash);
    EXPECT_EQ(g.audio.take(), (Names{"MP1 load " TEST_SOUND_DIR "ERRORE.WAV @8207"}));
    EXPECT_TRUE(f.Timer_MusicaErrore.Enabled());
}

// Without the crash sound the ride is stopped and the signals hidden, but the blink
// never starts: the crash picture stays until switched off.
TEST(CrashWithoutSound, TheGameStaysFrozenInTheCrashPicture)
{
    GameFixture g(SoundSetup{{"ERRORE"}, {}});
    auto& f = g.form();
    emptyRowsAtSpeed1(g);
    g.startRide();
    f.Show(f.Avversari[1][2]);
    f.Show(E::Im_Pompa1);
    f.Timer_PompaOff.setEnabled(true);

    g.tl.advanceTo(kRideStart + 600);
    ASSERT_EQ(g.errors.shown.size(), 1u);
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_FALSE(f.Visible(E::Im_Pompa1));
    const auto picture = g.visibility();
    g.tl.advance(30000);
    EXPECT_EQ(g.visibility(), picture);
    EXPECT_EQ(g.errors.shown.size(), 1u);
    EXPECT_EQ(f.Vite, 4);
}

} // namespace
