// Dragging the window by its face, through the face's mouse delivery. The fake window
// behaves like a real one: the client coordinates the face sees are the pointer's
// screen position minus where the window is now, so the pointer is driven in screen
// pixels and converted at each event.
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using face::ElementId;
using game::MouseButton;
using game::ShiftState;
using gametest::GameFixture;
using gametest::kOnOff;
using Names = std::vector<std::string>;

namespace {

struct Drag : ::testing::Test {
    GameFixture g;
    int sx = 0, sy = 0;   // the pointer on the screen

    static ShiftState held(MouseButton b)
    {
        ShiftState s;
        s.left = b == MouseButton::Left;
        s.right = b == MouseButton::Right;
        s.middle = b == MouseButton::Middle;
        return s;
    }
    int cx() const { return g.window.clientX(sx); }
    int cy() const { return g.window.clientY(sy); }

    // Puts the pointer over a client point and presses there.
    void pressAt(int clientX, int clientY, MouseButton b = MouseButton::Left)
    {
        sx = g.window.screenX(clientX);
        sy = g.window.screenY(clientY);
        g.mouse.press(b, cx(), cy(), held(b));
    }
    void moveBy(int dx, int dy, ShiftState s)
    {
        sx += dx;
        sy += dy;
        g.mouse.move(cx(), cy(), s);
    }
    void releaseHere(MouseButton b = MouseButton::Left) { g.mouse.release(b, cx(), cy(), {}); }
};

// A left drag from any drag element moves the window with the pointer.
TEST_F(Drag, LeftDragFromTheFaceFollowsThePointer)
{
    g.clickAt(kOnOff.x, kOnOff.y);   // on: the idle segments show
    const struct {
        const char* what;
        int x, y;
        ElementId expected;
    } starts[] = {
        {"case", 420, 700, ElementId::Im_Principale},
        {"LCD scenery", 150, 240, ElementId::Im_Principale2},
        {"lit segment", 300, 190, ElementId::Im_GameOver},
        {"START button", 370, 430, ElementId::Im_Start},
        {"hint area", 100, 400, ElementId::Sh_Su},
        {"just above Im_Blank", 20, 159, ElementId::Im_Principale},
    };
    const std::pair<int, int> path[] = {{10, 5}, {-30, 40}, {100, -20}, {1, 1}, {-250, -90}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(g.form().Elements.hitTest(s.x, s.y), s.expected);
        const int left0 = g.window.left, top0 = g.window.top;
        pressAt(s.x, s.y);
        EXPECT_EQ(g.mouse.holder(), s.expected);
        int dxTotal = 0, dyTotal = 0;
        for (const auto& [dx, dy] : path) {
            g.window.moves.clear();
            moveBy(dx, dy, held(MouseButton::Left));
            dxTotal += dx;
            dyTotal += dy;
            EXPECT_EQ(g.window.left, left0 + dxTotal);
            EXPECT_EQ(g.window.top, top0 + dyTotal);
            EXPECT_EQ(cx(), s.x) << "the pointer is back on its anchor";
            EXPECT_EQ(cy(), s.y);
            // Two moves of the window: vertical first.
            EXPECT_EQ(g.window.moves,
                      (Names{"Top=" + std::to_string(top0 + dyTotal), "Left=" + std::to_string(left0 + dxTotal)}));
        }
        releaseHere();
        EXPECT_EQ(g.mouse.holder(), std::nullopt);
        // Without a button held the pointer moves alone.
        g.window.moves.clear();
        moveBy(15, 15, {});
        EXPECT_EQ(g.window.moves, Names{});
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

TEST_F(Drag, AnchorIsInThePressedElementsOwnCoordinates)
{
    pressAt(370, 430, MouseButton::Right);   // Im_Start at 338, 392
    EXPECT_EQ(g.form().Mouse_X, 32);
    EXPECT_EQ(g.form().Mouse_Y, 38);
    releaseHere(MouseButton::Right);
    pressAt(5, 7, MouseButton::Middle);   // the case
    EXPECT_EQ(g.form().Mouse_X, 5);
    EXPECT_EQ(g.form().Mouse_Y, 7);
    releaseHere(MouseButton::Middle);
}

TEST_F(Drag, RightOrMiddleDragDoesNotMoveTheWindow)
{
    for (MouseButton b : {MouseButton::Right, MouseButton::Middle}) {
        pressAt(420, 700, b);
        moveBy(40, 30, held(b));
        moveBy(-100, 5, held(b));
        releaseHere(b);
    }
    EXPECT_EQ(g.window.moves, Names{});
}

TEST_F(Drag, RightPressThenLeftDragDoesNotJump)
{
    pressAt(420, 700, MouseButton::Right);
    releaseHere(MouseButton::Right);
    moveBy(-300, -500, {});   // over to the LCD with no button held
    ASSERT_EQ(cx(), 120);
    ASSERT_EQ(cy(), 200);
    const int left0 = g.window.left, top0 = g.window.top;
    g.mouse.press(MouseButton::Left, cx(), cy(), held(MouseButton::Left));
    moveBy(7, -3, held(MouseButton::Left));
    EXPECT_EQ(g.window.left, left0 + 7);
    EXPECT_EQ(g.window.top, top0 - 3);
}

// Presses on the three buttons and on the empty glyph holder's spot do not drag.
TEST_F(Drag, ButtonsAndTheBlankGlyphSpotDoNotDrag)
{
    const struct {
        const char* what;
        int x, y;
    } spots[] = {
        {"ON/OFF", 212, 494},   {"SOUND", 257, 494},       {"ACL", 305, 494},
        {"ACL corner", 288, 475}, {"Im_Blank", 16, 160}, {"Im_Blank far corner", 26, 178},
    };
    for (const auto& s : spots) {
        SCOPED_TRACE(s.what);
        pressAt(s.x, s.y);
        moveBy(25, 60, held(MouseButton::Left));
        moveBy(-80, -10, held(MouseButton::Left));
        releaseHere();
        EXPECT_EQ(g.window.moves, Names{});
    }
    // The buttons are back and nothing was clicked: the pointer left each one.
    EXPECT_FALSE(g.form().Acceso);
    EXPECT_TRUE(g.form().Suono);
    for (ElementId b : {ElementId::Im_OnOff, ElementId::Im_Sound, ElementId::Im_ACL})
        EXPECT_TRUE(g.form().Visible(b));
}

// A left drag started on the case keeps the window even when the pointer passes over
// a button or goes beyond the window's edge.
TEST_F(Drag, TheHolderKeepsTheMouseWhateverLiesUnderThePointer)
{
    pressAt(212, 560);   // on the case just below ON/OFF
    const int left0 = g.window.left, top0 = g.window.top;
    // Fast moves: each lands over a button or off the window before the window follows.
    moveBy(0, -66, held(MouseButton::Left));
    moveBy(-700, 0, held(MouseButton::Left));
    EXPECT_EQ(g.window.left, left0 - 700);
    EXPECT_EQ(g.window.top, top0 - 66);
    releaseHere();
    EXPECT_TRUE(g.form().Visible(ElementId::Im_OnOff));
    EXPECT_FALSE(g.form().Acceso) << "no button saw a press";
}

// A left release that never arrives (the window manager took it over a system move,
// or another window took the mouse) must not leave the old element holding the mouse:
// the next left press goes where it lands, and a button left pressed comes back.
struct LostRelease : ::testing::Test {
    GameFixture g;
    game::TForm1& f = g.form();
};

TEST_F(LostRelease, AfterADragTheNextClickReachesTheButton)
{
    g.press(420, 700);   // a drag on the case whose release is lost
    g.mouse.move(300, 650, {});
    g.clickAt(kOnOff.x, kOnOff.y);
    EXPECT_TRUE(f.Acceso);
    EXPECT_TRUE(f.Visible(ElementId::Im_OnOff));
    EXPECT_EQ(g.mouse.holder(), std::nullopt);
}

TEST_F(LostRelease, AButtonLeftPressedComesBackWithoutAClick)
{
    g.clickAt(kOnOff.x, kOnOff.y);
    g.press(kOnOff.x, kOnOff.y);   // release lost
    ASSERT_FALSE(f.Visible(ElementId::Im_OnOff));
    g.clickAt(gametest::kSound.x, gametest::kSound.y);
    EXPECT_TRUE(f.Visible(ElementId::Im_OnOff));
    EXPECT_TRUE(f.Acceso) << "the lost release is no click";
    EXPECT_FALSE(f.Suono) << "the new click went to SOUND";
    EXPECT_TRUE(f.Visible(ElementId::Im_Sound));
}

// The release happened where the window never saw it (outside a lost grab): the first
// move with the left button up ends the hold, without a click and without moving the
// window, and a button left pressed comes back.
TEST_F(LostRelease, AMoveWithTheLeftButtonUpEndsTheHold)
{
    const struct {
        const char* what;
        int x, y;
        ElementId picture;   // shows again once the hold ends
    } holds[] = {
        {"a drag on the case", 420, 700, ElementId::Im_OnOff},
        {"ON/OFF pressed", kOnOff.x, kOnOff.y, ElementId::Im_OnOff},
        {"SOUND pressed", gametest::kSound.x, gametest::kSound.y, ElementId::Im_Sound},
    };
    for (const auto& h : holds) {
        GameFixture g;
        g.press(h.x, h.y);
        ASSERT_TRUE(g.mouse.holder()) << h.what;
        const int left0 = g.window.left, top0 = g.window.top;
        g.mouse.move(h.x - 40, h.y - 30, {});
        EXPECT_EQ(g.mouse.holder(), std::nullopt) << h.what;
        EXPECT_TRUE(g.form().Visible(h.picture)) << h.what;
        EXPECT_FALSE(g.form().Acceso) << h.what << ": the lost release is no click";
        EXPECT_TRUE(g.form().Suono) << h.what << ": the lost release is no click";
        EXPECT_EQ(g.window.left, left0) << h.what;
        EXPECT_EQ(g.window.top, top0) << h.what;
    }
}

} // namespace

