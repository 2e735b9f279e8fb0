// Level change, game over and the continue offer on the virtual clock.
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using face::ElementId;
using gametest::GameFixture;
using gametest::kOnOff;
using Names = std::vector<std::string>;
using Lit = std::set<std::string>;
using E = ElementId;

namespace {

// Builds the sound log lines expected when one effect starts at virtual time `at`: a load line
// always, and a play line only when `suono` is true. For example, effect("LIVELLO", 0) gives "MP1
// load <dir>LIVELLO.WAV @0" followed by the matching play line, which the tests compare with
// audio.take().
Names effect(const char* file, int64_t at, bool suono = true)
{
    // TEST_SOUND_DIR is a string literal, so it joins " " at compile time; the file name follows
    // it with nothing in between, the same form the openedFile() checks below expect.
    const std::string tail = std::string(" " TEST_SOUND_DIR) + file + ".WAV @" + std::to_string(at);
    Names out{"MP1 load" + tail};
    if (suono)
        out.push_back("MP1 play" + tail);
    return out;
}

// What the LCD shows once a game has ended and the idle picture is back with sound on; plusSuoni
// gives the sound-off variant.
const Lit kIdle{"Im_GameOver", "Im_Cruscotto", "Im_Num00"};

// Takes the set by value so the shared constant stays unchanged, and returns a copy with Im_Suoni,
// the element the sound-off test expects to see lit.
Lit plusSuoni(Lit lit)
{
    lit.insert("Im_Suoni");
    return lit;
}
// Opponents, a key and a pump that the tests put on the track, to check whether a tune leaves them
// or the next level start clears them.
const std::vector<E> kTrack{E::Im_Chiave1, E::Im_Pompa2, E::Im_Avv11, E::Im_Avv23, E::Im_Avv32, E::Im_Avv41};

// Each test gets a fresh GameFixture with its virtual clock at 0, switched on by SetUp.
struct LevelChange : ::testing::Test {
    GameFixture g;
    // Declared after g so that g is built first, because members are initialised in declaration
    // order; the reference stays valid for the fixture's lifetime.
    game::TForm1& f = g.form();

    void SetUp() override { g.clickAt(kOnOff.x, kOnOff.y); }

    // Riding at `level` with the board of that level, the level's points just reached
    // and the rounded score on the row; opponents and pit signals on the track.
    void ridingAt(int32_t level, int32_t score)
    {
        // An ASSERT in a void helper returns only from the helper; if the machine did not switch
        // on, the test's later expectations fail on their own.
        ASSERT_TRUE(f.Acceso);
        f.In_Gioco = true;
        f.Hide(E::Im_GameOver);
        f.Livello = level;
        // The goal and the level's points are set one apart, e.g. 200 and 201 at level 2, so the
        // level's points have just passed the goal.
        f.Traguardo = level * 100;
        f.Punti_Livello = level * 100 + 1;
        f.Punteggio = score;
        // Puts the rounded score on the row, e.g. "   4|00" for a score of 4, which the game-over
        // tests read back.
        f.Trasforma_Score(score);
        f.Vite = 2;
        f.Benzina = 2;
        f.Corsia = 2;
        f.Velocita = 2;
        for (E e : {E::Im_Errori3, E::Im_Errori4, E::Im_Moto2, E::Im_Fuel2, E::Im_Speed1, E::Im_Speed2,
                    E::Im_Linea2sx, E::Im_Linea2dx})
            f.Show(e);
        for (E e : kTrack)
            f.Show(e);
        // Empties the sound log so that each test's first take() holds only what its own call
        // produced.
        g.audio.take(true);
    }
    // Turns on every ride timer, and gives the two appearance timers long intervals, so a test can
    // show that the level change or the game over stops all of them.
    void rideTimersOn()
    {
        for (platform::CountdownTimer* t : {&f.Timer_Pista, &f.Timer_Avversari, &f.Timer_Benzina, &f.Timer_ChiaveOff,
                                             &f.Timer_PompaOff})
            t->setEnabled(true);
        f.Timer_ChiaveOn.setInterval(20000);
        f.Timer_ChiaveOn.setEnabled(true);
        f.Timer_PompaOn.setInterval(15000);
        f.Timer_PompaOn.setEnabled(true);
    }
    // Scans the 4 rows by 3 lanes of Avversari starting at index 1, so index 0 is never read, then
    // the key and pump elements; any one lit means the track is not clear.
    bool trackClear()
    {
        for (int r = 1; r <= 4; ++r)
            for (int l = 1; l <= 3; ++l)
                if (f.Visible(f.Avversari[static_cast<size_t>(r)][static_cast<size_t>(l)]))
                    return false;
        for (E e : {E::Im_Chiave1, E::Im_Chiave2, E::Im_Pompa1, E::Im_Pompa2})
            if (f.Visible(e))
                return false;
        return true;
    }
};

// ---- level change -----------------------------------------------------------------

TEST_F(LevelChange, StopsTheRideAndPlaysTheLevelTune)
{
    ridingAt(2, 300);
    rideTimersOn();
    f.Timer_LampeggioBenzina.setEnabled(true);
    // Snapshot of every element's visibility, used to show that the level change alters nothing on
    // the LCD.
    const auto board = g.visibility();

    // Calls the form's method directly through the fixture, at virtual time 0.
    g.call(&game::TForm1::Cambia_Livello);
    // All the ride timers are stopped; only the level tune's timer and the low-fuel blink stay
    // enabled.
    EXPECT_EQ(g.enabledTimers(), (Names{"Timer_MusicaLivello", "Timer_LampeggioBenzina"}));
    EXPECT_EQ(g.audio.take(), effect("LIVELLO", 0));
    EXPECT_EQ(g.visibility(), board) << "the bike, the traffic and the signals stay";
    // The level is not raised by the call itself, only when the tune's timer fires.
    EXPECT_EQ(f.Livello, 2);

    // A second opponent scoring in the same tick calls it again: the tune starts over,
    // the tune's timer runs on.
    g.tl.advanceTo(30);
    // A second call 30 ms later loads and plays the tune again but leaves the running timer as it
    // was.
    g.call(&game::TForm1::Cambia_Livello);
    EXPECT_EQ(g.audio.take(), effect("LIVELLO", 30));
    // 4500 is the first call at 0 plus the tune's 4500 ms; if the second call had restarted the
    // countdown, it would read 4530.
    EXPECT_EQ(f.Timer_MusicaLivello.dueAt(), 4500);

    // One millisecond before the due time the level is still 2; at 4500 it becomes 3 exactly once,
    // so the two calls lead to a single raise.
    g.tl.advanceTo(4499);
    EXPECT_EQ(f.Livello, 2);
    g.tl.advanceTo(4500);
    EXPECT_EQ(f.Livello, 3) << "one level up for two calls";
    EXPECT_TRUE(g.errors.shown.empty());
}

// The end of the level tune clears the track and starts the next level; after
// level 5 it plays the game-over tune instead.
TEST_F(LevelChange, EndOfTheLevelTuneStartsTheNextLevel)
{
    // Each case gives the level, the score on the row and the sound flag; level 3 runs with sound
    // off, so its start tune is loaded but not played.
    const struct {
        int32_t level, score;
        bool suono;
    } cases[] = {{1, 1, true}, {2, 3, true}, {3, 6, false}, {4, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // A fresh fixture for each case, so the clock and the timers start again at 0 and the
        // cases cannot affect one another.
        GameFixture h;
        auto& hf = h.form();
        h.clickAt(kOnOff.x, kOnOff.y);
        hf.In_Gioco = true;
        hf.Suono = c.suono;
        hf.Livello = c.level;
        hf.Traguardo = c.level * 100;
        hf.Punti_Livello = c.level * 100;
        hf.Punteggio = c.score;
        hf.Trasforma_Score(c.score);
        // Lives and fuel are set low, with Im_Fuel1 lit and blinking, so that the refill by the
        // next level start to 4 lives and 3 fuel, with Im_Fuel3 lit, can be seen.
        hf.Vite = 1;
        hf.Benzina = 1;
        hf.Show(E::Im_Fuel1);
        hf.Timer_LampeggioBenzina.setEnabled(true);
        for (E e : kTrack)
            hf.Show(e);
        // The row is captured before the change so the test can show that it stays the same until
        // the level display.
        const std::string row = h.row();
        h.call(&game::TForm1::Cambia_Livello);
        h.audio.take();

        // When the level tune ends at 4500, the level rises by one, the track is cleared, the goal
        // becomes the new level times 100, the level's points go back to 0 and the score is kept.
        h.tl.advanceTo(4500);
        EXPECT_EQ(hf.Livello, c.level + 1);
        for (E e : kTrack)
            EXPECT_FALSE(hf.Visible(e)) << gametest::elementName(e);
        EXPECT_EQ(hf.Traguardo, (c.level + 1) * 100);
        EXPECT_EQ(hf.Punti_Livello, 0);
        EXPECT_EQ(hf.Punteggio, c.score);
        EXPECT_EQ(hf.Vite, 4);
        EXPECT_EQ(hf.Benzina, 3);
        EXPECT_TRUE(hf.Visible(E::Im_Fuel3));
        EXPECT_FALSE(hf.Visible(E::Im_Fuel1));
        EXPECT_EQ(h.enabledTimers(), Names{"Timer_MusicaAvvio"});
        EXPECT_EQ(h.audio.take(), effect("INIZIO", 4500, c.suono));
        EXPECT_EQ(h.row(), row) << "the rounded score stays until the level display";
        // The level display comes 4125 ms after the start tune, e.g. " L-2|" for the level 1 case.
        h.tl.advanceTo(4500 + 4125);
        EXPECT_EQ(h.row(), " L-" + std::to_string(c.level + 1) + "|");
        EXPECT_TRUE(hf.In_Gioco);
        EXPECT_TRUE(h.errors.shown.empty());
    }
}

TEST_F(LevelChange, CompletingLevelFiveEndsTheGameWithoutAnOffer)
{
    // Level 5 with a score of 15, so the row reads "  15|00" throughout the game-over tune.
    ridingAt(5, 15);
    rideTimersOn();
    f.Timer_LampeggioBenzina.setEnabled(true);
    g.call(&game::TForm1::Cambia_Livello);
    g.audio.take();

    g.tl.advanceTo(4500);
    // The level still goes up to 6, but the game-over tune plays in place of a level start.
    EXPECT_EQ(f.Livello, 6);
    EXPECT_TRUE(trackClear());
    EXPECT_EQ(g.enabledTimers(), (Names{"Timer_MusicaFine", "Timer_LampeggioBenzina"}));
    EXPECT_EQ(g.audio.take(), effect("GAMEOVER", 4500));
    // Lives stay at the 2 that ridingAt set, and Im_Moto2 stays lit, so no level start has run.
    EXPECT_EQ(f.Vite, 2) << "no level start";
    EXPECT_TRUE(f.Visible(E::Im_Moto2));
    EXPECT_EQ(g.row(), "  15|00");

    // The game-over tune runs for 4000 ms: the game is still on at 8499 and over at 8500, with no
    // continue offer, unlike a lost game.
    g.tl.advanceTo(8499);
    EXPECT_TRUE(f.In_Gioco);
    g.tl.advanceTo(8500);
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_EQ(g.lcdLit(), kIdle);
    EXPECT_EQ(g.row(), "    |00");
    EXPECT_EQ(g.enabledTimers(), Names{});
    // The level stays at 6 on the idle picture; only the next CTRL sets it back to 1.
    EXPECT_EQ(f.Livello, 6);
    EXPECT_EQ(g.audio.take(), Names{});

    // CTRL now starts a new game at level 1.
    g.keyDown(game::vk::Control);
    EXPECT_EQ(f.Livello, 1);
    EXPECT_EQ(f.Punteggio, 0);
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaAvvio"});
    EXPECT_TRUE(g.errors.shown.empty());
}

// With sound off both tunes are opened, which cuts what the channel held, and not
// played; the game goes on by their timers as with sound on.
TEST_F(LevelChange, WithSoundOffTheTunesAreOpenedButNotPlayed)
{
    // The sound click comes before ridingAt, whose take(true) clears that click from the log.
    g.clickAt(gametest::kSound.x, gametest::kSound.y);
    ASSERT_FALSE(f.Suono);
    ridingAt(5, 15);
    rideTimersOn();
    g.call(&game::TForm1::Cambia_Livello);
    EXPECT_EQ(g.audio.take(), effect("LIVELLO", 0, false));
    // The player keeps the last file opened even though nothing plays, so each tune replaces what
    // was open before.
    EXPECT_EQ(f.MediaPlayer1.openedFile(), TEST_SOUND_DIR "LIVELLO.WAV");
    g.tl.advanceTo(4500);
    EXPECT_EQ(g.audio.take(), effect("GAMEOVER", 4500, false));
    EXPECT_EQ(f.MediaPlayer1.openedFile(), TEST_SOUND_DIR "GAMEOVER.WAV");
    g.tl.advanceTo(8500);
    EXPECT_FALSE(f.In_Gioco);
    // After the end, the idle picture keeps the sound-off icon lit.
    EXPECT_EQ(g.lcdLit(), plusSuoni(kIdle));
    EXPECT_TRUE(g.errors.shown.empty());
}

// ---- game over and the continue offer ---------------------------------------------

TEST_F(LevelChange, LostGameOffersAContinueForTenSeconds)
{
    ridingAt(3, 4);
    // With no lives left the game cannot go on, so this test calls Game_Over directly.
    f.Vite = 0;
    f.Timer_LampeggioBenzina.setEnabled(true);
    const auto board = g.visibility();
    g.call(&game::TForm1::Game_Over);
    EXPECT_EQ(g.audio.take(), effect("GAMEOVER", 0));
    EXPECT_EQ(g.enabledTimers(), (Names{"Timer_MusicaFine", "Timer_LampeggioBenzina"}));
    EXPECT_EQ(g.visibility(), board) << "nothing on the LCD changes";
    EXPECT_EQ(g.row(), "   4|00");

    // The game-over tune lasts 4000 ms; the score stays on the row until 3999, then at 4000 the
    // offer shows " C0N|" while the game remains in play.
    g.tl.advanceTo(3999);
    EXPECT_EQ(g.row(), "   4|00");
    EXPECT_FALSE(f.Attesa_Continua);
    g.tl.advanceTo(4000);
    EXPECT_EQ(g.row(), " C0N|");
    EXPECT_TRUE(f.Attesa_Continua);
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_EQ(g.enabledTimers(), (Names{"Timer_Continue", "Timer_LampeggioBenzina"}));
    // The offer lasts 10000 ms, from 4000 to 14000.
    EXPECT_EQ(f.Timer_Continue.dueAt(), 14000);
    for (E e : kTrack)
        EXPECT_TRUE(f.Visible(e)) << gametest::elementName(e);

    g.tl.advanceTo(13999);
    EXPECT_EQ(g.row(), " C0N|");
    EXPECT_TRUE(f.Attesa_Continua);
    // When the offer lapses at 14000, the game ends, the idle picture comes back, no timer is left
    // running and the sound log stays empty.
    g.tl.advanceTo(14000);
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_EQ(g.lcdLit(), kIdle);
    EXPECT_EQ(g.row(), "    |00");
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_EQ(f.Livello, 3);
    EXPECT_EQ(g.audio.take(), Names{});

    // The next CTRL starts a new game at level 1.
    g.keyDown(game::vk::Control);
    EXPECT_EQ(f.Livello, 1);
    EXPECT_EQ(f.Punteggio, 0);
    // The new game has the goal for level 1, which is 100.
    EXPECT_EQ(f.Traguardo, 100);
    EXPECT_TRUE(g.errors.shown.empty());
}

// CTRL during the offer restarts the lost level with no score; during the tune, or
// after the offer was taken, it continues nothing.
TEST_F(LevelChange, ContinueKeyRestartsTheLostLevel)
{
    ridingAt(3, 4);
    f.Vite = 0;
    g.call(&game::TForm1::Game_Over);

    // At 2000 the game-over tune is still playing, so a CTRL press and release changes neither the
    // timers nor the score.
    g.tl.advanceTo(2000);
    g.audio.take();
    g.keyDown(game::vk::Control);
    g.keyUp(game::vk::Control);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaFine"}) << "no continue during the tune";
    EXPECT_EQ(f.Punteggio, 4);
    EXPECT_EQ(g.audio.take(), Names{});

    // 9000 lies inside the offer window from 4000 to 14000: CTRL restarts level 3 with the score
    // at 0, the goal 300, 4 lives and 3 fuel, and the start tune plays at once.
    g.tl.advanceTo(9000);
    g.keyDown(game::vk::Control);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_EQ(f.Punteggio, 0);
    EXPECT_EQ(f.Livello, 3);
    EXPECT_EQ(f.Traguardo, 300);
    EXPECT_EQ(f.Vite, 4);
    EXPECT_EQ(f.Benzina, 3);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaAvvio"});
    EXPECT_EQ(g.audio.take(), effect("INIZIO", 9000));

    // A held key repeats: the offer is gone, the level start runs on undisturbed.
    g.tl.advanceTo(9100);
    // A repeated key-down at 9100 finds the offer already taken, so the start tune's countdown
    // keeps its due time of 9000 + 4125 = 13125 and nothing plays.
    g.keyDown(game::vk::Control);
    EXPECT_EQ(f.Timer_MusicaAvvio.dueAt(), 9000 + 4125);
    EXPECT_EQ(g.audio.take(), Names{});

    g.tl.advanceTo(9000 + 4124);
    // The offer's " C0N|" stays on the row until the level display replaces it at 13125.
    EXPECT_EQ(g.row(), " C0N|") << "until the level display";
    g.tl.advanceTo(9000 + 4125);
    EXPECT_EQ(g.row(), " L-3|");
    // 14000 is when the offer would have lapsed; the game is still on, so taking the offer stopped
    // its timer.
    g.tl.advanceTo(14000);
    EXPECT_TRUE(f.In_Gioco) << "the lapsed offer's timer was stopped";
    EXPECT_TRUE(g.errors.shown.empty());
}

// Out of fuel everything freezes where it stood; an opponent left on the front row
// in the middle lane is still there when the continued level rides, and crashes the
// bike at the first traffic tick.
TEST_F(LevelChange, OutOfFuelTheTrafficStaysIntoTheContinuedLevel)
{
    // A clean track apart from Im_Avv12, which the test leaves in place through the game over and
    // the continue.
    ridingAt(2, 2);
    for (E e : kTrack)
        f.Hide(e);
    f.Show(E::Im_Avv12);
    f.Benzina = 1;
    rideTimersOn();
    // Calling the fuel timer's handler with one unit left uses up the fuel; the ride stops and
    // only the game-over tune's timer runs, as in a lost game.
    g.call(&game::TForm1::Timer_BenzinaTimer);   // the last unit runs out
    EXPECT_EQ(f.Benzina, 0);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaFine"});
    g.tl.advanceTo(4000);
    ASSERT_TRUE(f.Attesa_Continua);
    EXPECT_TRUE(f.Visible(E::Im_Avv12));

    g.keyDown(game::vk::Control);
    // 7607 ms after the continue key, the level start has ended and riding has begun, with the
    // bike in lane 2 under the frozen opponent.
    g.tl.advanceTo(4000 + 7607);
    EXPECT_TRUE(f.Timer_Pista.Enabled()) << "riding";
    EXPECT_EQ(f.Corsia, 2);
    EXPECT_TRUE(f.Visible(E::Im_Avv12));
    g.audio.take();
    g.tl.advanceTo(4000 + 7607 + 600);
    // The first traffic tick comes 600 ms into the ride and plays the crash sound.
    EXPECT_EQ(g.audio.take(), effect("ERRORE", 4000 + 7607 + 600)) << "a crash at the first traffic tick";
    EXPECT_TRUE(f.Timer_MusicaErrore.Enabled());
    EXPECT_TRUE(g.errors.shown.empty());
}

// The low-fuel blink runs on through the level tune (until the next level start
// refills), and through the game-over tune and the offer (until the end).
TEST_F(LevelChange, LowFuelBlinkRunsThroughTheTunesAndTheOffer)
{
    // Runs the same checks once after a level change and once after a game over.
    for (bool levelChange : {true, false}) {
        SCOPED_TRACE(levelChange ? "level change" : "game over");
        GameFixture h;
        auto& hf = h.form();
        h.clickAt(kOnOff.x, kOnOff.y);
        hf.In_Gioco = true;
        hf.Livello = 2;
        // The chained assignment sets both the goal and the level's points to 200.
        hf.Traguardo = hf.Punti_Livello = 200;
        hf.Benzina = 1;
        hf.Show(E::Im_Fuel1);
        hf.Timer_LampeggioBenzina.setEnabled(true);
        h.call(levelChange ? &game::TForm1::Cambia_Livello : &game::TForm1::Game_Over);

        // The blink ends when the next level starts at 4500, or when the offer lapses at 14000.
        const int64_t end = levelChange ? 4500 : 14000;
        // Samples halfway through each second: at 500 the gauge is lit, at 1500 dark, at 2500 lit,
        // so it switches every 1000 ms counting from time 0.
        for (int64_t t = 500; t < end; t += 1000) {
            h.tl.advanceTo(t);
            EXPECT_EQ(hf.Visible(E::Im_Fuel1), (t / 1000) % 2 == 0) << "at " << t;
        }
        // At the end the blink timer is stopped and Im_Fuel1 is dark; 3000 ms later it is still
        // dark, so no stray tick lights it again.
        h.tl.advanceTo(end);
        EXPECT_FALSE(hf.Timer_LampeggioBenzina.Enabled());
        EXPECT_FALSE(hf.Visible(E::Im_Fuel1));
        h.tl.advance(3000);
        EXPECT_FALSE(hf.Visible(E::Im_Fuel1));
        EXPECT_TRUE(h.errors.shown.empty());
    }
}

// ---- missing tunes ----------------------------------------------------------------

TEST(LevelChangeFailure, WithoutTheLevelTuneTheGameStaysAtTheEndOfTheLevel)
{
    // The fixture is built so that LIVELLO cannot be opened, which the single error shown
    // confirms.
    GameFixture g({{"LIVELLO"}, {}});
    auto& f = g.form();
    g.clickAt(kOnOff.x, kOnOff.y);
    f.In_Gioco = true;
    f.Livello = 2;
    f.Traguardo = f.Punti_Livello = 200;
    f.Show(E::Im_Avv12);
    // The ride timers run before the call, to show that the failed level change still stops every
    // one of them.
    for (platform::CountdownTimer* t : {&f.Timer_Pista, &f.Timer_Avversari, &f.Timer_Benzina, &f.Timer_PompaOff})
        t->setEnabled(true);
    const auto board = g.visibility();
    g.call(&game::TForm1::Cambia_Livello);
    ASSERT_EQ(g.errors.shown.size(), 1u);
    // With no timer left running nothing can raise the level; 60 s later the board, the level and
    // the error count are all unchanged.
    EXPECT_EQ(g.enabledTimers(), Names{});
    g.tl.advance(60000);
    EXPECT_EQ(g.visibility(), board);
    EXPECT_EQ(f.Livello, 2);
    EXPECT_EQ(g.errors.shown.size(), 1u);
}

TEST(LevelChangeFailure, WithoutTheGameOverTuneNoOfferComes)
{
    // The same setup with GAMEOVER missing: the game stays in play with the score on the row, and
    // no offer ever comes.
    GameFixture g({{"GAMEOVER"}, {}});
    auto& f = g.form();
    g.clickAt(kOnOff.x, kOnOff.y);
    f.In_Gioco = true;
    f.Livello = 2;
    f.Punteggio = 3;
    f.Trasforma_Score(3);
    g.call(&game::TForm1::Game_Over);
    ASSERT_EQ(g.errors.shown.size(), 1u);
    EXPECT_EQ(g.enabledTimers(), Names{});
    g.tl.advance(60000);
    EXPECT_EQ(g.row(), "   3|00");
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_EQ(g.errors.shown.size(), 1u);
}

// When the level tune's end cannot start what comes next, it comes again every
// 4500 ms with its error; the level goes up once only, and the game goes on as soon
// as the file is back.
TEST(LevelChangeFailure, EndOfTheLevelTuneRetriesWithoutRaisingTheLevelAgain)
{
    // Each case gives the level at the change, the file removed while the level tune plays, the
    // level expected after the raise, and the timer expected once the file is back.
    const struct {
        int32_t level;
        const char* missing;
        int32_t next;
        const char* timerAfter;
    } cases[] = {
        {2, "INIZIO", 3, "Timer_MusicaAvvio"},
        {4, "INIZIO", 5, "Timer_MusicaAvvio"},
        {5, "GAMEOVER", 6, "Timer_MusicaFine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " without " + c.missing);
        GameFixture g;
        auto& f = g.form();
        g.clickAt(kOnOff.x, kOnOff.y);
        f.In_Gioco = true;
        f.Livello = c.level;
        f.Traguardo = f.Punti_Livello = c.level * 100;
        f.Show(E::Im_Avv22);
        g.call(&game::TForm1::Cambia_Livello);
        // The file is removed after the level tune has started, so it is the tune's end that
        // fails.
        g.folder.remove(c.missing);

        // The level tune's timer fires at 4500, 9000 and 13500, adding one error each time; the
        // level stays at `next` and the track is already cleared on the first run.
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE(run);
            g.tl.advanceTo(4500LL * run);
            EXPECT_EQ(g.errors.shown.size(), static_cast<size_t>(run));
            EXPECT_EQ(f.Livello, c.next);
            EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaLivello"});
            EXPECT_FALSE(f.Visible(E::Im_Avv22));
        }
        // Restored before the fourth run at 18000; that run starts the next step and shows no new
        // error.
        g.folder.restore(c.missing);
        g.audio.take();
        g.tl.advanceTo(4500 * 4);
        EXPECT_EQ(g.errors.shown.size(), 3u);
        EXPECT_EQ(f.Livello, c.next);
        EXPECT_EQ(g.enabledTimers(), Names{c.timerAfter});
        EXPECT_EQ(g.audio.take(), effect(c.missing, 4500 * 4));
        // Levels 3 and 5 reach the level display 4125 ms later; level 6 instead ends with the 4000
        // ms game-over tune and the idle picture.
        if (c.next <= 5) {
            g.tl.advance(4125);
            EXPECT_EQ(g.row(), " L-" + std::to_string(c.next) + "|");
        } else {
            g.tl.advance(4000);
            EXPECT_FALSE(f.In_Gioco);
            EXPECT_EQ(g.lcdLit(), kIdle);
        }
    }
}

// ---- a whole game ----------------------------------------------------------------

// A whole game played with the keys alone on the virtual clock, the UTC clock running
// with it: CTRL starts it; at each ride the player speeds up to 3 and, after every
// tick, steers into a free lane of the front row. Levels 1 to 5 follow one another
// with their level displays and level tunes, then the game-over tune and the idle
// picture, with no offer.
TEST(WholeGame, CtrlToTheEndOfLevelFiveByKeysAlone)
{
    GameFixture g;
    auto& f = g.form();
    constexpr int64_t kDayMs = 86'400'000;
    // The start time is 13 h 17 min 4.321 s, in milliseconds since midnight.
    constexpr int64_t kUtcStart = 13LL * 3'600'000 + 17 * 60'000 + 4'321;
    // Keeps the fixture's UTC clock at the start time plus t, wrapped to one day, so that it runs
    // with the virtual clock.
    const auto utcAt = [&](int64_t t) { g.utc.set(0, 0, 0, static_cast<int>((kUtcStart + t) % kDayMs)); };
    // Taps the key at most three times and stops as soon as done() holds; three taps cover speed 0
    // to 3 and any lane change.
    const auto tapUntil = [&](uint16_t key, const std::function<bool()>& done) {
        for (int n = 0; n < 3 && !done(); ++n)
            g.tap(key);
    };

    g.clickAt(kOnOff.x, kOnOff.y);
    utcAt(0);
    g.tap(game::vk::Control);
    std::vector<std::string> levelDisplays;
    std::string sawScoreAtGameOver;
    bool sawOffer = false;
    // Jumps straight to the next due timer, so every tick is handled in turn; the 30 minutes of
    // virtual time stop a game that never ends.
    while (f.In_Gioco && g.tl.now() < 30 * 60'000) {
        const auto due = g.tl.queue().nextDue();
        // An empty queue while the game is still on means nothing could ever happen again.
        ASSERT_TRUE(due.has_value()) << "the game stalled at " << g.tl.now();
        utcAt(*due);
        g.tl.advanceTo(*due);
        const std::string row = g.row();
        // Records each level display once, found by "L-" at positions 1 and 2 of the row.
        if (row.substr(1, 2) == "L-" && (levelDisplays.empty() || levelDisplays.back() != row))
            levelDisplays.push_back(row);
        // The first row seen while the game-over tune's timer runs holds the final score.
        if (f.Timer_MusicaFine.Enabled() && sawScoreAtGameOver.empty())
            sawScoreAtGameOver = row;
        sawOffer = sawOffer || f.Attesa_Continua;
        // The player acts only while the track timer runs, which is while riding.
        if (!f.Timer_Pista.Enabled())
            continue;
        tapUntil(game::vk::Up, [&] { return f.Velocita == 3; });
        const auto freeLane = [&](int32_t lane) {
            return !f.Visible(f.Avversari[1][static_cast<size_t>(lane)]);
        };
        int32_t target = f.Corsia;
        // Tries the current lane first, then lanes 2, 1 and 3; if all are taken, the bike stays
        // where it is.
        for (int32_t lane : {f.Corsia, 2, 1, 3})
            if (freeLane(lane)) {
                target = lane;
                break;
            }
        // Left moves down until the lane is at most the target and Right moves up until it is at
        // least the target, so at most one of the two ever taps.
        tapUntil(game::vk::Left, [&] { return f.Corsia <= target; });
        tapUntil(game::vk::Right, [&] { return f.Corsia >= target; });
        ASSERT_EQ(f.Corsia, target);
    }

    EXPECT_EQ(levelDisplays, (Names{" L-1|", " L-2|", " L-3|", " L-4|", " L-5|"}));
    // 1500 matches 100 + 200 + 300 + 400 + 500, the goals set for levels 1 to 5 while the score
    // carries over from level to level.
    EXPECT_EQ(sawScoreAtGameOver, "1500|00");
    EXPECT_FALSE(sawOffer);
    std::set<int64_t> levelTunes;
    int starts = 0, gameOvers = 0, crashes = 0;
    int64_t gameOverAt = -1;
    for (const auto& e : g.audio.events) {
        // Counts only play events on voice 0; loads and other voices are skipped.
        if (e.voice != 0 || e.kind != gametest::SoundEvent::Kind::Play)
            continue;
        // Plays that are not the level tune insert -1, which is erased below, so the set holds the
        // distinct start times of the level tune.
        levelTunes.insert(e.source == TEST_SOUND_DIR "LIVELLO.WAV" ? e.at : -1);
        starts += e.source == TEST_SOUND_DIR "INIZIO.WAV";
        gameOvers += e.source == TEST_SOUND_DIR "GAMEOVER.WAV";
        crashes += e.source == TEST_SOUND_DIR "ERRORE.WAV";
        if (e.source == TEST_SOUND_DIR "GAMEOVER.WAV")
            gameOverAt = e.at;
    }
    // The game ends exactly 4000 ms after the game-over tune starts, the same length as in the
    // single-level tests.
    EXPECT_EQ(g.tl.now() - gameOverAt, 4000) << "the end comes with the end of the game-over tune";
    levelTunes.erase(-1);
    EXPECT_EQ(levelTunes.size(), 5u) << "one level change per level";
    EXPECT_EQ(starts, 5);
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(crashes, 0) << "the player steered round every opponent";
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_EQ(f.Livello, 6);
    EXPECT_EQ(f.Punteggio, 1500);
    EXPECT_EQ(g.lcdLit(), kIdle);
    EXPECT_EQ(g.row(), "    |00");
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_TRUE(g.errors.shown.empty());
}

} // namespace
