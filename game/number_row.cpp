// The number row: four score positions followed by the fixed two zeros.
#include "game/form1.h"

namespace game {

// Shows a score in the four positions: the decimal text padded in front to four
// characters (never shortened), of which only the first four are used, so a score
// of five digits loses its last one.
void TForm1::Trasforma_Score(int32_t score)
{
    std::string text = std::to_string(score);
    if (score < 10)
        text = "   " + text;
    else if (score < 100)
        text = "  " + text;
    else if (score < 1000)
        text = " " + text;

    for (int p = 1; p <= 4; ++p) {
        const char c = text[static_cast<size_t>(p - 1)];
        if (c == ' ')
            Elements.copyPicture(Posizioni[p], ElementId::Im_Blank);
        else if (c >= '0' && c <= '9')
            Elements.copyPicture(Posizioni[p], Cifre[static_cast<size_t>(c - '0')]);
    }
}

} // namespace game
