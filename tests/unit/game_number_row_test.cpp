// The number row: score conversion and the contents the level start writes.
#include "support/game_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using face::ElementId;
using gametest::GameFixture;
using gametest::kOnOff;

namespace {

// The glyph a character of the expected reading stands for.
std::optional<ElementId> glyph(char c)
{
    if (c == ' ')
        return std::nullopt;
    return static_cast<ElementId>(static_cast<int>(ElementId::Im_Num0) + (c - '0'));
}

TEST(TrasformaScore, GlyphPerPosition)
{
    const struct {
        int32_t score;
        const char* reads;   // positions 1 to 4
    } cases[] = {
        {0, "   0"},    {1, "   1"},    {7, "   7"},    {42, "  42"},   {99, "  99"},
        {100, " 100"},  {999, " 999"},  {1000, "1000"}, {1500, "1500"}, {9999, "9999"},
        {10000, "1000"}, {12345, "1234"}, {99999, "9999"},
    };
    GameFixture g;
    auto& f = g.form();
    f.Show(ElementId::Im_Num00);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        // Start from a full row so that every blank must be written.
        for (int p = 1; p <= 4; ++p)
            f.Elements.copyPicture(f.Posizioni[static_cast<size_t>(p)], ElementId::Im_Num8);
        f.Punteggio = c.score;
        f.Trasforma_Score(f.Punteggio);
        const ElementId positions[] = {ElementId::Im_NumPos1, ElementId::Im_NumPos2, ElementId::Im_NumPos3,
                                       ElementId::Im_NumPos4};
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(f.Elements.pictureOf(positions[p]), glyph(c.reads[p])) << "position " << p + 1;
        EXPECT_EQ(f.Punteggio, c.score) << "read, not changed";
        EXPECT_TRUE(f.Visible(ElementId::Im_Num00)) << "the two zeros are not the conversion's";
    }
    f.Hide(ElementId::Im_Num00);
    f.Trasforma_Score(5);
    EXPECT_EQ(g.row(), "   5|");
}

// A level start run to the end with a given score and level, from the idle picture.
struct LightsOut : ::testing::Test {
    GameFixture g;

    void startLevel(int32_t livello, int32_t punteggio)
    {
        auto& f = g.form();
        if (!f.Acceso)
            g.clickAt(kOnOff.x, kOnOff.y);
        f.In_Gioco = true;
        f.Livello = livello;
        f.Punteggio = punteggio;
        g.call(&game::TForm1::Prepara_Gioco);
    }
};

TEST_F(LightsOut, ScoreComesBackWithTheTwoZeros)
{
    const struct {
        int32_t punteggio;
        const char* reads;
    } cases[] = {
        {0, "    |00"},     // no digit at all, not even a zero
        {7, "   7|00"},
        {300, " 300|00"},
        {1234, "1234|00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.punteggio);
        startLevel(2, c.punteggio);
        g.tl.advance(7606);
        EXPECT_EQ(g.row(), " L-2|");
        g.tl.advance(1);
        EXPECT_EQ(g.row(), c.reads);
        g.call(&game::TForm1::Azzera_Timer);
    }
    EXPECT_TRUE(g.errors.shown.empty());
}

TEST_F(LightsOut, LevelDisplayReplacesWhateverTheRowShowed)
{
    auto& f = g.form();
    startLevel(3, 0);
    // A taken continue offer: the continue display is still on the row.
    f.Elements.copyPicture(ElementId::Im_NumPos1, ElementId::Im_Blank);
    f.Elements.copyPicture(ElementId::Im_NumPos2, ElementId::Im_NumC);
    f.Elements.copyPicture(ElementId::Im_NumPos3, ElementId::Im_Num0);
    f.Elements.copyPicture(ElementId::Im_NumPos4, ElementId::Im_NumN);
    f.Hide(ElementId::Im_Num00);
    g.tl.advance(4124);
    EXPECT_EQ(g.row(), " C0N|");
    g.tl.advance(1);
    EXPECT_EQ(g.row(), " L-3|");

    // A four-digit score before the display: position 1 is blanked too.
    g.call(&game::TForm1::Azzera_Timer);
    f.Show(ElementId::Im_Num00);
    startLevel(5, 1500);
    f.Trasforma_Score(f.Punteggio);
    EXPECT_EQ(g.row(), "1500|00");
    g.tl.advance(4125);
    EXPECT_EQ(g.row(), " L-5|");
}

TEST_F(LightsOut, SwitchingOffDuringTheLevelDisplayBlanksTheRow)
{
    startLevel(4, 250);
    g.tl.advance(5000);
    EXPECT_EQ(g.row(), " L-4|");
    g.clickAt(kOnOff.x, kOnOff.y);
    EXPECT_FALSE(g.form().Acceso);
    EXPECT_EQ(g.row(), "    |");
    g.tl.advance(10000);
    EXPECT_EQ(g.row(), "    |") << "the chain was stopped";
}

} // namespace
