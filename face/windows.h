#pragma once
// What the program's windows show besides the face: the main window's own properties,
// the splash and about windows' elements, the popup menu and the error box. Data, as the
// face catalogue is: every front end draws these and describes none of them again.

#include "face/catalogue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace face {

struct Colour {
    uint8_t r, g, b;
    friend constexpr bool operator==(Colour, Colour) = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kBlue{0, 0, 255};
inline constexpr Colour kSilver{192, 192, 192};
inline constexpr Colour kCaseRed{236, 50, 51};

// A font as the windows were designed with it: families in order of preference (the
// designed one first, then stand-ins with the same metrics), and a height in pixels as
// drawn at 96 dpi, never scaled. Glyphs are drawn fully hinted and without
// antialiasing, as the designed bitmap fonts are.
struct Font {
    std::span<const std::string_view> families;
    int pixelSize;
    bool bold;
    bool underline;
};

enum class Widget : uint8_t {
    Picture,   // a photograph; `picture` names it, `text` is what a screen reader says
    Label,     // plain text
    Link,      // underlined text; a click opens `target`
    Button,    // a push button
    Bevel,     // a raised one-pixel frame in the system's light and dark colours
};

enum class Align : uint8_t { Left, Centre, Right };

struct WindowElement {
    std::string_view name;
    Widget kind;
    Rect rect;               // client pixels
    std::string_view text;
    Font font;
    Colour colour;           // text colour
    bool systemLightText;    // the system's three-dimensional light colour instead of `colour`
    Align align;
    std::string_view picture;   // file name under the pictures ("Im_Piccina.jpg")
    std::string_view target;    // what a link opens
    Cursor cursor;
    bool tabStop;
};

// Which buttons a window's title bar carries.
enum class TitleButtons : uint8_t {
    CaptionOnly,    // no icon, no buttons
    Close,          // the close button only
    IconAndClose,   // the window icon and the close button
};

// Where a window goes the first time it is shown.
enum class Placement : uint8_t {
    Fixed,              // at (left, top), the outer corner, as given
    CentredOnDisplay,   // centredPosition() on the primary display
    DisplayTopLeft,     // the outer corner at the display's top-left corner
};

struct WindowLayout {
    std::string_view name;
    std::string_view caption;
    int clientWidth, clientHeight;
    Colour background;
    TitleButtons titleButtons;
    Placement placement;
    int left, top;   // for Placement::Fixed
    std::span<const WindowElement> elements;   // in creation order, later ones on top
    std::string_view defaultButton;   // the button Return, Enter and Space press; empty: none
    bool escapeCloses;                // Escape closes the window
};

const WindowLayout& mainWindow();
const WindowLayout& splashWindow();
const WindowLayout& aboutWindow();
// The element of that name, or nullptr.
const WindowElement* findElement(const WindowLayout& window, std::string_view name);

// ---- the popup menu ---------------------------------------------------------------

enum class MenuAction : uint8_t { None, About, Readme, Whatsnew, Exit };

// Virtual-key codes of the menu's shortcut keys and of the dialog keys.
namespace vk {
inline constexpr uint16_t Return = 13;   // Return and Enter alike
inline constexpr uint16_t Escape = 27;
inline constexpr uint16_t Space = 32;
inline constexpr uint16_t F1 = 112;
inline constexpr uint16_t F2 = 113;
inline constexpr uint16_t F3 = 114;
} // namespace vk

struct MenuItem {
    std::string_view name;
    std::string_view caption;   // '&' marks the mnemonic letter ("E&xit")
    uint16_t shortcutKey;       // virtual-key code, 0 for none
    std::string_view shortcutText;
    bool isDefault;             // drawn bold
    bool separator;
    MenuAction action;
};

std::span<const MenuItem> popupMenu();
// The item a key press in the main window chooses: a shortcut key with no modifier.
const MenuItem* menuItemForKey(uint16_t key, bool shift, bool ctrl, bool alt);
// The caption without its mnemonic marker ("E&xit" -> "Exit").
std::string plainCaption(std::string_view caption);
// The letter that chooses the item while the menu is open, lower case: the one after a
// single '&' ("E&xit" -> 'x'); 0 for none ("&&" is a literal ampersand).
char mnemonic(std::string_view caption);

// ---- texts, documents and placement -----------------------------------------------

// The application title: the taskbar entry and the caption of every error box.
inline constexpr std::string_view kApplicationTitle = "Dunaclivo";

// A document under the current directory, with the platform's separator
// ("readme.txt" -> "./readme.txt", ".\readme.txt" on Windows).
std::string documentPath(std::string_view name);
// What the menu item opens: a document path, or empty for an item that opens none.
std::string documentFor(MenuAction action);

// What choosing a menu item does; each front end only carries it out.
enum class MenuEffect : uint8_t { Nothing, ShowAbout, OpenDocument, EndProgram };
struct MenuChoice {
    MenuEffect effect;
    std::string document;   // for OpenDocument: the path to hand to the desktop
};
MenuChoice menuChoice(MenuAction action);

struct Point {
    int x, y;
    friend constexpr bool operator==(Point, Point) = default;
};

// What a key pressed in a window does there: Return, Enter and Space press its default
// button, Escape closes it where its data says so; with Shift, Ctrl or Alt held, nothing.
enum class DialogKey : uint8_t { None, PressDefault, Close };
DialogKey dialogKey(const WindowLayout& window, uint16_t key, bool shift, bool ctrl, bool alt);

// Where the window's outer top-left corner goes the first time it shows, relative to
// the display's top-left corner, for a window of the given outer size.
Point placedAt(const WindowLayout& window, int displayWidth, int displayHeight, int outerWidth, int outerHeight);

// The outer top-left corner of a window of the given outer size centred on a display of
// the given size: each half truncated toward zero, a negative one raised to 0.
Point centredPosition(int displayWidth, int displayHeight, int outerWidth, int outerHeight);
// Where PLAY puts the main window's outer left edge: centred horizontally, the half
// truncated toward zero (negative where the window is wider than the display).
int playLeft(int displayWidth, int outerWidth);

} // namespace face
