// The window data's rules: where the windows go, which keys choose menu items.
#include "face/windows.h"

#include <gtest/gtest.h>

namespace {

// The expected left edge is half the spare width, rounded toward zero. (1024-471)/2 = 276.5 gives
// 276, (1000-470)/2 = 265, (300-471)/2 = -85.5 gives -85, and a negative result is kept.
TEST(WindowPlacement, PlayCentresTheMainWindowHorizontally)
{
    struct Case {
        int display, outer, left;
    };
    const Case cases[] = {
        {1024, 471, 276},
        {1000, 470, 265},   // exact half
        {468, 471, -1},     // d = -1.5, truncated toward zero
        {300, 471, -85},    // wider than the display: not clamped
    };
    for (const Case& c : cases)
        EXPECT_EQ(face::playLeft(c.display, c.outer), c.left) << c.display << " " << c.outer;
}

// Expected positions are half the spare width and height, with the half pixel dropped.
// (1024-167)/2 = 428.5 gives 428 and (768-345)/2 = 211.5 gives 211. An axis on which the window
// does not fit gets 0, so the 160-wide display zeroes x only.
TEST(WindowPlacement, SplashCentredOnTheDisplay)
{
    struct Case {
        int displayW, displayH, outerW, outerH;
        face::Point expected;
    };
    const Case cases[] = {
        {1024, 768, 161, 322, {431, 223}},   // client only
        {1024, 768, 167, 345, {428, 211}},   // framed, halves dropped
        {800, 600, 170, 350, {315, 125}},    // exact halves
        {150, 300, 167, 345, {0, 0}},        // display too small
        {160, 768, 167, 345, {0, 211}},      // too narrow only
        {166, 344, 167, 345, {0, 0}},        // one pixel short
    };
    for (const Case& c : cases) {
        const face::Point p = face::centredPosition(c.displayW, c.displayH, c.outerW, c.outerH);
        EXPECT_EQ(p, c.expected) << c.displayW << "x" << c.displayH << " " << c.outerW << "x" << c.outerH;
    }
}

// All three cases share the framed size, so the splash expectation equals the framed
// centredPosition case above, 428, 211. The about and main windows get fixed points instead.
TEST(WindowPlacement, EachWindowWhereItsDataPlacesIt)
{
    const struct {
        const face::WindowLayout& window;
        face::Point expected;   // on a 1024 x 768 display, for a 167 x 345 frame
    } cases[] = {
        {face::splashWindow(), {428, 211}},
        {face::aboutWindow(), {0, 0}},
        {face::mainWindow(), {-480, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(face::placedAt(c.window, 1024, 768, 167, 345), c.expected) << c.window.name;
}

// Return or Space with no modifier presses the splash's default button, and Shift or Alt cancels
// that. Escape closes only the about window, and only without Ctrl. The main window answers
// neither key.
TEST(DialogKeys, ReturnAndSpacePressTheDefaultButtonEscapeClosesWhereTheDataSaysSo)
{
    using face::DialogKey;
    const struct {
        const face::WindowLayout& window;
        uint16_t key;
        bool shift, ctrl, alt;
        DialogKey expected;
    } cases[] = {
        {face::splashWindow(), face::vk::Return, false, false, false, DialogKey::PressDefault},
        {face::splashWindow(), face::vk::Space, false, false, false, DialogKey::PressDefault},
        {face::splashWindow(), face::vk::Escape, false, false, false, DialogKey::None},
        {face::splashWindow(), face::vk::Return, true, false, false, DialogKey::None},
        {face::splashWindow(), face::vk::Return, false, false, true, DialogKey::None},
        {face::splashWindow(), face::vk::F1, false, false, false, DialogKey::None},
        {face::aboutWindow(), face::vk::Escape, false, false, false, DialogKey::Close},
        {face::aboutWindow(), face::vk::Escape, false, true, false, DialogKey::None},
        {face::aboutWindow(), face::vk::Return, false, false, false, DialogKey::None},
        {face::mainWindow(), face::vk::Escape, false, false, false, DialogKey::None},
        {face::mainWindow(), face::vk::Return, false, false, false, DialogKey::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(face::dialogKey(c.window, c.key, c.shift, c.ctrl, c.alt), c.expected)
            << c.window.name << " key " << c.key << (c.shift ? " shift" : "") << (c.ctrl ? " ctrl" : "")
            << (c.alt ? " alt" : "");
    // A default button the data names is one of the window's buttons.
    for (const face::WindowLayout* w : {&face::mainWindow(), &face::splashWindow(), &face::aboutWindow()}) {
        if (w->defaultButton.empty())
            continue;
        const face::WindowElement* button = face::findElement(*w, w->defaultButton);
        ASSERT_NE(button, nullptr) << w->name;
        EXPECT_EQ(button->kind, face::Widget::Button) << w->name;
    }
}

// A doubled ampersand is a literal. So "A&&B" has no letter, while "A&&&B" reads as && then &B and
// gives 'b'. The letter comes back in lower case, and a trailing & gives 0.
TEST(PopupMenu, TheMnemonicFollowsASingleAmpersand)
{
    const struct {
        const char* caption;
        char letter;
    } cases[] = {
        {"E&xit", 'x'}, {"&About", 'a'}, {"About...", 0}, {"A&&B", 0},
        {"A&&&B", 'b'}, {"&&x&Y", 'y'}, {"ends with &", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(face::mnemonic(c.caption), c.letter) << c.caption;
}

// The expected effect is derived from each item's action and separator flag. A document path is
// present exactly when the effect is to open a document.
TEST(PopupMenu, EachItemsChoice)
{
    for (const face::MenuItem& item : face::popupMenu()) {
        const face::MenuChoice choice = face::menuChoice(item.action);
        const face::MenuEffect expected = item.action == face::MenuAction::About  ? face::MenuEffect::ShowAbout
                                          : item.action == face::MenuAction::Exit ? face::MenuEffect::EndProgram
                                          : item.separator                        ? face::MenuEffect::Nothing
                                                                                  : face::MenuEffect::OpenDocument;
        EXPECT_EQ(choice.effect, expected) << item.name;
        EXPECT_EQ(choice.document.empty(), expected != face::MenuEffect::OpenDocument) << item.name;
    }
    EXPECT_EQ(face::menuChoice(face::MenuAction::Whatsnew).document, face::documentPath("whatsnew.txt"));
}

// Any modifier cancels a shortcut. Keys without an item, including F4 and Exit's letter, give no
// item.
TEST(PopupMenu, ShortcutKeysWithoutModifiersOnly)
{
    struct Case {
        uint16_t key;
        bool shift, ctrl, alt;
        face::MenuAction expected;   // None: no item
    };
    const Case cases[] = {
        {face::vk::F1, false, false, false, face::MenuAction::About},
        {face::vk::F2, false, false, false, face::MenuAction::Readme},
        {face::vk::F3, false, false, false, face::MenuAction::Whatsnew},
        {face::vk::F1, true, false, false, face::MenuAction::None},
        {face::vk::F2, false, true, false, face::MenuAction::None},
        {face::vk::F3, false, false, true, face::MenuAction::None},
        {115, false, false, false, face::MenuAction::None},   // F4
        {'X', false, false, false, face::MenuAction::None},   // Exit has no shortcut
    };
    for (const Case& c : cases) {
        const face::MenuItem* item = face::menuItemForKey(c.key, c.shift, c.ctrl, c.alt);
        EXPECT_EQ(item ? item->action : face::MenuAction::None, c.expected) << c.key;
    }
}

// Six items, with separators at positions 1 and 4 and the first marked as the default. Document
// paths are relative to the current folder and use the platform's separator.
TEST(PopupMenu, ItemsTopToBottomWithTheirDocuments)
{
    const auto menu = face::popupMenu();
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_TRUE(menu[0].isDefault);
    EXPECT_TRUE(menu[1].separator && menu[4].separator);
    EXPECT_EQ(face::plainCaption(menu[5].caption), "Exit");
    EXPECT_EQ(face::plainCaption("A&&B"), "A&B");
#ifdef _WIN32
    EXPECT_EQ(face::documentFor(face::MenuAction::Readme), ".\\readme.txt");
#else
    EXPECT_EQ(face::documentFor(face::MenuAction::Readme), "./readme.txt");
#endif
    EXPECT_EQ(face::documentFor(face::MenuAction::About), "");
}

// Every element of the splash and about windows must fit inside the client area. Looking its name
// up must return that very element object, not just one with the same name.
TEST(WindowData, ElementsLieInsideTheirWindows)
{
    for (const face::WindowLayout* w : {&face::splashWindow(), &face::aboutWindow()}) {
        for (const face::WindowElement& e : w->elements) {
            EXPECT_GE(e.rect.left, 0) << e.name;
            EXPECT_GE(e.rect.top, 0) << e.name;
            EXPECT_LE(e.rect.left + e.rect.width, w->clientWidth) << e.name;
            EXPECT_LE(e.rect.top + e.rect.height, w->clientHeight) << e.name;
            EXPECT_EQ(face::findElement(*w, e.name), &e);
        }
    }
    EXPECT_EQ(face::findElement(face::splashWindow(), "nothing"), nullptr);
}

} // namespace
