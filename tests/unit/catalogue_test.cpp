// The face catalogue and its live state: stacking, hit testing, show/hide.
#include "face/face.h"

#include <gtest/gtest.h>

#include <set>

using face::ElementId;
using face::Face;
using E = ElementId;

namespace {

// set::insert returns false in .second for a name already seen, which flags a duplicate.
// findByName must map each name back to its own id. The two number checks pin fixed values.
TEST(Catalogue, NamesAreUniqueAndFindable)
{
    std::set<std::string_view> names;
    for (const auto& e : face::catalogue()) {
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_EQ(face::findByName(e.name), e.id);
    }
    EXPECT_EQ(face::number(E::Im_Avv31), 67);
    EXPECT_EQ(face::number(E::Sh_Giu), 73);
}

// Each element falls into exactly one expected class. So when all checks pass, the catalogue holds
// 55 + 3 + 15 = 73 elements.
TEST(Catalogue, EveryElementDragsTheWindowButTheCaseButtonsAndTheGlyphHolders)
{
    const std::set<ElementId> caseButtons{E::Im_OnOff, E::Im_Sound, E::Im_ACL};
    const std::set<ElementId> glyphHolders{E::Im_Num0, E::Im_Num1, E::Im_Num2, E::Im_Num3, E::Im_Num4,
                                           E::Im_Num5, E::Im_Num6, E::Im_Num7, E::Im_Num8, E::Im_Num9,
                                           E::Im_Blank, E::Im_NumL, E::Im_NumM, E::Im_NumC, E::Im_NumN};
    int drag = 0;
    for (const auto& e : face::catalogue()) {
        const auto expected = caseButtons.count(e.id)    ? face::MouseEvents::CaseButton
                              : glyphHolders.count(e.id) ? face::MouseEvents::None
                                                         : face::MouseEvents::DragPair;
        EXPECT_EQ(e.events, expected) << e.name;
        drag += e.events == face::MouseEvents::DragPair;
    }
    EXPECT_EQ(drag, 55);
}

// Transparent elements are held to the LCD rectangle, with the right and bottom edges taken as
// left + width and top + height. Im_NumPos1 is the one exception: it starts 4 pixels left of the
// LCD.
TEST(Catalogue, LcdElementsLieInsideTheLcdExceptTheFirstScorePosition)
{
    const face::Rect lcd = face::kLcdRect;
    for (const auto& e : face::catalogue()) {
        if (!e.transparent || e.id == E::Im_NumPos1)
            continue;
        EXPECT_GE(e.rect.left, lcd.left) << e.name;
        EXPECT_GE(e.rect.top, lcd.top) << e.name;
        EXPECT_LE(e.rect.left + e.rect.width, lcd.left + lcd.width) << e.name;
        EXPECT_LE(e.rect.top + e.rect.height, lcd.top + lcd.height) << e.name;
    }
    EXPECT_EQ(face::element(E::Im_NumPos1).rect.left, lcd.left - 4);
}

// A fresh Face shows exactly these 15 elements, and every other catalogue element starts hidden.
TEST(Catalogue, OnlyTheBaseElementsShowAtStart)
{
    const std::set<ElementId> shown{E::Im_Principale, E::Im_Principale2, E::Im_Sound, E::Im_ACL, E::Im_Start,
                                    E::Im_OnOff, E::Im_NumPos1, E::Im_NumPos2, E::Im_NumPos3, E::Im_NumPos4,
                                    E::Im_Blank, E::Sh_Su, E::Sh_Sx, E::Sh_Dx, E::Sh_Giu};
    Face f;
    for (const auto& e : face::catalogue())
        EXPECT_EQ(f.Visible(e.id), shown.count(e.id) == 1) << e.name;
}

// Coordinates are client pixels. The case covers x up to 464, so x 465 hits nothing. Hidden
// elements are skipped. A shown element is hit even at a transparent corner or where it draws
// nothing.
TEST(FaceHitTest, TopmostVisibleElementUnderThePointer)
{
    Face f;
    f.show(E::Im_Moto2);
    f.show(E::Im_Num00);
    const struct {
        int x, y;
        std::optional<ElementId> expected;
        const char* why;
    } cases[] = {
        {5, 5, E::Im_Principale, "bare case"},
        {464, 738, E::Im_Principale, "last pixel of the case"},
        {465, 10, std::nullopt, "outside the client area"},
        {130, 240, E::Im_Principale2, "LCD scenery"},
        {190, 221, E::Im_Moto2, "shown segment, its transparent corner"},
        {141, 224, E::Im_Principale2, "hidden segment is never hit"},
        {16, 160, E::Im_Blank, "blank glyph holder's spot"},
        {26, 178, E::Im_Blank, "blank glyph holder's last pixel"},
        {16, 184, E::Im_Principale, "hidden glyph holder Im_Num9"},
        {195, 475, E::Im_OnOff, "ON/OFF"},
        {240, 475, E::Im_Sound, "SOUND"},
        {321, 512, E::Im_ACL, "ACL last pixel"},
        {338, 392, E::Im_Start, "START"},
        {96, 386, E::Sh_Su, "ACC hint area"},
        {58, 425, E::Sh_Sx, "LEFT hint area"},
        {166, 455, E::Sh_Dx, "RIGHT hint area"},
        {126, 494, E::Sh_Giu, "BRAKE hint area"},
        {161, 105, E::Im_NumPos4, "score position draws nothing, still hit"},
        {174, 105, E::Im_Num00, "fixed zeros over the scenery"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.hitTest(c.x, c.y), c.expected) << c.why << " at " << c.x << "," << c.y;
}

// Stacking follows catalogue number, not the order of show calls. Im_Completa (#3), shown last,
// still stays under Im_Avv11 (#65) where they overlap.
TEST(FaceHitTest, LaterElementStacksAboveEarlierWhenBothShow)
{
    Face f;
    // Im_Avv11 (#65) overlaps Im_Moto2 (#40) at x 190..192, y 221..222
    f.show(E::Im_Moto2);
    EXPECT_EQ(f.hitTest(191, 221), E::Im_Moto2);
    f.show(E::Im_Avv11);
    EXPECT_EQ(f.hitTest(191, 221), E::Im_Avv11);
    f.show(E::Im_Completa); // #3 lies beneath every segment
    EXPECT_EQ(f.hitTest(191, 221), E::Im_Avv11);
    EXPECT_EQ(f.hitTest(129, 101), E::Im_Completa);
}

// The listener fires only on a real change. The second show of Im_Moto1 and hiding the already
// hidden Im_Moto3 add nothing.
TEST(FaceState, ChangesAreSeenAtOnceAndSameValueRepaintsNothing)
{
    Face f;
    std::vector<ElementId> repainted;
    f.setChangeListener([&](ElementId id) { repainted.push_back(id); });
    f.show(E::Im_Moto1);
    EXPECT_TRUE(f.Visible(E::Im_Moto1));
    f.show(E::Im_Moto1);
    f.hide(E::Im_Moto3);
    EXPECT_EQ(repainted, (std::vector<ElementId>{E::Im_Moto1}));
}

// A score position is empty until a glyph is copied in, and copying Im_Blank empties it again. An
// ordinary element's picture is itself, and a hint area has none.
TEST(FaceState, ScorePositionsHoldCopiedGlyphsAndBlankEmptiesThem)
{
    Face f;
    EXPECT_FALSE(f.pictureOf(E::Im_NumPos1).has_value()) << "empty until a glyph is copied";
    f.copyPicture(E::Im_NumPos1, E::Im_Num7);
    EXPECT_EQ(f.pictureOf(E::Im_NumPos1), E::Im_Num7);
    f.copyPicture(E::Im_NumPos1, E::Im_Blank);
    EXPECT_FALSE(f.pictureOf(E::Im_NumPos1).has_value());
    EXPECT_EQ(f.pictureOf(E::Im_Moto1), E::Im_Moto1);
    EXPECT_FALSE(f.pictureOf(E::Sh_Su).has_value());
}

} // namespace
