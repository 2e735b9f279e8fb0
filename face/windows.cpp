/*
 * Describes the three windows as constant data (size, colour, title buttons, placement, child
 * widgets) along with the popup menu, and supplies the small pure rules applied to them: stripping
 * and reading '&' mnemonics, matching menu shortcuts, turning a menu action into an effect,
 * choosing where a window goes and how a dialog answers Return, Space and Escape. Nothing here
 * draws or owns a window; callers pass display and frame sizes in and get positions back.
 */
#include "face/windows.h"

#include "version.h"

#include <array>
#include <cmath>

namespace face {

namespace {

// "MS Sans Serif" 8 pt and "Arial" 8 pt at 96 dpi: 11 pixels. Liberation Sans has
// Arial's metrics; Microsoft Sans Serif is the outline successor of MS Sans Serif.
constexpr std::array<std::string_view, 4> kDialogFamilies{
    "MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial"};
constexpr std::array<std::string_view, 2> kArialFamilies{"Arial", "Liberation Sans"};

// All dialog text is 11 pixels; only bold and underline vary, and underline is used only by the
// splash links.
constexpr Font dialogFont(bool bold, bool underline = false)
{
    return Font{kDialogFamilies, 11, bold, underline};
}
constexpr Font arialFont(bool bold) { return Font{kArialFamilies, 11, bold, false}; }

// The link text drops the first seven characters, the length of "mailto:", so it shows the bare
// address while the target keeps its scheme.
constexpr std::string_view kEmailTarget = "mailto:quarzolo@example.org";
constexpr std::string_view kWebAddress = "http://quarzolo.example.org/";

// Every splash label and link spans this full width, so centred text centres on the window.
constexpr int kSplashWidth = 161;

// A splash label: the full width of the window, 13 pixels high, text centred.
constexpr WindowElement splashLabel(std::string_view name, int top, std::string_view text, bool bold,
                                    Colour colour)
{
    return {name, Widget::Label, {0, top, kSplashWidth, 13}, text, dialogFont(bold), colour, false,
            Align::Centre, {}, {}, Cursor::Default, false};
}

constexpr WindowElement splashLink(std::string_view name, int top, std::string_view text,
                                   std::string_view target)
{
    return {name, Widget::Link, {0, top, kSplashWidth, 13}, text, dialogFont(false, true), kBlue,
            false, Align::Centre, {}, target, Cursor::Hand, false};
}

// Label and link tops step by 16 pixels (200, 216, 232), then by 20 to 252. The 65-pixel PLAY
// button sits centred: (161 − 65) / 2 = 48. The 86-pixel picture's left of 37 is (161 − 86) / 2 =
// 37.5, truncated.
const std::array<WindowElement, 8> kSplashElements{{
    {"Im_Piccina", Widget::Picture, {37, 56, 86, 136}, "The hand-held, in miniature", {}, kBlack, false,
     Align::Left, "Im_Piccina.jpg", {}, Cursor::Default, false},
    splashLabel("La_Title", 16, "Dunaclivo", true, kWhite),
    splashLabel("La_Version", 32, "Version " DUNACLIVO_VERSION_TEXT, true, kWhite),
    splashLabel("La_Released", 200, "Released by _Quarzolo_", false, kWhite),
    splashLabel("La_Date", 216, "on February 18th, 2000", false, kWhite),
    splashLink("La_Email", 232, kEmailTarget.substr(7), kEmailTarget),
    splashLink("La_Http", 252, kWebAddress, kWebAddress),
    {"Puls_Play", Widget::Button, {48, 280, 65, 25}, "- PLAY -", dialogFont(true), kBlack, true,
     Align::Centre, {}, {}, Cursor::Hand, false},
}};

// The about window's left column: captions in silver.
constexpr WindowElement aboutCaption(std::string_view name, int top, int width, std::string_view text)
{
    return {name, Widget::Label, {272, top, width, 14}, text, arialFont(false), kSilver, false, Align::Left,
            {}, {}, Cursor::Default, false};
}

// The right column: values in bold white, every one ending at x = 461.
constexpr WindowElement aboutValue(std::string_view name, int left, int top, std::string_view text)
{
    // Width is derived from the left edge, so every value ends at 461 wherever it starts: a left
    // of 376 gives width 85, and right alignment keeps the text against that edge.
    return {name, Widget::Label, {left, top, 461 - left, 14}, text, arialFont(true), kWhite, false,
            Align::Right, {}, {}, Cursor::Default, false};
}

const std::array<WindowElement, 14> kAboutElements{{
    aboutCaption("La_Name1", 48, 67, "My real name:"),
    aboutCaption("La_Place1", 80, 54, "Birthplace:"),
    aboutCaption("La_Date1", 112, 50, "Birth date:"),
    aboutCaption("La_Occupation1", 144, 95, "Occupation:"),
    aboutCaption("La_Hobby1", 176, 50, "My hobby:"),
    {"Im_Foto", Widget::Picture, {8, 8, 252, 200}, "Photograph of the author", {}, kBlack, false, Align::Left,
     "Im_Foto.jpg", {}, Cursor::Default, false},
    {"La_Foto", Widget::Label, {40, 216, 182, 14}, "Me at my computer, writing this game", arialFont(false),
     kWhite, false, Align::Left, {}, {}, Cursor::Default, false},
    aboutValue("La_Name2", 376, 48, "Davide Ferraro"),
    aboutValue("La_Place2", 384, 80, "Vicenza (Italy)"),
    aboutValue("La_Date2", 386, 112, "May 3rd, 1977"),
    aboutValue("La_Occupation2", 340, 144, "Electronics technician"),
    aboutValue("La_Hobby2", 401, 176, "Motocross"),
    {"La_Profile", Widget::Label, {312, 16, 105, 14}, "This is my profile...", arialFont(true), kSilver, false,
     Align::Left, {}, {}, Cursor::Default, false},
    {"Bevel_Foto", Widget::Bevel, {8, 8, 252, 200}, {}, {}, kBlack, false, Align::Left, {}, {},
     Cursor::Default, false},
}};

// The client size comes from the catalogue, so the face fills it exactly. Fixed placement makes
// placedAt return the stored left and top, -480 and 0, unchanged.
const WindowLayout kMainWindow{"Form1", "Dunaclivo " DUNACLIVO_VERSION_TEXT, kClientWidth, kClientHeight,
                             kCaseRed, TitleButtons::IconAndClose, Placement::Fixed, -480, 0, {}, {}, false};
// Centred on the display, with a caption-only title. Return or Space presses Puls_Play through the
// default button, and Escape does nothing because the closing flag is false.
const WindowLayout kSplashWindow{"SplashForm", "About Dunax...", kSplashWidth, 322, kBlack,
                               TitleButtons::CaptionOnly, Placement::CentredOnDisplay, 0, 0, kSplashElements,
                               "Puls_Play", false};
// Pinned to the display's top-left corner. With no default button Return does nothing, and the
// final true lets Escape close it.
const WindowLayout kAboutWindow{"AboutForm", "About he author...", 470, 239, kBlack, TitleButtons::Close,
                              Placement::DisplayTopLeft, 0, 0, kAboutElements, {}, true};

// Only the three F-key items have shortcuts. Separators and Exit carry key 0, which menuItemForKey
// rejects, and Exit is reached by its mnemonic instead.
const std::array<MenuItem, 6> kMenu{{
    {"PM_1About", "About...", vk::F1, "F1", true, false, MenuAction::About},
    {"PM_2N1", "-", 0, {}, false, true, MenuAction::None},
    {"PM_3Readme", "View 'Readme.txt'", vk::F2, "F2", false, false, MenuAction::Readme},
    {"PM_4Whatsnew", "View 'Whatsnew.txt'", vk::F3, "F3", false, false, MenuAction::Whatsnew},
    {"PM_5N2", "-", 0, {}, false, true, MenuAction::None},
    {"PM_6Exit", "E&xit", 0, {}, false, false, MenuAction::Exit},
}};

} // namespace

const WindowLayout& mainWindow() { return kMainWindow; }
const WindowLayout& splashWindow() { return kSplashWindow; }
const WindowLayout& aboutWindow() { return kAboutWindow; }

const WindowElement* findElement(const WindowLayout& window, std::string_view name)
{
    for (const WindowElement& e : window.elements)
        if (e.name == name)
            return &e;
    return nullptr;
}

std::span<const MenuItem> popupMenu() { return kMenu; }

// Only an unmodified key matches, so Shift+F1 finds nothing. Key 0 is refused first so it can
// never match the entries that have no shortcut.
const MenuItem* menuItemForKey(uint16_t key, bool shift, bool ctrl, bool alt)
{
    if (key == 0 || shift || ctrl || alt)
        return nullptr;
    for (const MenuItem& item : kMenu)
        if (item.shortcutKey == key)
            return &item;
    return nullptr;
}

// Drops each '&' that has a character after it and keeps that character, so "E&xit" gives "Exit"
// and "A&&B" gives "A&B"; a lone '&' at the end is kept.
std::string plainCaption(std::string_view caption)
{
    std::string plain;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;   // "&&" is a literal ampersand; "&x" marks x
        plain += caption[i];
    }
    return plain;
}

// The name is taken relative to the current directory, with the platform's path separator.
std::string documentPath(std::string_view name)
{
#ifdef _WIN32
    return ".\\" + std::string(name);
#else
    return "./" + std::string(name);
#endif
}

// Only Readme and Whatsnew name a document; every other action gives an empty path.
std::string documentFor(MenuAction action)
{
    switch (action) {
    case MenuAction::Readme: return documentPath("readme.txt");
    case MenuAction::Whatsnew: return documentPath("whatsnew.txt");
    default: return {};
    }
}

// Returns the character after the first single '&', lower-cased if it is an ASCII capital, and
// skips "&&" pairs. "E&xit" gives 'x'; a caption with no marker, or one ending in '&', gives 0.
char mnemonic(std::string_view caption)
{
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&') {
            const char c = caption[i + 1];
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        ++i;   // "&&": a literal ampersand
    }
    return 0;
}

// Only the two document actions carry a path; None, and any value not listed, fall through to
// Nothing.
MenuChoice menuChoice(MenuAction action)
{
    switch (action) {
    case MenuAction::About: return {MenuEffect::ShowAbout, {}};
    case MenuAction::Readme:
    case MenuAction::Whatsnew: return {MenuEffect::OpenDocument, documentFor(action)};
    case MenuAction::Exit: return {MenuEffect::EndProgram, {}};
    case MenuAction::None: break;
    }
    return {MenuEffect::Nothing, {}};
}

// A window larger than the display would give a negative result, which is clamped to 0. For
// example, a 1920 by 1080 display and a 167 by 361 frame give (876, 359).
Point centredPosition(int displayWidth, int displayHeight, int outerWidth, int outerHeight)
{
    // Integer division truncates toward zero.
    const int left = (displayWidth - outerWidth) / 2;
    const int top = (displayHeight - outerHeight) / 2;
    return {left < 0 ? 0 : left, top < 0 ? 0 : top};
}

// Halves the same difference as centredPosition but goes through double and trunc with no clamp. A
// display of 800 and a frame of 801 give -0.5, truncated to 0; a frame of 900 gives -50.
int playLeft(int displayWidth, int outerWidth)
{
    const double d = (static_cast<double>(displayWidth) - static_cast<double>(outerWidth)) / 2.0;
    return static_cast<int>(std::trunc(d));
}

// Any modifier cancels. Return and Space press the default button only where one exists, and
// Escape closes only windows that allow it, so the splash ignores Escape and the about window
// ignores Return.
DialogKey dialogKey(const WindowLayout& window, uint16_t key, bool shift, bool ctrl, bool alt)
{
    if (shift || ctrl || alt)
        return DialogKey::None;
    if ((key == vk::Return || key == vk::Space) && !window.defaultButton.empty())
        return DialogKey::PressDefault;
    if (key == vk::Escape && window.escapeCloses)
        return DialogKey::Close;
    return DialogKey::None;
}

// Fixed windows, and any placement not listed, use the stored left and top; the display and frame
// sizes matter only to centred windows.
Point placedAt(const WindowLayout& window, int displayWidth, int displayHeight, int outerWidth, int outerHeight)
{
    switch (window.placement) {
    case Placement::CentredOnDisplay: return centredPosition(displayWidth, displayHeight, outerWidth, outerHeight);
    case Placement::DisplayTopLeft: return {0, 0};
    case Placement::Fixed: break;
    }
    return {window.left, window.top};
}

} // namespace face
