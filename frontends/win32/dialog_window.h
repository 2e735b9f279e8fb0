#pragma once
// A window drawn from its description in face/windows.h (the splash and about windows):
// labels, links, photographs, bevels and a push button, painted with GDI, and offered to
// screen readers as accessible objects. Owned by the main window, so the program keeps
// one taskbar button.

#include "face/windows.h"
#include "win32/accessibility.h"
#include "win32/pictures.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace win32 {

class DialogWindow {
public:
    DialogWindow(HINSTANCE instance, const face::WindowLayout& layout, HWND owner);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    // Shows the window, placed as described the first time, and gives it the keyboard.
    void show();
    bool visible() const { return IsWindowVisible(hwnd_) != FALSE; }

    // A click on a link: what to open.
    std::function<void(const std::string& target)> onLink;
    // The push button was clicked.
    std::function<void()> onButton;
    // The window is asked to close (its close button, Alt+F4). It is hidden afterwards.
    std::function<void()> onClose;
    // The window came up among the windows (shown, activated, clicked): what must stay
    // above it (the error boxes) is raised again.
    std::function<void()> onRaised;

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HDC dc);
    void drawButton(const DRAWITEMSTRUCT& item);
    const face::WindowElement* elementAt(int x, int y) const;
    HFONT fontFor(const face::Font& font);
    void createAccessible();

    const face::WindowLayout& layout_;
    HWND hwnd_ = nullptr;
    HWND button_ = nullptr;
    bool shownBefore_ = false;
    const face::WindowElement* pressedLink_ = nullptr;
    std::vector<Bitmap> pictures_;   // by element index
    struct FontSlot {
        const face::Font* font;
        HFONT handle;
    };
    std::vector<FontSlot> fonts_;
    std::unique_ptr<AccessibleClient> accessible_;   // what the window draws, for screen readers
};

} // namespace win32
