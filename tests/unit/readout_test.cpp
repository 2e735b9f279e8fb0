// The LCD as text: what each part of the display reads for the segments that show.
#include "face/readout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using E = face::ElementId;

TEST(LcdReadout, EachPartReadsItsSegments)
{
    struct Case {
        std::vector<E> showing;
        int part;
        const char* text;
    };
    const Case cases[] = {
        {{}, 1, ""},
        {{E::Im_Moto1}, 1, "lane 1"},
        {{E::Im_Moto3}, 1, "lane 3"},
        {{E::Im_Avv12, E::Im_Avv41, E::Im_Avv43}, 2, "row 1 lane 2, row 4 lane 1, row 4 lane 3"},
        {{E::Im_Errori1, E::Im_Errori2, E::Im_Errori3}, 3, "3"},
        {{E::Im_Fuel3}, 4, "3 of 3"},
        {{E::Im_Fuel1}, 4, "1 of 3"},
        {{E::Im_Speed1, E::Im_Speed2}, 5, "2"},
        {{E::Im_Semaforo1, E::Im_Semaforo2, E::Im_Semaforo3}, 6, "3 lit"},
        {{E::Im_Chiave2, E::Im_Pompa1}, 7, "pump left, wrench right"},
        {{E::Im_GameOver}, 8, "GAME OVER"},
        {{E::Im_Suoni}, 9, "off"},
        {{E::Im_Moto2}, 2, ""},   // a part reads only its own segments
    };
    for (const Case& c : cases) {
        face::Face f;
        for (int i = 0; i < face::kElementCount; ++i)
            f.setVisible(static_cast<E>(i), false);
        for (E e : c.showing)
            f.show(e);
        EXPECT_EQ(face::lcdReadout(f)[c.part], c.text) << face::readoutParts()[c.part].name;
    }
}

TEST(LcdReadout, NumberRowReadsTheGlyphsAndTheFixedZeros)
{
    face::Face f;
    for (int i = 0; i < face::kElementCount; ++i)
        f.setVisible(static_cast<E>(i), false);
    EXPECT_EQ(face::numberRowText(f), "");
    f.copyPicture(E::Im_NumPos3, E::Im_Num1);
    f.copyPicture(E::Im_NumPos4, E::Im_Num2);
    f.show(E::Im_NumPos3);
    f.show(E::Im_NumPos4);
    f.show(E::Im_Num00);
    EXPECT_EQ(face::numberRowText(f), "1200");
    f.copyPicture(E::Im_NumPos1, E::Im_NumL);
    f.copyPicture(E::Im_NumPos2, E::Im_NumM);
    f.copyPicture(E::Im_NumPos3, E::Im_Num3);
    f.show(E::Im_NumPos1);
    f.show(E::Im_NumPos2);
    f.hide(E::Im_NumPos4);
    f.hide(E::Im_Num00);
    EXPECT_EQ(face::numberRowText(f), "L-3");
}

// The row as the game writes it: the four positions always showing, a blank position
// holding the empty glyph, the fixed zeros on or off as a whole.
TEST(LcdReadout, NumberRowAsTheGameWritesIt)
{
    struct Case {
        E glyphs[4];
        bool zeros;
        const char* text;
    };
    const E _ = E::Im_Blank;
    const Case cases[] = {
        {{_, _, _, _}, true, "00"},                              // lights out at a score of 0
        {{_, _, _, E::Im_Num7}, true, "700"},
        {{_, E::Im_Num1, E::Im_Num0, E::Im_Num0}, true, "10000"},   // level 1 done
        {{_, E::Im_NumL, E::Im_NumM, E::Im_Num1}, false, "L-1"},   // the level display
        {{_, E::Im_NumC, E::Im_Num0, E::Im_NumN}, false, "C0N"},   // the continue offer
        {{_, _, _, _}, false, ""},                               // switched off
    };
    for (const Case& c : cases) {
        face::Face f;
        const E positions[] = {E::Im_NumPos1, E::Im_NumPos2, E::Im_NumPos3, E::Im_NumPos4};
        for (int i = 0; i < 4; ++i) {
            f.copyPicture(positions[i], c.glyphs[i]);
            f.show(positions[i]);
        }
        f.setVisible(E::Im_Num00, c.zeros);
        EXPECT_EQ(face::numberRowText(f), c.text);
        EXPECT_EQ(face::lcdReadout(f)[0], c.text);
    }
}

} // namespace
