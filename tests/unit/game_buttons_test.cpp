// The ON/OFF, SOUND and ACL buttons, driven through the face's mouse delivery at
// their real spots.
#include "support/game_fixture.h"
#include "support/platform_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using face::ElementId;
using game::MouseButton;
using gametest::GameFixture;
using gametest::kAcl;
using gametest::kBareCase;
using gametest::kOnOff;
using gametest::kSound;
using gametest::Spot;
using gametest::SoundSetup;
using Names = std::vector<std::string>;
using Lit = std::set<std::string>;

namespace {

const Lit kIdle{"Im_GameOver", "Im_Cruscotto", "Im_Num00"};
const Lit kLevelStartBoard{"Im_Cruscotto", "Im_Num00",    "Im_Errori1",   "Im_Errori2",   "Im_Errori3",
                           "Im_Errori4",   "Im_Moto2",    "Im_Fuel3",     "Im_Linea3sx1", "Im_Linea3sx2",
                           "Im_Linea3dx",  "Im_Linea2sx", "Im_Linea2dx",  "Im_Linea1sx",  "Im_Linea1dx"};
const std::string kNoDevice = platform::kNoDeviceOpen;

// Each test gets a fresh GameFixture; `f` must stay declared after `g`, because it is bound to
// `g.form()` and members are initialised in declaration order.
struct ButtonTest : ::testing::Test {
    GameFixture g;
    game::TForm1& f = g.form();

    // A click is a left press and release at one spot, delivered through the fixture's mouse path
    // like a real click on the face.
    void click(Spot s) { g.clickAt(s.x, s.y); }
    // Leaves the game running with only the start-lights timer enabled and the audio log drained,
    // so a test sees only its own sounds. A failed ASSERT here returns from this helper alone, and
    // the calling test carries on.
    void switchOnAndStart()
    {
        click(kOnOff);
        g.keyDown(game::vk::Control);
        g.keyUp(game::vk::Control);
        // The later stop entries carry "@4500" because this advance leaves the clock at 4500 ms.
        g.tl.advance(4500);   // start lights on, level display showing
        ASSERT_TRUE(f.In_Gioco);
        ASSERT_EQ(g.enabledTimers(), Names{"Timer_Semaforo1"});
        g.audio.take();
    }
};

TEST_F(ButtonTest, OnOffSwitchesOnToTheIdlePictureAndOffToABlankLcd)
{
    // Drains what construction logged, so the take below holds exactly the two stops of this
    // click.
    g.audio.take();
    click(kOnOff);
    EXPECT_TRUE(f.Acceso);
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_EQ(g.lcdLit(), kIdle);
    // While powered the row shows the two digits after the bar; switched off, nothing follows the
    // bar.
    EXPECT_EQ(g.row(), "    |00");
    EXPECT_TRUE(f.Visible(ElementId::Im_OnOff)) << "the release brings the button back";
    EXPECT_EQ(g.enabledTimers(), Names{});
    // The press and the click each end by stopping the effect channel.
    EXPECT_EQ(g.audio.take(), (Names{"MP1 stop " TEST_SOUND_DIR "INIZIO.WAV @0", "MP1 stop " TEST_SOUND_DIR "INIZIO.WAV @0"}));

    // The second click switches off, but the sound setting is not touched by power.
    click(kOnOff);
    EXPECT_FALSE(f.Acceso);
    EXPECT_EQ(g.lcdLit(), Lit{});
    EXPECT_EQ(g.row(), "    |");
    EXPECT_TRUE(f.Suono);
    EXPECT_TRUE(g.errors.shown.empty());
}

// A press alone ends the game, stops its timers and the sound. Power and the LCD picture wait for
// the release.
TEST_F(ButtonTest, OnOffPressStopsTheGameAndTheClickSwitchesOff)
{
    switchOnAndStart();
    g.press(kOnOff.x, kOnOff.y);
    EXPECT_FALSE(f.Visible(ElementId::Im_OnOff));
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_TRUE(f.Acceso) << "power changes at the click";
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_TRUE(f.Visible(ElementId::Im_Semaforo3)) << "the LCD keeps its picture until the click";
    // The stop names the file the channel last held: the start-lights sound, at the clock reading
    // 4500.
    EXPECT_EQ(g.audio.take(), (Names{"MP1 stop " TEST_SOUND_DIR "SEMAFORO.WAV @4500"}));
    g.release(kOnOff.x, kOnOff.y);
    EXPECT_FALSE(f.Acceso);
    EXPECT_EQ(g.lcdLit(), Lit{});
    EXPECT_TRUE(f.Visible(ElementId::Im_OnOff));
}

// The mute icon is lit exactly while the hand-held is on with sound off.
TEST_F(ButtonTest, MuteIconFollowsPowerAndSound)
{
    // The rows run in order on one fixture, so each expected state depends on every click before
    // it.
    const struct {
        Spot button;
        bool acceso, suono, icon;
    } steps[] = {
        {kSound, false, true, false},   // SOUND while off does nothing
        {kOnOff, true, true, false},
        {kSound, true, false, true},    // sound off: icon lit
        {kOnOff, false, false, false},  // off: icon out, setting kept
        {kSound, false, false, false},  // still nothing while off
        {kOnOff, true, false, true},    // back on: icon lit again
        {kSound, true, true, false},
        {kSound, true, false, true},
        {kAcl, false, true, false},     // ACL click: off, sound back on
        {kOnOff, true, true, false},
    };
    int i = 0;
    for (const auto& s : steps) {
        // The step index labels any failure inside the loop.
        SCOPED_TRACE("step " + std::to_string(i++));
        click(s.button);
        EXPECT_EQ(f.Acceso, s.acceso);
        EXPECT_EQ(f.Suono, s.suono);
        EXPECT_EQ(f.Visible(ElementId::Im_Suoni), s.icon);
        // After each full click the release has brought the SOUND button back.
        EXPECT_TRUE(f.Visible(ElementId::Im_Sound));
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

// While off, the press still hides the button and the release restores it. So the whole visibility
// snapshot matches, and no stop is sent.
TEST_F(ButtonTest, SoundWhileOffStopsNothingAndChangesNothing)
{
    g.audio.take();
    const auto before = g.visibility();
    g.press(kSound.x, kSound.y);
    EXPECT_FALSE(f.Visible(ElementId::Im_Sound)) << "the press look comes all the same";
    g.release(kSound.x, kSound.y);
    EXPECT_EQ(g.visibility(), before);
    EXPECT_TRUE(f.Suono);
    EXPECT_EQ(g.audio.take(), Names{});
}

// SOUND mid-game inverts the flag, lights the mute icon and stops the effect once; the
// start-lights timer keeps running.
TEST_F(ButtonTest, SoundDuringAGameStopsTheEffectAndTheGameGoesOn)
{
    switchOnAndStart();
    click(kSound);
    EXPECT_FALSE(f.Suono);
    EXPECT_TRUE(f.Visible(ElementId::Im_Suoni));
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_Semaforo1"});
    EXPECT_EQ(g.audio.take(), (Names{"MP1 stop " TEST_SOUND_DIR "SEMAFORO.WAV @4500"}));
}

TEST_F(ButtonTest, AclHeldLightsEverySegmentOverABlankLcd)
{
    switchOnAndStart();
    click(kSound);   // sound off, icon lit
    // The ACL press alone switches off, ends the game and lights the full-segment picture. The
    // mute icon lit by the earlier SOUND click is left as it was.
    g.press(kAcl.x, kAcl.y);
    EXPECT_FALSE(f.Visible(ElementId::Im_ACL));
    EXPECT_TRUE(f.Visible(ElementId::Im_Completa));
    EXPECT_FALSE(f.Acceso);
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_EQ(g.lcdLit(), (Lit{"Im_Completa", "Im_Suoni"})) << "blank beneath; the press leaves the icon alone";
    EXPECT_EQ(g.row(), "    |");
    EXPECT_FALSE(f.Suono);
    // Two stops at the press, both naming the start-lights sound still held by the channel.
    EXPECT_EQ(g.audio.take(), (Names{"MP1 stop " TEST_SOUND_DIR "SEMAFORO.WAV @4500", "MP1 stop " TEST_SOUND_DIR "SEMAFORO.WAV @4500"}));

    // The release completes the ACL click: the button comes back, every segment goes out, and
    // sound is set on again.
    g.release(kAcl.x, kAcl.y);
    EXPECT_TRUE(f.Visible(ElementId::Im_ACL));
    EXPECT_FALSE(f.Visible(ElementId::Im_Completa));
    EXPECT_TRUE(f.Suono);
    EXPECT_EQ(g.lcdLit(), Lit{});
    EXPECT_EQ(g.audio.take(), (Names{"MP1 stop " TEST_SOUND_DIR "SEMAFORO.WAV @4500"}));
    // Running 20 s on shows that no timer was left to relight the LCD.
    g.tl.advance(20000);
    EXPECT_EQ(g.lcdLit(), Lit{});
}

// Released away from ACL, the click never happens, so only what the press did stands. Power is
// off, but sound stays off and the icon stays lit.
TEST_F(ButtonTest, AclReleasedOutsideLeavesSoundAndIconAsTheyWere)
{
    click(kOnOff);
    click(kSound);
    ASSERT_TRUE(f.Visible(ElementId::Im_Suoni));
    g.press(kAcl.x, kAcl.y);
    // kBareCase is a spot on the case outside every button.
    g.release(kBareCase.x, kBareCase.y);
    EXPECT_FALSE(f.Acceso);
    EXPECT_FALSE(f.Suono);
    EXPECT_EQ(g.lcdLit(), Lit{"Im_Suoni"}) << "the mute icon stays on the blank LCD";
    EXPECT_TRUE(f.Visible(ElementId::Im_ACL));
    click(kOnOff);
    EXPECT_TRUE(f.Visible(ElementId::Im_Suoni));
    // Switching off with ON/OFF is what finally puts out the icon left by ACL.
    click(kOnOff);
    EXPECT_FALSE(f.Visible(ElementId::Im_Suoni)) << "out at the next ON/OFF click that switches off";
}

// Dragging off ON/OFF before release keeps the press's effects: game over, timers stopped. Power
// and the picture stay as they were, because no click follows.
TEST_F(ButtonTest, OnOffReleasedOutsideStopsTheGameButKeepsPowerAndPicture)
{
    switchOnAndStart();
    const auto before = g.visibility();
    g.press(kOnOff.x, kOnOff.y);
    // The move is made with the left button held, 80 pixels below the button; `window.moves` then
    // shows it dragged nothing.
    g.mouse.move(kOnOff.x, kOnOff.y + 80, {.left = true});
    g.release(kOnOff.x, kOnOff.y + 80);
    EXPECT_TRUE(f.Acceso);
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_EQ(g.enabledTimers(), Names{});
    EXPECT_EQ(g.visibility(), before) << "LCD unchanged, button back";
    // The level text the start lights put on the row stays, because the LCD is unchanged.
    EXPECT_EQ(g.row(), " L-1|");
    EXPECT_EQ(g.audio.take(), (Names{"MP1 stop " TEST_SOUND_DIR "SEMAFORO.WAV @4500"}));
    EXPECT_EQ(g.window.moves, Names{}) << "a button press drags nothing";

    // CTRL starts a new game on the board as it was left.
    g.keyDown(game::vk::Control);
    // The key-down alone starts the game; the first timer to run is the start-tune timer.
    EXPECT_TRUE(f.In_Gioco);
    EXPECT_EQ(g.enabledTimers(), Names{"Timer_MusicaAvvio"});
}

TEST_F(ButtonTest, DoubleClickOnOnOffSwitchesTwice)
{
    // Both cases share one fixture, so "from off" must run first; its two switches leave the
    // hand-held off for switchOnAndStart.
    for (bool startOn : {false, true}) {
        SCOPED_TRACE(startOn ? "from on, mid-game" : "from off");
        if (startOn)
            switchOnAndStart();
        g.doubleClickAt(kOnOff.x, kOnOff.y);
        EXPECT_EQ(f.Acceso, startOn);
        EXPECT_FALSE(f.In_Gioco);
        // Two switches cancel out: from off it ends off and blank, from on it ends on with the
        // idle picture and no game.
        EXPECT_EQ(g.lcdLit(), startOn ? kIdle : Lit{});
        EXPECT_EQ(g.enabledTimers(), Names{});
        EXPECT_TRUE(f.Visible(ElementId::Im_OnOff));
        // Two presses and two clicks, each ending with a stop.
        size_t stops = 0;
        for (const auto& e : g.audio.take())
            stops += e.rfind("MP1 stop", 0) == 0;
        EXPECT_EQ(stops, 4u);
        if (startOn)
            click(kOnOff);
    }
}

TEST_F(ButtonTest, DoubleClickOnSoundInvertsTwice)
{
    g.doubleClickAt(kSound.x, kSound.y);
    EXPECT_TRUE(f.Suono) << "while off: nothing";
    EXPECT_FALSE(f.Visible(ElementId::Im_Suoni));

    click(kOnOff);
    for (bool initial : {true, false}) {
        ASSERT_EQ(f.Suono, initial);
        g.doubleClickAt(kSound.x, kSound.y);
        EXPECT_EQ(f.Suono, initial);
        EXPECT_EQ(f.Visible(ElementId::Im_Suoni), !initial);
        EXPECT_TRUE(f.Visible(ElementId::Im_Sound));
        // The extra click moves the flag on to the next loop value, so the second pass starts with
        // sound off.
        click(kSound);
    }
}

TEST_F(ButtonTest, DoubleClickOnAclEndsAsOneClick)
{
    switchOnAndStart();
    click(kSound);
    // However the double click is split into presses and clicks, the end state is that of one ACL
    // click: off, sound on, LCD blank.
    g.doubleClickAt(kAcl.x, kAcl.y);
    EXPECT_FALSE(f.Acceso);
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_TRUE(f.Suono);
    EXPECT_EQ(g.lcdLit(), Lit{});
    EXPECT_TRUE(f.Visible(ElementId::Im_ACL));
    EXPECT_EQ(g.enabledTimers(), Names{});
}

// Each button/spot pair gets its own fixture `h`, switched on and started by CTRL. This way no
// earlier pair's state leaks in.
TEST_F(ButtonTest, RightAndMiddlePressesAreIgnoredAndTheirReleasesRestoreThePicture)
{
    for (MouseButton b : {MouseButton::Right, MouseButton::Middle}) {
        for (Spot s : {kOnOff, kSound, kAcl}) {
            // The spot is named by its x coordinate in the trace.
            SCOPED_TRACE(std::to_string(s.x) + (b == MouseButton::Right ? " right" : " middle"));
            GameFixture h;
            h.clickAt(kOnOff.x, kOnOff.y);
            h.keyDown(game::vk::Control);
            h.audio.take();
            const auto before = h.visibility();
            // A non-left press must leave every element as it was, even the button's own picture.
            h.press(s.x, s.y, b);
            EXPECT_EQ(h.visibility(), before);
            h.release(s.x, s.y, b);
            EXPECT_EQ(h.visibility(), before);
            EXPECT_TRUE(h.form().Acceso);
            EXPECT_TRUE(h.form().In_Gioco);
            EXPECT_TRUE(h.form().Suono);
            EXPECT_EQ(h.enabledTimers(), Names{"Timer_MusicaAvvio"});
            EXPECT_EQ(h.audio.take(), Names{});
        }
    }
}

TEST_F(ButtonTest, RightReleaseRestoresAButtonTheLeftButtonHolds)
{
    for (Spot s : {kOnOff, kSound, kAcl}) {
        SCOPED_TRACE(s.x);
        // Picks the element by x alone, which relies on the three spots having different x values.
        const ElementId button = s.x == kOnOff.x ? ElementId::Im_OnOff
                                 : s.x == kSound.x ? ElementId::Im_Sound
                                                   : ElementId::Im_ACL;
        g.press(s.x, s.y);
        ASSERT_FALSE(f.Visible(button));
        // The right press and release land 40 right and 100 above the spot, away from the button.
        g.press(s.x + 40, s.y - 100, MouseButton::Right);
        g.release(s.x + 40, s.y - 100, MouseButton::Right);
        EXPECT_TRUE(f.Visible(button));
        g.release(s.x, s.y);
        EXPECT_TRUE(f.Visible(button));
    }
}

// With the effect channel not open every stop fails: the steps before it stand, the
// error shows, and the release still brings the button back.
TEST(ButtonsWithoutEffectChannel, EveryActingPressAndClickReportsAndTheButtonComesBack)
{
    // INIZIO is in the first list of the sound setup, and the next line asserts this leaves the
    // effect channel not open.
    GameFixture g({{"INIZIO"}, {}});
    auto& f = g.form();
    ASSERT_FALSE(f.MediaPlayer1.isOpen());
    // Clears the reports made during construction, so only button reports are counted.
    g.errors.shown.clear();

    // ON/OFF click: press and click both stop.
    g.clickAt(kOnOff.x, kOnOff.y);
    // Two reports for one click: the press's stop and the click's stop.
    EXPECT_EQ(g.errors.shown, (Names{kNoDevice, kNoDevice}));
    EXPECT_TRUE(f.Acceso);
    EXPECT_EQ(g.lcdLit(), kIdle);
    EXPECT_TRUE(f.Visible(ElementId::Im_OnOff));
    g.errors.shown.clear();

    // SOUND click while on: one stop, after the inversion.
    g.clickAt(kSound.x, kSound.y);
    EXPECT_EQ(g.errors.shown, (Names{kNoDevice}));
    EXPECT_FALSE(f.Suono);
    EXPECT_TRUE(f.Visible(ElementId::Im_Suoni));
    EXPECT_TRUE(f.Visible(ElementId::Im_Sound));
    g.errors.shown.clear();

    // A game started by hand, then ON/OFF pressed and released outside.
    f.In_Gioco = true;
    // The game is started by setting the flag and a timer directly, not through CTRL.
    f.Timer_MusicaAvvio.setEnabled(true);
    g.press(kOnOff.x, kOnOff.y);
    EXPECT_FALSE(f.Visible(ElementId::Im_OnOff));
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_EQ(g.enabledTimers(), Names{});
    g.release(kBareCase.x, kBareCase.y);
    // The one report comes from the press; the release away from the button adds none.
    EXPECT_EQ(g.errors.shown, (Names{kNoDevice}));
    EXPECT_TRUE(f.Visible(ElementId::Im_OnOff));
    EXPECT_TRUE(f.Acceso);
    g.errors.shown.clear();

    // ACL held and clicked.
    g.press(kAcl.x, kAcl.y);
    EXPECT_EQ(g.errors.shown, (Names{kNoDevice}));
    EXPECT_TRUE(f.Visible(ElementId::Im_Completa));
    EXPECT_FALSE(f.Acceso);
    EXPECT_EQ(g.lcdLit(), (Lit{"Im_Completa", "Im_Suoni"}));
    g.release(kAcl.x, kAcl.y);
    // The ACL click adds one report to the press's one, yet its sound reset and icon change still
    // took effect.
    EXPECT_EQ(g.errors.shown, (Names{kNoDevice, kNoDevice}));
    EXPECT_TRUE(f.Suono);
    EXPECT_FALSE(f.Visible(ElementId::Im_Suoni));
    EXPECT_FALSE(f.Visible(ElementId::Im_Completa));
    EXPECT_TRUE(f.Visible(ElementId::Im_ACL));
    g.errors.shown.clear();

    // SOUND while off stops nothing, so nothing fails.
    g.clickAt(kSound.x, kSound.y);
    EXPECT_EQ(g.errors.shown, Names{});
    // After all these presses, no button is still holding mouse capture.
    EXPECT_EQ(g.mouse.holder(), std::nullopt) << "no button is left holding the mouse";
}

// The same through the handlers themselves: each one's last step is the stop.
TEST(ButtonsWithoutEffectChannel, HandlersFailOnlyAtTheirLastStep)
{
    GameFixture g({{"INIZIO"}, {}});
    auto& f = g.form();
    g.errors.shown.clear();
    const game::ShiftState left{.left = true};

    // Each handler is called directly through `f.entry`, bypassing mouse delivery.
    f.entry([&] { f.Im_OnOffClick(); });
    EXPECT_TRUE(f.Acceso);
    EXPECT_EQ(g.lcdLit(), kIdle);

    f.In_Gioco = true;
    f.Timer_Semaforo2.setEnabled(true);
    // The 5, 5 coordinates are local to the element.
    f.entry([&] { f.Im_OnOffMouseDown(MouseButton::Left, left, 5, 5); });
    EXPECT_FALSE(f.In_Gioco);
    EXPECT_EQ(g.enabledTimers(), Names{});
    f.entry([&] { f.Im_OnOffMouseUp(MouseButton::Left, {}, 5, 5); });
    EXPECT_TRUE(f.Visible(ElementId::Im_OnOff));

    f.entry([&] { f.Im_SoundClick(); });
    EXPECT_FALSE(f.Suono);

    f.entry([&] { f.Im_ACLClick(); });
    EXPECT_FALSE(f.Acceso);
    EXPECT_TRUE(f.Suono);
    EXPECT_EQ(g.lcdLit(), Lit{});

    // Four reports: the ON/OFF click, the ON/OFF press, the SOUND click and the ACL click. The
    // mouse-up added none.
    EXPECT_EQ(g.errors.shown, (Names{kNoDevice, kNoDevice, kNoDevice, kNoDevice}));

    // Right-button presses do not act, so they do not fail.
    f.entry([&] { f.Im_OnOffMouseDown(MouseButton::Right, {.right = true}, 5, 5); });
    f.entry([&] { f.Im_ACLMouseDown(MouseButton::Right, {.right = true}, 5, 5); });
    // The count is still four, so neither right press reached a stop.
    EXPECT_EQ(g.errors.shown.size(), 4u);
    EXPECT_TRUE(f.Visible(ElementId::Im_ACL));
}

// A failed open later in the run closes the channel; the buttons then report too.
TEST(ButtonsWithoutEffectChannel, AfterAFailedOpenTheStopReports)
{
    // The default fixture opens the channel. Removing INIZIO after switching on makes the CTRL
    // start fail to open it, which leaves the channel closed.
    GameFixture g;
    g.clickAt(kOnOff.x, kOnOff.y);
    g.folder.remove("INIZIO");
    g.keyDown(game::vk::Control);
    ASSERT_EQ(g.errors.shown.size(), 1u);
    ASSERT_FALSE(g.form().MediaPlayer1.isOpen());
    g.clickAt(kOnOff.x, kOnOff.y);
    // The first report is kept whatever its text; the next click's press and click each add a
    // no-device report.
    EXPECT_EQ(g.errors.shown, (Names{g.errors.shown[0], kNoDevice, kNoDevice}));
    EXPECT_FALSE(g.form().Acceso);
    EXPECT_EQ(g.lcdLit(), Lit{});
}

} // namespace
