#pragma once
// What the LCD shows, as text: one line per part of the display (the number row, the
// bike, the opponents, lives, fuel, speed, start lights, pit signals, game over, sound
// off), each empty while that part shows nothing. Screen readers read these: the Qt and
// Win32 front ends' accessibility and the browser page's accessible layer take them from here.

#include "face/face.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace face {

struct ReadoutPart {
    std::string_view name;               // "bike", "opponents", ...
    std::vector<ElementId> elements;     // the segments it reads (their rectangles bound it)
};

inline constexpr int kReadoutParts = 10;
const std::array<ReadoutPart, kReadoutParts>& readoutParts();

// The text of each part, in the order of readoutParts().
std::array<std::string, kReadoutParts> lcdReadout(const Face& face);

// The number row alone: each score position's glyph, then the two fixed zeros when lit
// ("1200", "L-3", "C0N"); empty while nothing shows.
std::string numberRowText(const Face& face);

} // namespace face
