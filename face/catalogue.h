#pragma once
// The face of the hand-held: every element of the main window, placed once at a
// fixed spot and only ever shown or hidden. This catalogue is the one source of
// truth for the view, the hit test, the game and the picture generator.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace face {

// Elements in creation order: the enum value + 1 is the element's number, and
// later elements stack above earlier ones.
enum class ElementId : uint8_t {
    Im_Principale, Im_Principale2, Im_Completa, Im_Sound, Im_ACL, Im_Start, Im_Num00,
    Im_NumPos4, Im_NumPos3, Im_NumPos2, Im_NumPos1, Im_Suoni, Im_OnOff,
    Im_Pompa1, Im_Chiave1, Im_Pompa2, Im_Chiave2,
    Im_Linea1sx, Im_Linea1dx, Im_Linea2sx, Im_Linea2dx, Im_Linea3sx1, Im_Linea3dx,
    Im_GameOver, Im_Cruscotto, Im_Speed1, Im_Speed2, Im_Speed3, Im_Fuel1, Im_Fuel2, Im_Fuel3,
    Im_Errori4, Im_Errori3, Im_Errori2, Im_Errori1, Im_Semaforo3, Im_Semaforo2, Im_Semaforo1,
    Im_Moto1, Im_Moto2, Im_Moto3,
    Im_Avv12, Im_Avv13, Im_Avv23, Im_Avv33, Im_Avv42, Im_Avv41, Im_Avv43,
    Im_Num0, Im_Num1, Im_Num2, Im_Num3, Im_Num4, Im_Num5, Im_Num6, Im_Num7, Im_Num8, Im_Num9,
    Im_Blank, Im_NumL, Im_NumM,
    Im_Avv32, Im_Avv21, Im_Avv22, Im_Avv11, Im_Linea3sx2, Im_Avv31,
    Im_NumC, Im_NumN,
    Sh_Su, Sh_Sx, Sh_Dx, Sh_Giu,
};

inline constexpr int kElementCount = 73;
inline constexpr int kClientWidth = 465;
inline constexpr int kClientHeight = 739;

enum class Kind : uint8_t { Picture, HintArea };
enum class PictureKind : uint8_t { None, Jpeg, Bitmap256, TwoColour };
enum class Cursor : uint8_t { Default, Hand, Help };
// Which mouse handlers an element carries.
enum class MouseEvents : uint8_t {
    None,       // glyph holders: a press lands there and does nothing
    DragPair,   // FormMouseDown / FormMouseMove: the face drags the window
    CaseButton, // ON/OFF, SOUND, ACL: press, release, click and double click handlers
};

struct Rect {
    int left, top, width, height;
    constexpr bool contains(int x, int y) const
    {
        return x >= left && y >= top && x < left + width && y < top + height;
    }
};

struct Element {
    ElementId id;
    std::string_view name;
    Rect rect;
    Kind kind;
    PictureKind picture;
    bool transparent;
    bool visibleAtStart;
    std::string_view hint;   // empty: no hint
    Cursor cursor;
    MouseEvents events;
};

const std::array<Element, kElementCount>& catalogue();
inline const Element& element(ElementId id) { return catalogue()[static_cast<size_t>(id)]; }
inline int number(ElementId id) { return static_cast<int>(id) + 1; }
std::optional<ElementId> findByName(std::string_view name);

// The LCD window within the case.
inline constexpr Rect kLcdRect{125, 100, 209, 158};

// Virtual-key codes of the game's five keys.
namespace vk {
inline constexpr uint16_t Control = 17;   // START
inline constexpr uint16_t Left = 37;
inline constexpr uint16_t Up = 38;
inline constexpr uint16_t Right = 39;
inline constexpr uint16_t Down = 40;
} // namespace vk

// The spots of the case a screen reader offers by name (and a touch screen presses):
// the three buttons, pressed as a left click, and START and the pad's four arms,
// pressed as their key.
struct KeySpot {
    ElementId id;
    uint16_t key;            // vk code; 0: pressed as a click
    std::string_view name;   // the accessible name
};
std::span<const KeySpot> keySpots();

} // namespace face
