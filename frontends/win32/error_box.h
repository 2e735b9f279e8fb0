#pragma once
// The error display: modeless boxes titled with the application title, with the error
// icon, the text and OK; one box per distinct text while it shows. A repeated text
// brings its box to the front without giving it the keyboard, so a step failing on
// every tick does not take the arrows and CTRL away from the game. The boxes are owned
// by the main window, which Windows then always keeps below them.

#include "platform/errors.h"

#include <windows.h>

#include <map>
#include <string>

namespace win32 {

class ErrorBoxes final : public platform::ErrorDisplay {
public:
    explicit ErrorBoxes(HINSTANCE instance);
    ~ErrorBoxes() override;

    // The window that owns the boxes made from now on (the main window).
    void setOwner(HWND owner) { owner_ = owner; }
    void showError(const std::string& text) override;
    // Gives the boxes their keyboard (Enter, Escape, Space on OK); true when the message was theirs.
    bool dialogMessage(MSG* msg);
    // Brings every open box to the front, without the keyboard (above a window of the
    // program's that has just come up).
    void raiseAll();
    int openBoxes() const { return static_cast<int>(boxes_.size()); }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND create(const std::string& text);
    void closed(HWND box);

    HINSTANCE instance_;
    HWND owner_ = nullptr;
    HFONT font_ = nullptr;
    std::map<std::string, HWND> boxes_;
};

} // namespace win32
