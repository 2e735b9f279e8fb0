#pragma once
// The main window: a view of Form1. It paints the visible elements in creation
// order, turns Qt's mouse and key events into the form's handlers, shows the hints
// and cursors of the elements under the pointer, and moves itself when the game's
// drag handlers ask. It keeps no game state.

#include "qt/face_pictures.h"
#include "qt/key_repeat.h"
#include "controls/face_mouse.h"
#include "controls/keyboard_input.h"
#include "face/windows.h"
#include "game/form1.h"

#include <QMargins>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace qt {
class AboutForm;
class AccessibleFace;
class PopupMenu;
class ShellOpener;

class MainWindow : public QWidget, public game::WindowHost {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // Connects the view to its form (the form is created after the window, as the
    // form's elements belong to it); a held START repeats on the form's timer queue.
    void attach(game::TForm1& form, platform::TimerQueue& timers);
    game::TForm1* form() const { return form_; }

    // Makes the window's popup menu (once): a right-button release or the keyboard's
    // menu keys open it, and its shortcut keys work while this window is active. about
    // gives the about window that the menu's About shows.
    void makePopupMenu(ShellOpener& shell, std::function<AboutForm*()> about);
    PopupMenu* popupMenu() const { return menu_; }
    void setSplash(QWidget* splash) { splash_ = splash; }

    // Brings the program up: the window shown off screen at -480, 0, where its first
    // activation shows the splash; on Wayland it stays unshown until PLAY instead, and so
    // it does where the window manager puts any of it on screen.
    void start();
    // Whether the window waits unshown for PLAY because it could not wait off screen.
    bool waitsUnshown() const { return waitsUnshown_; }
    // Centres the window horizontally on the primary display, top edge unchanged, and
    // makes it the active window once the splash has gone.
    void placeForPlay();

    // game::WindowHost
    int Left() const override { return requested_.x(); }
    int Top() const override { return requested_.y(); }
    void setLeft(int left) override;
    void setTop(int top) override;
    void showSplash() override;

    // Presses a case button or pad arm as a screen reader's "press" action does.
    void pressSpot(face::ElementId id);


protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QPoint facePoint(const QPointF& globalPos) const;
    void updateCursor(const QPoint& facePos);
    void repaintElement(face::ElementId id);
    void paintPart(QPainter& p, const QRect& dirty);
    void endLostHold();
    void openMenuFromKeyboard();
    void deliverKey(bool press, int qtKey, Qt::KeyboardModifiers modifiers, bool autoRepeat);
    void keyboardLost();
    void keepOffScreen();
    void answerStateChange();
    void waitUnshown();

    game::TForm1* form_ = nullptr;
    std::unique_ptr<controls::FaceMouse> mouse_;
    std::unique_ptr<controls::KeyboardInput> keyboard_;
    FacePictures pictures_;
    PopupMenu* menu_ = nullptr;   // a child of this window
    QWidget* splash_ = nullptr;
    std::unique_ptr<AccessibleFace> accessible_;   // stand-ins and LCD text for screen readers
    QPoint requested_;      // the outer position last asked for
    bool moving_ = false;   // a drag move of our own is in progress
    bool beforePlay_ = false;    // shown off screen, PLAY not pressed yet
    bool waitsUnshown_ = false;  // hidden until PLAY: the desktop would not leave it off screen
    QMargins hiddenFrame_;       // the window manager's frame when it was taken off the desktop
    bool grown_ = false;         // filling the screen the compositor gave it, until restored (Wayland)
    Qt::CursorShape lastShape_ = Qt::ArrowCursor;
    int lastCursorKind_ = -1;
    qt::KeyRepeat keys_;
};

// The window type and title-bar hints for a window's title-bar buttons: never a
// minimise or maximise button. The window with the icon is the program's own window,
// the others are dialogs (owned, with a dialog frame).
Qt::WindowFlags titleBarFlags(face::TitleButtons buttons);

// Maps a Qt key to the virtual-key code the game compares against (0 for the rest).
uint16_t virtualKey(int qtKey);
game::ShiftState shiftState(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, bool dbl = false);

} // namespace qt
