#pragma once
// The main window: the face painted with GDI from the compositor's off-screen bitmap, in
// which only the changed elements' rectangles are composed again; the mouse delivered to the
// face's elements through controls::FaceMouse (dragging the window by its face), the
// keys as Windows sends them, the popup menu on the right button's release and its
// shortcut keys; for screen readers the case's buttons and the LCD's parts as accessible
// objects (accessibility.h). It is the game's WindowHost.

#include "controls/face_mouse.h"
#include "controls/keyboard_input.h"
#include "game/form1.h"
#include "win32/accessibility.h"
#include "win32/compositor.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace win32 {

class DialogWindow;
class TimerDriver;
class ErrorBoxes;

class MainWindow final : public game::WindowHost {
public:
    MainWindow(HINSTANCE instance, TimerDriver& timers, ErrorBoxes& errors);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    // A held START repeats on the form's timer queue.
    void attach(game::TForm1& form, platform::TimerQueue& timers);
    void setSplash(DialogWindow* splash) { splash_ = splash; }
    void setAbout(DialogWindow* about) { about_ = about; }
    // Opens a document or a link (ShellExecute "open"); a failure leaves things as they are.
    static void shellOpen(const std::string& target);

    // Shows the window at its start position and activates it (its first activation
    // brings up the splash).
    void start();
    // PLAY: the window centred horizontally, then given the keyboard.
    void placeForPlay();
    // Gives the LCD's accessible texts what the face shows, if it changed since the last
    // time: called by the message loop once it has delivered what was due and pending,
    // so that a pass's many segment changes make one readout.
    void readOut();
    // Keyboard messages for the popup menu's shortcut keys: true when one was taken.
    bool translateShortcut(MSG* msg);
    // Whole display scale the face is drawn at (1 or 2).
    int scale() const { return scale_; }

    // WindowHost
    int Left() const override;
    int Top() const override;
    void setLeft(int left) override;
    void setTop(int top) override;
    void showSplash() override;

private:
    static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void elementChanged(face::ElementId id);
    void createAccessible();
    void pressSpot(face::ElementId id);
    POINT facePointFromMessage() const;
    POINT facePoint(LPARAM lParam) const;
    void press(game::MouseButton button, LPARAM lParam, bool doubleClick);
    void release(game::MouseButton button, LPARAM lParam);
    void endLostHold();
    void openMenu(POINT screen);
    void runMenuAction(int index);
    game::ShiftState shiftState(bool dbl = false) const;
    void updateScale(int dpi);
    void createHints();
    void relayToHints(UINT message, WPARAM wParam, LPARAM lParam);
    std::optional<face::ElementId> elementAtPointer() const;

    HINSTANCE instance_;
    TimerDriver& timers_;
    ErrorBoxes& errors_;
    HWND hwnd_ = nullptr;
    HMENU menu_ = nullptr;
    HACCEL accelerators_ = nullptr;
    game::TForm1* form_ = nullptr;
    std::unique_ptr<controls::FaceMouse> mouse_;
    std::unique_ptr<controls::KeyboardInput> keyboard_;
    DialogWindow* splash_ = nullptr;
    DialogWindow* about_ = nullptr;
    int scale_ = 1;
    HWND tooltip_ = nullptr;
    std::optional<face::ElementId> underPointer_;   // the element the pointer last moved on
    std::string hintShown_;                          // the text the tooltip was last given
    Compositor compositor_;
    std::unique_ptr<AccessibleClient> accessible_;   // the key spots, then the LCD's parts
    bool readoutPending_ = false;                     // the face changed since the last readout
};

} // namespace win32
