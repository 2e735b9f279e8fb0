// The keyboard on the virtual clock: the arrow latch, lanes and speeds while riding,
// arrows outside the ride, and the start key's three tests in their order.
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using face::ElementId;
using gametest::bikes;
using gametest::GameFixture;
using gametest::kRideStart;
using gametest::kOnOff;
using E = ElementId;
using Names = std::vector<std::string>;

std::string speedMarks(game::TForm1& f)
{
    std::string out;
    for (E e : {E::Im_Speed1, E::Im_Speed2, E::Im_Speed3})
        out += f.Visible(e) ? static_cast<char>('1' + out.size()) : '.';
    return out;
}

size_t count(const Names& log, const std::string& part)
{
    return static_cast<size_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

struct Keyboard : ::testing::Test {
    GameFixture g;
    game::TForm1& f = g.form();

    // A new game riding since 7607 ms, on a clock that draws empty rows at every speed.
    void SetUp() override
    {
        for (int ms = 0;; ++ms) {
            g.utc.set(0, 0, 0, ms);
            if (f.Estrai_Numero(12) >= 6 && f.Estrai_Numero(10) >= 6 && f.Estrai_Numero(8) >= 6)
                break;
        }
        g.startRide();
        ASSERT_TRUE(f.Timer_Pista.Enabled());
        g.audio.take();
    }
    void press(uint16_t key) { g.tap(key); }
    // At most two presses; a key that does not act fails here instead of looping.
    void laneTo(int32_t lane)
    {
        for (int n = 0; n < 2 && f.Corsia != lane; ++n)
            press(f.Corsia < lane ? game::vk::Right : game::vk::Left);
        ASSERT_EQ(f.Corsia, lane);
    }
    // Due times of every running timer (-1 for a stopped one), in creation order.
    std::vector<int64_t> dues()
    {
        std::vector<int64_t> out;
        for (auto* t : g.timers())
            out.push_back(t->running() ? t->dueAt() : -1);
        return out;
    }
};

// ---- the latch -----------------------------------------------------------------------

TEST_F(Keyboard, AHeldArrowCountsOnceAndAnyReleaseRearmsIt)
{
    g.keyDown(game::vk::Left);
    EXPECT_EQ(f.Corsia, 1);
    EXPECT_FALSE(f.Tasto_Libero);
    g.keyDown(game::vk::Right);   // a second arrow while the first is held
    g.keyDown(game::vk::Right);
    EXPECT_EQ(f.Corsia, 1);
    g.keyUp(65);   // some other key's release
    EXPECT_TRUE(f.Tasto_Libero);
    g.keyDown(game::vk::Right);
    g.keyDown(game::vk::Right);   // auto-repeat
    g.keyDown(game::vk::Right);
    EXPECT_EQ(f.Corsia, 2);
    g.keyUp(game::vk::Right);
    g.keyDown(game::vk::Right);
    EXPECT_EQ(f.Corsia, 3);
    EXPECT_EQ(bikes(f), "..M");

    g.keyUp(game::vk::Right);
    for (int repeat = 0; repeat < 5; ++repeat)
        g.keyDown(game::vk::Up);
    EXPECT_EQ(f.Velocita, 2);
    EXPECT_EQ(speedMarks(f), "12.");

    // CTRL has no latch of its own and leaves the arrows' latch alone.
    g.keyDown(game::vk::Control);
    EXPECT_FALSE(f.Tasto_Libero);
    EXPECT_TRUE(g.errors.shown.empty());
}

// Each arrow held down from where it could act twice: its repeats do nothing more.
TEST_F(Keyboard, EachHeldArrowActsOnce)
{
    const struct {
        uint16_t key;
        int32_t lane, speed;   // where the key is held from
        int32_t laneAfter, speedAfter;
    } cases[] = {
        {game::vk::Left, 3, 1, 2, 1},
        {game::vk::Right, 1, 1, 2, 1},
        {game::vk::Up, 2, 1, 2, 2},
        {game::vk::Down, 2, 3, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        laneTo(c.lane);
        for (int n = 0; n < 2 && f.Velocita != c.speed; ++n)
            press(f.Velocita < c.speed ? game::vk::Up : game::vk::Down);
        ASSERT_EQ(f.Velocita, c.speed);
        for (int repeat = 0; repeat < 6; ++repeat) {
            g.keyDown(c.key);
            g.tl.advance(30);
        }
        EXPECT_EQ(f.Corsia, c.laneAfter);
        EXPECT_EQ(f.Velocita, c.speedAfter);
        g.keyUp(c.key);
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

// CTRL, held with its repeats, leaves the latch set: an arrow pressed meanwhile acts.
TEST_F(Keyboard, CtrlLeavesTheArrowsLatchSet)
{
    ASSERT_TRUE(f.Tasto_Libero);
    for (int repeat = 0; repeat < 4; ++repeat)
        g.keyDown(game::vk::Control);
    EXPECT_TRUE(f.Tasto_Libero);
    g.keyDown(game::vk::Left);
    EXPECT_EQ(f.Corsia, 1);
    EXPECT_EQ(bikes(f), "M..");
}

// ---- lanes and speeds ------------------------------------------------------------

TEST_F(Keyboard, ArrowsMoveOneLaneAndStopAtTheEdges)
{
    const struct {
        int32_t from;
        uint16_t key;
        int32_t to;
        const char* bikes;
    } cases[] = {
        {2, game::vk::Left, 1, "M.."},  {3, game::vk::Left, 2, ".M."},  {1, game::vk::Left, 1, "M.."},
        {2, game::vk::Right, 3, "..M"}, {1, game::vk::Right, 2, ".M."}, {3, game::vk::Right, 3, "..M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " key " + std::to_string(c.key));
        laneTo(c.from);
        g.tl.advance(50);
        const auto before = dues();
        g.keyDown(c.key);
        EXPECT_EQ(f.Corsia, c.to);
        EXPECT_EQ(bikes(f), c.bikes);
        EXPECT_FALSE(f.Tasto_Libero);
        EXPECT_EQ(dues(), before) << "a lane change restarts nothing";
        g.keyUp(c.key);
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

// A speed change sets both intervals, which restarts both countdowns from the press;
// at the ends of the range nothing changes and nothing restarts.
TEST_F(Keyboard, UpAndDownStepTheSpeedAndRestartBothCountdowns)
{
    const struct {
        int32_t from;
        uint16_t key;
        int32_t to, pista, avversari;
        const char* marks;
    } cases[] = {
        {1, game::vk::Up, 2, 250, 450, "12."},   {2, game::vk::Up, 3, 100, 350, "123"},
        {3, game::vk::Up, 3, 100, 350, "123"},   {3, game::vk::Down, 2, 250, 450, "12."},
        {2, game::vk::Down, 1, 380, 600, "1.."}, {1, game::vk::Down, 1, 380, 600, "1.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " key " + std::to_string(c.key));
        for (int n = 0; n < 2 && f.Velocita != c.from; ++n)
            press(f.Velocita < c.from ? game::vk::Up : game::vk::Down);
        ASSERT_EQ(f.Velocita, c.from);
        g.tl.advance(50);
        const auto before = dues();
        const int64_t now = g.tl.now();
        g.keyDown(c.key);
        EXPECT_EQ(f.Velocita, c.to);
        EXPECT_EQ(f.Timer_Pista.Interval(), c.pista);
        EXPECT_EQ(f.Timer_Avversari.Interval(), c.avversari);
        EXPECT_EQ(speedMarks(f), c.marks);
        EXPECT_FALSE(f.Tasto_Libero);
        auto expected = before;
        if (c.to != c.from) {
            expected[0] = now + c.pista;       // Timer_Pista
            expected[5] = now + c.avversari;   // Timer_Avversari
        }
        EXPECT_EQ(dues(), expected);
        g.keyUp(c.key);
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

// Speed changes quicker than both intervals keep restarting them: no stripe step and
// no traffic tick comes while they go on.
TEST_F(Keyboard, QuickSpeedChangesHoldTheTicksBack)
{
    const auto picture = g.visibility();
    for (int n = 0; n < 15; ++n) {
        g.tl.advance(200);
        press(n % 2 ? game::vk::Down : game::vk::Up);
    }
    EXPECT_EQ(f.Velocita, 2);
    auto now = g.visibility();
    now[static_cast<size_t>(E::Im_Speed2)] = picture[static_cast<size_t>(E::Im_Speed2)];
    now[static_cast<size_t>(E::Im_Start)] = picture[static_cast<size_t>(E::Im_Start)];
    EXPECT_EQ(now, picture) << "the stripes did not move";
    EXPECT_EQ(g.audio.take(), Names{}) << "no traffic tick sounded";
    g.tl.advance(250);
    EXPECT_NE(g.visibility(), now) << "the stripes move again once the keys rest";
}

// Outside the ride the arrows only clear the latch.
TEST_F(Keyboard, ArrowsOutsideTheRideOnlyClearTheLatch)
{
    const struct {
        const char* phase;
        void (*enter)(Keyboard&);
    } phases[] = {
        {"crash",
         [](Keyboard& k) {
             k.f.Show(k.f.Avversari[1][2]);
             k.g.tl.advanceTo(k.f.Timer_Avversari.dueAt() + 700);
         }},
        {"level tune", [](Keyboard& k) { k.g.call(&game::TForm1::Cambia_Livello); }},
        {"game-over tune",
         [](Keyboard& k) {
             k.g.call(&game::TForm1::Azzera_Timer);
             k.g.call(&game::TForm1::Game_Over);
         }},
        {"switched off", [](Keyboard& k) { k.g.clickAt(kOnOff.x, kOnOff.y); }},
    };
    for (const auto& p : phases) {
        SCOPED_TRACE(p.phase);
        g.call(&game::TForm1::Azzera_Timer);
        if (!f.Acceso)
            g.clickAt(kOnOff.x, kOnOff.y);
        f.In_Gioco = true;
        g.call(&game::TForm1::Proc_Gioca);
        press(game::vk::Up);   // speed 2, so either speed key could act
        p.enter(*this);
        ASSERT_FALSE(f.Timer_Pista.Enabled());
        for (uint16_t key : {game::vk::Left, game::vk::Right, game::vk::Up, game::vk::Down}) {
            SCOPED_TRACE(key);
            const auto picture = g.visibility();
            const auto before = dues();
            const int32_t corsia = f.Corsia, velocita = f.Velocita;
            const int32_t pista = f.Timer_Pista.Interval(), avversari = f.Timer_Avversari.Interval();
            g.keyUp(key);
            ASSERT_TRUE(f.Tasto_Libero);
            g.keyDown(key);
            EXPECT_FALSE(f.Tasto_Libero);
            EXPECT_EQ(g.visibility(), picture);
            EXPECT_EQ(dues(), before);
            EXPECT_EQ(f.Corsia, corsia);
            EXPECT_EQ(f.Velocita, velocita);
            EXPECT_EQ(f.Timer_Pista.Interval(), pista);
            EXPECT_EQ(f.Timer_Avversari.Interval(), avversari);
        }
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

// ---- the start key -------------------------------------------------------------------

// CTRL collects a signal on the bike's side: lane 1 the left ones, lane 3 the right
// ones, a wrench before a pump, one per press, with the collecting chime each time.
TEST_F(Keyboard, CtrlCollectsTheSignalOnTheBikesSide)
{
    const struct {
        std::vector<E> showing;
        int32_t lane;
        const char* presses;     // per press: 'V' a life, 'B' fuel, '-' nothing
        std::vector<E> left;     // still showing after the first press
    } cases[] = {
        {{E::Im_Chiave1}, 1, "V-", {}},
        {{E::Im_Chiave2}, 3, "V-", {}},
        {{E::Im_Pompa1}, 1, "B-", {}},
        {{E::Im_Pompa2}, 3, "B-", {}},
        {{E::Im_Chiave1, E::Im_Pompa1}, 1, "VB-", {E::Im_Pompa1}},
        {{E::Im_Chiave2, E::Im_Pompa1}, 1, "B-", {E::Im_Chiave2}},
        {{E::Im_Chiave1, E::Im_Pompa2}, 3, "B-", {E::Im_Chiave1}},
        {{E::Im_Chiave1, E::Im_Pompa2}, 2, "-", {E::Im_Chiave1, E::Im_Pompa2}},
        {{E::Im_Chiave1, E::Im_Pompa1}, 3, "-", {E::Im_Chiave1, E::Im_Pompa1}},
        {{E::Im_Chiave2, E::Im_Pompa2}, 1, "-", {E::Im_Chiave2, E::Im_Pompa2}},
        {{E::Im_Chiave1, E::Im_Chiave2, E::Im_Pompa1, E::Im_Pompa2}, 2, "-",
         {E::Im_Chiave1, E::Im_Chiave2, E::Im_Pompa1, E::Im_Pompa2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("lane " + std::to_string(c.lane) + ", presses " + c.presses);
        laneTo(c.lane);
        for (E e : {E::Im_Chiave1, E::Im_Chiave2, E::Im_Pompa1, E::Im_Pompa2})
            f.SetVisible(e, std::find(c.showing.begin(), c.showing.end(), e) != c.showing.end());
        f.Vite = 3;
        f.Benzina = 2;
        const int32_t livello = f.Livello, punteggio = f.Punteggio;
        g.audio.take();
        std::string got;
        for (size_t i = 0; i < std::string(c.presses).size(); ++i) {
            const int32_t vite = f.Vite, benzina = f.Benzina;
            g.keyDown(game::vk::Control);
            got += f.Vite > vite ? 'V' : f.Benzina > benzina ? 'B' : '-';
            if (i == 0) {
                for (E e : {E::Im_Chiave1, E::Im_Chiave2, E::Im_Pompa1, E::Im_Pompa2})
                    EXPECT_EQ(f.Visible(e), std::find(c.left.begin(), c.left.end(), e) != c.left.end())
                        << gametest::elementName(e);
            }
            g.keyUp(game::vk::Control);
        }
        EXPECT_EQ(got, c.presses);
        const auto sounds = g.audio.take();
        EXPECT_EQ(count(sounds, "MP1 load " TEST_SOUND_DIR "SERVIZ2.WAV"), std::string(c.presses).size() - 1)
            << "one chime per collection";
        EXPECT_EQ(sounds.size(), 3 * (std::string(c.presses).size() - 1)) << "each chime: load, stop, play";
        EXPECT_EQ(f.Livello, livello) << "no new game during a game";
        EXPECT_EQ(f.Punteggio, punteggio);
        EXPECT_TRUE(f.Timer_Pista.Enabled());
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

TEST_F(Keyboard, HeldCtrlCollectsAtEachRepeat)
{
    press(game::vk::Left);
    g.keyDown(game::vk::Control);
    g.tl.advance(100);
    f.Show(E::Im_Chiave1);
    g.keyDown(game::vk::Control);
    EXPECT_EQ(f.Vite, 5);
    EXPECT_FALSE(f.Visible(E::Im_Chiave1));
    g.tl.advance(100);
    f.Show(E::Im_Pompa1);
    g.keyDown(game::vk::Control);
    EXPECT_EQ(f.Benzina, 4);
    EXPECT_FALSE(f.Visible(E::Im_Pompa1));
    g.keyDown(game::vk::Control);
    EXPECT_EQ(f.Vite, 5);
    EXPECT_EQ(f.Benzina, 4);
    EXPECT_FALSE(f.Visible(E::Im_Start)) << "still held";
}

// The collect test wants both a game in progress and the hand-held switched on.
TEST_F(Keyboard, CtrlCollectsNothingOutsideAGame)
{
    press(game::vk::Left);
    const struct {
        bool inGioco, acceso;
    } cases[] = {{true, false}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.inGioco ? "in a game" : "no game") + ", switched off");
        f.Show(E::Im_Chiave1);
        f.Show(E::Im_Pompa1);
        f.In_Gioco = c.inGioco;
        f.Acceso = c.acceso;
        g.keyDown(game::vk::Control);
        g.keyUp(game::vk::Control);
        EXPECT_EQ(f.Vite, 4);
        EXPECT_EQ(f.Benzina, 3);
        EXPECT_TRUE(f.Visible(E::Im_Chiave1));
        EXPECT_TRUE(f.Visible(E::Im_Pompa1));
        EXPECT_EQ(f.Corsia, 1);
    }
}

// A held CTRL during the game-over tune does nothing; the first repeat after the
// continue offer shows takes it up.
TEST_F(Keyboard, HeldCtrlTakesTheContinueOfferAtTheNextRepeat)
{
    f.Livello = 3;
    f.Punteggio = 250;
    g.call(&game::TForm1::Azzera_Timer);
    g.call(&game::TForm1::Game_Over);
    const int64_t over = g.tl.now();
    g.audio.take();
    int64_t taken = -1;
    for (int64_t t = over + 100; t <= over + 5000 && taken < 0; t += 100) {
        g.tl.advanceTo(t);
        const bool offer = f.Attesa_Continua;
        g.keyDown(game::vk::Control);
        if (offer)
            taken = t;
        else
            EXPECT_EQ(f.Punteggio, 250) << "no continue before the offer, at " << t;
    }
    EXPECT_EQ(taken, over + 4000);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_FALSE(f.Timer_Continue.Enabled());
    EXPECT_EQ(f.Punteggio, 0);
    EXPECT_EQ(f.Livello, 3);
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaAvvio"});
    EXPECT_EQ(count(g.audio.take(), "MP1 load " TEST_SOUND_DIR "INIZIO.WAV"), 1u);
}

// The continue runs before the collect test: the restarted level puts the bike in the
// middle lane, so a wrench left showing beside lane 1 is not taken by that press.
TEST_F(Keyboard, TheCollectTestSeesTheLaneTheContinueLeft)
{
    press(game::vk::Left);
    f.Show(E::Im_Chiave1);
    g.call(&game::TForm1::Azzera_Timer);   // out of fuel: everything stops where it is
    f.Vite = 2;
    f.Attesa_Continua = true;
    f.Timer_Continue.setEnabled(true);
    g.audio.take();

    g.keyDown(game::vk::Control);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_EQ(f.Corsia, 2);
    EXPECT_EQ(f.Vite, 4) << "set by the level start, not raised by a wrench";
    EXPECT_TRUE(f.Visible(E::Im_Chiave1));
    const Names sounds = g.audio.take();
    EXPECT_EQ(count(sounds, "SERVIZ2"), 0u);
    EXPECT_EQ(count(sounds, "INIZIO"), 2u);
}

// An offer cut short by the ON/OFF button leaves Attesa_Continua set: the press that
// starts the next game passes the continue test too, so the level start runs twice,
// still at level 1 with score 0.
TEST_F(Keyboard, AnOfferCutShortIsConsumedByTheNextNewGame)
{
    f.Livello = 4;
    f.Punteggio = 700;
    g.call(&game::TForm1::Azzera_Timer);
    f.Attesa_Continua = true;
    f.Timer_Continue.setEnabled(true);
    g.clickAt(kOnOff.x, kOnOff.y);   // off
    g.clickAt(kOnOff.x, kOnOff.y);   // on again
    ASSERT_TRUE(f.Acceso);
    ASSERT_FALSE(f.In_Gioco);
    ASSERT_TRUE(f.Attesa_Continua);
    g.tl.advance(1000);
    const int64_t at = g.tl.now();
    g.audio.take();

    g.keyDown(game::vk::Control);
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_FALSE(f.Attesa_Continua);
    EXPECT_EQ(f.Livello, 1);
    EXPECT_EQ(f.Punteggio, 0);
    EXPECT_EQ(f.Traguardo, 100);
    const std::string load = "MP1 load " TEST_SOUND_DIR "INIZIO.WAV @" + std::to_string(at);
    const std::string play = "MP1 play " TEST_SOUND_DIR "INIZIO.WAV @" + std::to_string(at);
    EXPECT_EQ(g.audio.take(), (Names{load, play, load, play}));
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaAvvio"});
    g.keyUp(game::vk::Control);
    g.tl.advance(4125);
    EXPECT_EQ(g.row(), " L-1|");
    EXPECT_TRUE(g.errors.shown.empty());
}

// While switched off, an offer flag left over from a reset does nothing.
TEST_F(Keyboard, AnOfferCutShortDoesNothingWhileSwitchedOff)
{
    f.Livello = 2;
    f.Attesa_Continua = true;
    f.Timer_Continue.setEnabled(true);
    g.press(gametest::kAcl.x, gametest::kAcl.y);
    g.release(gametest::kAcl.x, gametest::kAcl.y);
    ASSERT_FALSE(f.Acceso);
    ASSERT_FALSE(f.In_Gioco);
    g.audio.take();
    g.keyDown(game::vk::Control);
    EXPECT_TRUE(f.Attesa_Continua);
    EXPECT_EQ(f.Livello, 2);
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_EQ(g.audio.take(true), Names{});
}

// A failure in the new game's level start ends the press there: the continue test
// does not run and the offer flag stays.
TEST(KeyboardFailure, AFailedNewGameEndsThePressBeforeTheContinueTest)
{
    GameFixture g;
    auto& f = g.form();
    g.clickAt(kOnOff.x, kOnOff.y);
    f.Attesa_Continua = true;   // an offer cut short
    g.folder.remove("INIZIO");

    g.keyDown(game::vk::Control);
    EXPECT_EQ(g.errors.shown.size(), 1u) << "one error for the press";
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_EQ(f.Livello, 1);
    EXPECT_TRUE(f.Attesa_Continua);
    EXPECT_EQ(g.enabledTimers(), Names{});
}

// The case's spots as a screen reader presses them: each one's key (or click) does what
// that part of the case does, and each has a name of its own.
TEST(KeySpots, EachSpotPressesItsOwnKeyOrButton)
{
    using Form = game::TForm1;
    const struct {
        ElementId id;
        std::function<void(GameFixture&)> before;   // once riding
        std::function<bool(const Form&)> done;      // after the press
    } cases[] = {
        {E::Im_OnOff, {}, [](const Form& f) { return !f.Acceso && !f.Suono; }},
        {E::Im_Sound, {}, [](const Form& f) { return f.Acceso && f.Suono; }},
        {E::Im_ACL, {}, [](const Form& f) { return !f.Acceso && f.Suono; }},   // ACL turns the sound back on
        {E::Im_Start, {}, [](const Form& f) { return !f.Visible(E::Im_Start); }},
        {E::Sh_Su, {}, [](const Form& f) { return f.Velocita == 2; }},
        {E::Sh_Giu, [](GameFixture& g) { g.tap(game::vk::Up); }, [](const Form& f) { return f.Velocita == 1; }},
        {E::Sh_Sx, {}, [](const Form& f) { return f.Corsia == 1; }},
        {E::Sh_Dx, {}, [](const Form& f) { return f.Corsia == 3; }},
    };
    std::set<std::string_view> names;
    for (const auto& c : cases) {
        const auto spots = face::keySpots();
        const auto spot = std::find_if(spots.begin(), spots.end(), [&](const face::KeySpot& s) { return s.id == c.id; });
        ASSERT_NE(spot, spots.end()) << gametest::elementName(c.id);
        EXPECT_FALSE(spot->name.empty()) << gametest::elementName(c.id);
        EXPECT_TRUE(names.insert(spot->name).second) << spot->name;
        GameFixture g;
        g.startRide();
        // The sound off first: ON/OFF leaves it so, SOUND turns it on, ACL turns it on.
        const face::Rect& sound = face::element(E::Im_Sound).rect;
        g.clickAt(sound.left + sound.width / 2, sound.top + sound.height / 2);
        ASSERT_FALSE(g.form().Suono);
        if (c.before)
            c.before(g);
        if (spot->key) {
            g.keyDown(spot->key);
        } else {
            const face::Rect& r = face::element(c.id).rect;
            g.clickAt(r.left + r.width / 2, r.top + r.height / 2);
        }
        EXPECT_TRUE(c.done(g.form())) << spot->name;
    }
    EXPECT_EQ(face::keySpots().size(), std::size(cases));
}

} // namespace
