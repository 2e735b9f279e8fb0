/*
 * Turns the face's state into short text lines, one per readout part, reading only Visible() and,
 * for the score positions, the copied glyph. readoutParts lists the segments of each part in the
 * same order that lcdReadout fills its array, so index i of both describes the same part.
 */
#include "face/readout.h"

#include <initializer_list>

namespace face {

namespace {

using E = ElementId;

// The first item gets no separator because out is still empty: {"lane 1", "lane 3"} gives "lane 1,
// lane 3", and no items give an empty string.
std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// Counts the visible elements among ids; each bool adds 0 or 1.
int shown(const Face& face, std::initializer_list<E> ids)
{
    int n = 0;
    for (E id : ids)
        n += face.Visible(id);
    return n;
}

// Opponents by row (1 nearest the bike) and lane (1 to 3, left to right).
constexpr E kOpponents[4][3] = {
    {E::Im_Avv11, E::Im_Avv12, E::Im_Avv13},
    {E::Im_Avv21, E::Im_Avv22, E::Im_Avv23},
    {E::Im_Avv31, E::Im_Avv32, E::Im_Avv33},
    {E::Im_Avv41, E::Im_Avv42, E::Im_Avv43},
};

} // namespace

// Built once on the first call and kept for the program's life; the entries must stay in the order
// lcdReadout writes out[0] to out[9].
const std::array<ReadoutPart, kReadoutParts>& readoutParts()
{
    static const std::array<ReadoutPart, kReadoutParts> parts{{
        {"number row", {E::Im_NumPos1, E::Im_NumPos2, E::Im_NumPos3, E::Im_NumPos4, E::Im_Num00}},
        {"bike", {E::Im_Moto1, E::Im_Moto2, E::Im_Moto3}},
        {"opponents", {E::Im_Avv11, E::Im_Avv12, E::Im_Avv13, E::Im_Avv21, E::Im_Avv22, E::Im_Avv23,
                       E::Im_Avv31, E::Im_Avv32, E::Im_Avv33, E::Im_Avv41, E::Im_Avv42, E::Im_Avv43}},
        {"lives", {E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4}},
        {"fuel", {E::Im_Fuel1, E::Im_Fuel2, E::Im_Fuel3}},
        {"speed", {E::Im_Speed1, E::Im_Speed2, E::Im_Speed3}},
        {"start lights", {E::Im_Semaforo1, E::Im_Semaforo2, E::Im_Semaforo3}},
        {"pit signals", {E::Im_Chiave1, E::Im_Pompa1, E::Im_Chiave2, E::Im_Pompa2}},
        {"game over", {E::Im_GameOver}},
        {"sound", {E::Im_Suoni}},
    }};
    return parts;
}

// Reads the positions left to right. A hidden position, or one holding no glyph, becomes a space,
// so gaps inside the row survive while those at either end are trimmed below.
std::string numberRowText(const Face& face)
{
    std::string text;
    for (E position : {E::Im_NumPos1, E::Im_NumPos2, E::Im_NumPos3, E::Im_NumPos4}) {
        const auto glyph = face.Visible(position) ? face.pictureOf(position) : std::nullopt;
        char c = ' ';
        if (glyph) {
            // Relies on Im_Num0 to Im_Num9 being consecutive in ElementId, so Im_Num7 gives 7;
            // every other holder falls outside 0 to 9 and goes on to the letter checks.
            const int digit = static_cast<int>(*glyph) - static_cast<int>(E::Im_Num0);
            if (digit >= 0 && digit <= 9)
                c = static_cast<char>('0' + digit);
            else if (*glyph == E::Im_NumL)
                c = 'L';
            else if (*glyph == E::Im_NumM)
                c = '-';
            else if (*glyph == E::Im_NumC)
                c = 'C';
            else if (*glyph == E::Im_NumN)
                c = 'N';
        }
        text += c;
    }
    // The fixed zeros follow the four positions: positions "  12" plus lit zeros become "  1200",
    // which the trim turns into "1200".
    if (face.Visible(E::Im_Num00))
        text += "00";
    // Trims spaces only at the ends; a row of nothing but spaces means nothing is lit and gives an
    // empty string.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::array<std::string, kReadoutParts> lcdReadout(const Face& face)
{
    std::array<std::string, kReadoutParts> out;
    out[0] = numberRowText(face);

    std::vector<std::string> bike;
    // Each lit bike segment adds its lane, so two lit at once read "lane 1, lane 2".
    for (int lane = 1; lane <= 3; ++lane)
        if (face.Visible(lane == 1 ? E::Im_Moto1 : lane == 2 ? E::Im_Moto2 : E::Im_Moto3))
            bike.push_back("lane " + std::to_string(lane));
    out[1] = joined(bike);

    std::vector<std::string> opponents;
    // Row first, then lane, giving for example "row 1 lane 2, row 4 lane 3".
    for (int row = 1; row <= 4; ++row)
        for (int lane = 1; lane <= 3; ++lane)
            if (face.Visible(kOpponents[row - 1][lane - 1]))
                opponents.push_back("row " + std::to_string(row) + " lane " + std::to_string(lane));
    out[2] = joined(opponents);

    const int lives = shown(face, {E::Im_Errori1, E::Im_Errori2, E::Im_Errori3, E::Im_Errori4});
    // A plain count of lit Im_Errori segments, whichever ones they are; zero gives an empty line.
    out[3] = lives ? std::to_string(lives) : "";
    // The gauge shows one of its three steps, full at 3.
    const int fuel = face.Visible(E::Im_Fuel3) ? 3 : face.Visible(E::Im_Fuel2) ? 2 : face.Visible(E::Im_Fuel1) ? 1 : 0;
    // Fuel takes the highest lit step rather than a count, so Im_Fuel1 and Im_Fuel3 lit together
    // read "3 of 3".
    out[4] = fuel ? std::to_string(fuel) + " of 3" : "";
    const int speed = shown(face, {E::Im_Speed1, E::Im_Speed2, E::Im_Speed3});
    out[5] = speed ? std::to_string(speed) : "";
    const int lights = shown(face, {E::Im_Semaforo1, E::Im_Semaforo2, E::Im_Semaforo3});
    out[6] = lights ? std::to_string(lights) + " lit" : "";

    std::vector<std::string> signals;
    if (face.Visible(E::Im_Chiave1))
        signals.push_back("wrench left");
    if (face.Visible(E::Im_Pompa1))
        signals.push_back("pump left");
    if (face.Visible(E::Im_Chiave2))
        signals.push_back("wrench right");
    if (face.Visible(E::Im_Pompa2))
        signals.push_back("pump right");
    out[7] = joined(signals);
    out[8] = face.Visible(E::Im_GameOver) ? "GAME OVER" : "";
    // A lit Im_Suoni means the sound is off, hence "off" and never "on".
    out[9] = face.Visible(E::Im_Suoni) ? "off" : "";
    return out;
}

} // namespace face
