#pragma once
// The error display: modeless boxes titled with the application title, with the error
// icon, the text and OK. Which box opens and which is raised (without the keyboard) is
// platform::ErrorBoxes' decision; this class makes, raises and closes the boxes. They
// are owned by the main window, which Windows then always keeps below them.

#include "platform/errors.h"

#include <windows.h>

#include <map>
#include <string>

namespace win32 {

class ErrorBoxes final : public platform::ErrorDisplay, private platform::ErrorBoxes::Windows {
public:
    explicit ErrorBoxes(HINSTANCE instance);
    ~ErrorBoxes() override;

    // The window that owns the boxes made from now on (the main window).
    void setOwner(HWND owner) { owner_ = owner; }
    void showError(const std::string& text) override { list_.showError(text); }
    void windowShown() override { list_.windowShown(); }
    // Gives the boxes their keyboard (Enter, Escape, Space on OK); true when the message was theirs.
    bool dialogMessage(MSG* msg);
    // Brings every open box to the front, without the keyboard (above a window of the
    // program's that has just come up).
    void raiseAll() { list_.windowShown(); }
    int openBoxes() const { return static_cast<int>(list_.open().size()); }

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void openBox(const std::string& text) override;
    void raiseBox(const std::string& text) override;
    HWND create(const std::string& text);
    void closed(HWND box);

    platform::ErrorBoxes list_{*this};
    HINSTANCE instance_;
    HWND owner_ = nullptr;
    HFONT font_ = nullptr;
    std::map<std::string, HWND> boxes_;
};

} // namespace win32
