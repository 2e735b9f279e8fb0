/*
 * Builds the fixed table of all 73 face elements and the eight named key spots at compile time,
 * and exposes both read-only. Small factory functions stamp out the recurring row shapes (LCD
 * segments, glyph holders, score positions, case buttons, hint areas), so most rows differ only in
 * id, name, rectangle and hint. A compile-time check ties each row's position to its ElementId
 * value, which is what lets element() index the array directly. findByName serves callers that
 * have only an element's name.
 */
#include "face/catalogue.h"

namespace face {

namespace {

using E = ElementId;
// Short aliases keep each table row on one line; every row lists id, name, rectangle, kind,
// picture kind, transparent, visible at start, hint, cursor and mouse events, in the field order
// of Element.
constexpr Kind P = Kind::Picture;
constexpr Kind H = Kind::HintArea;
constexpr PictureKind None = PictureKind::None;
constexpr PictureKind Jpg = PictureKind::Jpeg;
constexpr PictureKind B256 = PictureKind::Bitmap256;
constexpr PictureKind Bw = PictureKind::TwoColour;
constexpr Cursor Arrow = Cursor::Default;
constexpr Cursor Hand = Cursor::Hand;
constexpr Cursor Help = Cursor::Help;
constexpr MouseEvents NoEv = MouseEvents::None;
constexpr MouseEvents Drag = MouseEvents::DragPair;
constexpr MouseEvents Btn = MouseEvents::CaseButton;

// A two-colour LCD segment: drawn transparent, hidden at start, drags the window.
constexpr Element seg(E id, std::string_view name, int l, int t, int w, int h)
{
    return {id, name, {l, t, w, h}, P, Bw, true, false, {}, Arrow, Drag};
}
// A glyph holder in the case's left margin: never shown, no handlers.
constexpr Element glyph(E id, std::string_view name, int top)
{
    // Every holder is 11 by 19 pixels at x = 16, the same size as a score position; the holders
    // differ only in top, 24 pixels apart, from Im_Num0 at 400 up to Im_NumN at 64.
    return {id, name, {16, top, 11, 19}, P, Bw, false, false, {}, Arrow, NoEv};
}
// One of the four score positions: always shown, holds a copied glyph.
constexpr Element pos(E id, std::string_view name, int left)
{
    // Its own picture kind is None, so what it draws comes only from Face::copyPicture; it starts
    // visible but empty. Im_NumPos1 at 121 is the leftmost and Im_NumPos4 at 161 the rightmost,
    // with Im_Num00 next at 174.
    return {id, name, {left, 105, 11, 19}, P, None, true, true, {}, Arrow, Drag};
}
// Case buttons sit in one row at top 475, opaque and shown from the start, with a hand cursor and
// the full set of button handlers.
constexpr Element button(E id, std::string_view name, int left, std::string_view hint)
{
    return {id, name, {left, 475, 34, 38}, P, Jpg, false, true, hint, Hand, Btn};
}
// Hint areas draw nothing and show a help cursor; the four built from this cover the pad's arms,
// and keySpots maps each one to its arrow key.
constexpr Element hintArea(E id, std::string_view name, int l, int t, int w, int h, std::string_view hint)
{
    return {id, name, {l, t, w, h}, H, None, false, true, hint, Help, Drag};
}

// Later rows stack above earlier ones, so hitTest, walking backwards, meets them first. The first
// row covers the whole 465 by 739 client area and the second exactly kLcdRect, so both sit under
// everything. Im_Avv41, Im_Avv42 and Im_Avv43 share one rectangle. Im_Blank is shown while the
// other glyph holders stay hidden.
constexpr std::array<Element, kElementCount> kCatalogue{{
    {E::Im_Principale, "Im_Principale", {0, 0, 465, 739}, P, Jpg, false, true, {}, Arrow, Drag},
    {E::Im_Principale2, "Im_Principale2", {125, 100, 209, 158}, P, B256, false, true, {}, Arrow, Drag},
    seg(E::Im_Completa, "Im_Completa", 129, 101, 201, 152),
    button(E::Im_Sound, "Im_Sound", 240, "Click to turn sound on/off"),
    button(E::Im_ACL, "Im_ACL", 288, "Click to reset the game"),
    {E::Im_Start, "Im_Start", {338, 392, 79, 75}, P, Jpg, false, true,
     "Press 'CTRL' key to start or for ingame functions", Help, Drag},
    seg(E::Im_Num00, "Im_Num00", 174, 105, 24, 19),
    pos(E::Im_NumPos4, "Im_NumPos4", 161),
    pos(E::Im_NumPos3, "Im_NumPos3", 148),
    pos(E::Im_NumPos2, "Im_NumPos2", 135),
    pos(E::Im_NumPos1, "Im_NumPos1", 121),
    seg(E::Im_Suoni, "Im_Suoni", 132, 133, 21, 20),
    button(E::Im_OnOff, "Im_OnOff", 195, "Click to turn game on/off"),
    seg(E::Im_Pompa1, "Im_Pompa1", 130, 173, 24, 27),
    seg(E::Im_Chiave1, "Im_Chiave1", 155, 170, 8, 19),
    seg(E::Im_Pompa2, "Im_Pompa2", 302, 209, 26, 27),
    seg(E::Im_Chiave2, "Im_Chiave2", 293, 210, 8, 21),
    seg(E::Im_Linea1sx, "Im_Linea1sx", 134, 217, 18, 23),
    seg(E::Im_Linea1dx, "Im_Linea1dx", 278, 225, 11, 23),
    seg(E::Im_Linea2sx, "Im_Linea2sx", 153, 193, 20, 22),
    seg(E::Im_Linea2dx, "Im_Linea2dx", 271, 198, 8, 24),
    seg(E::Im_Linea3sx1, "Im_Linea3sx1", 216, 138, 33, 20),
    seg(E::Im_Linea3dx, "Im_Linea3dx", 268, 137, 10, 46),
    seg(E::Im_GameOver, "Im_GameOver", 292, 177, 38, 31),
    seg(E::Im_Cruscotto, "Im_Cruscotto", 219, 101, 67, 29),
    seg(E::Im_Speed1, "Im_Speed1", 202, 110, 15, 16),
    seg(E::Im_Speed2, "Im_Speed2", 214, 103, 16, 13),
    seg(E::Im_Speed3, "Im_Speed3", 230, 103, 16, 9),
    seg(E::Im_Fuel1, "Im_Fuel1", 254, 110, 7, 10),
    seg(E::Im_Fuel2, "Im_Fuel2", 268, 106, 2, 11),
    seg(E::Im_Fuel3, "Im_Fuel3", 277, 110, 6, 9),
    seg(E::Im_Errori4, "Im_Errori4", 289, 107, 39, 18),
    seg(E::Im_Errori3, "Im_Errori3", 311, 102, 16, 15),
    seg(E::Im_Errori2, "Im_Errori2", 308, 111, 6, 5),
    seg(E::Im_Errori1, "Im_Errori1", 292, 105, 14, 3),
    seg(E::Im_Semaforo3, "Im_Semaforo3", 158, 135, 15, 31),
    seg(E::Im_Semaforo2, "Im_Semaforo2", 163, 147, 5, 6),
    seg(E::Im_Semaforo1, "Im_Semaforo1", 163, 139, 5, 6),
    seg(E::Im_Moto1, "Im_Moto1", 141, 224, 38, 29),
    seg(E::Im_Moto2, "Im_Moto2", 190, 221, 34, 32),
    seg(E::Im_Moto3, "Im_Moto3", 237, 222, 37, 30),
    seg(E::Im_Avv12, "Im_Avv12", 205, 198, 28, 33),
    seg(E::Im_Avv13, "Im_Avv13", 242, 197, 31, 28),
    seg(E::Im_Avv23, "Im_Avv23", 244, 171, 20, 28),
    seg(E::Im_Avv33, "Im_Avv33", 254, 151, 14, 24),
    seg(E::Im_Avv42, "Im_Avv42", 250, 132, 16, 21),
    seg(E::Im_Avv41, "Im_Avv41", 250, 132, 16, 21),
    seg(E::Im_Avv43, "Im_Avv43", 250, 132, 16, 21),
    glyph(E::Im_Num0, "Im_Num0", 400),
    glyph(E::Im_Num1, "Im_Num1", 376),
    glyph(E::Im_Num2, "Im_Num2", 352),
    glyph(E::Im_Num3, "Im_Num3", 328),
    glyph(E::Im_Num4, "Im_Num4", 304),
    glyph(E::Im_Num5, "Im_Num5", 280),
    glyph(E::Im_Num6, "Im_Num6", 256),
    glyph(E::Im_Num7, "Im_Num7", 232),
    glyph(E::Im_Num8, "Im_Num8", 208),
    glyph(E::Im_Num9, "Im_Num9", 184),
    // The blank glyph: shown, draws nothing, and takes the press on its spot.
    {E::Im_Blank, "Im_Blank", {16, 160, 11, 19}, P, None, false, true, {}, Arrow, NoEv},
    glyph(E::Im_NumL, "Im_NumL", 136),
    glyph(E::Im_NumM, "Im_NumM", 112),
    seg(E::Im_Avv32, "Im_Avv32", 235, 150, 16, 26),
    seg(E::Im_Avv21, "Im_Avv21", 192, 175, 21, 30),
    seg(E::Im_Avv22, "Im_Avv22", 219, 178, 19, 31),
    seg(E::Im_Avv11, "Im_Avv11", 161, 193, 32, 30),
    seg(E::Im_Linea3sx2, "Im_Linea3sx2", 183, 161, 28, 24),
    seg(E::Im_Avv31, "Im_Avv31", 213, 157, 18, 26),
    glyph(E::Im_NumC, "Im_NumC", 88),
    glyph(E::Im_NumN, "Im_NumN", 64),
    hintArea(E::Sh_Su, "Sh_Su", 96, 386, 31, 38, "Use up-arrow key to accelerate"),
    hintArea(E::Sh_Sx, "Sh_Sx", 58, 425, 38, 31, "Use left-arrow key to move left"),
    hintArea(E::Sh_Dx, "Sh_Dx", 129, 425, 38, 31, "Use right-arrow key to move right"),
    hintArea(E::Sh_Giu, "Sh_Giu", 96, 457, 31, 38, "Use down-arrow key to brake"),
}};

// Checks that row i carries the ElementId whose value is i. The static_assert below runs this at
// compile time, so a row added or moved out of place stops the build instead of making element(id)
// return the wrong row.
constexpr bool ordered()
{
    for (size_t i = 0; i < kCatalogue.size(); ++i)
        if (static_cast<size_t>(kCatalogue[i].id) != i)
            return false;
    return true;
}
static_assert(ordered(), "catalogue rows must follow the creation order of ElementId");

} // namespace

// Callers index this table by ElementId value, which ordered() has already checked against each
// row.
const std::array<Element, kElementCount>& catalogue() { return kCatalogue; }

namespace {
// Key 0 marks the three case buttons, which are pressed as a click; the other five carry the vk
// code of START or of an arrow, matching the hint on their rows.
constexpr std::array<KeySpot, 8> kKeySpots{{
    {ElementId::Im_OnOff, 0, "ON/OFF"},
    {ElementId::Im_Sound, 0, "SOUND"},
    {ElementId::Im_ACL, 0, "ACL"},
    {ElementId::Im_Start, vk::Control, "START"},
    {ElementId::Sh_Su, vk::Up, "ACC (up)"},
    {ElementId::Sh_Sx, vk::Left, "LEFT"},
    {ElementId::Sh_Dx, vk::Right, "RIGHT"},
    {ElementId::Sh_Giu, vk::Down, "BRAKE (down)"},
}};
} // namespace

// The span views a static array, so it stays valid for the whole program.
std::span<const KeySpot> keySpots() { return kKeySpots; }

// Compares names exactly and case-sensitively in row order and returns the first match; a name not
// in the table gives nullopt.
std::optional<ElementId> findByName(std::string_view name)
{
    for (const Element& e : kCatalogue)
        if (e.name == name)
            return e.id;
    return std::nullopt;
}

} // namespace face
