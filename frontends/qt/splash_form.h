#pragma once

#include "face/windows.h"

#include <QAction>
#include <QLabel>
#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace qt {
class AboutForm;
class ShellOpener;

// A label that reports a left click (press and release inside it), as a link.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The splash window: greets the user once, brings the main window into view
// with PLAY, and owns the popup menu that the main window uses as its own.
class SplashForm : public QWidget {
    Q_OBJECT
public:
    // placeMainWindowForPlay brings the main window into view; PLAY calls it once.
    SplashForm(ShellOpener& shell, std::function<void()> placeMainWindowForPlay);

    // The about window, created after the splash window; or where to get it when the
    // menu asks for it (it may be made only then).
    void setAboutForm(AboutForm* about);
    void setAboutForm(std::function<AboutForm*()> about);
    AboutForm* aboutForm() const { return about_ ? about_() : nullptr; }

    // The menu items that carry a shortcut key (F1, F2, F3), for the main window
    // to add to itself so that the keys work there.
    QList<QAction*> shortcutActions() const;

    // Elements, in creation order.
    QLabel* Im_Piccina = nullptr;
    QLabel* La_Title = nullptr;
    QLabel* La_Version = nullptr;
    QLabel* La_Released = nullptr;
    QLabel* La_Date = nullptr;
    LinkLabel* La_Email = nullptr;
    LinkLabel* La_Http = nullptr;
    QPushButton* Puls_Play = nullptr;

    // The popup menu and its items, top to bottom.
    QMenu* PM_Menu = nullptr;
    QAction* PM_1About = nullptr;
    QAction* PM_2N1 = nullptr;
    QAction* PM_3Readme = nullptr;
    QAction* PM_4Whatsnew = nullptr;
    QAction* PM_5N2 = nullptr;
    QAction* PM_6Exit = nullptr;

public slots:
    void Puls_PlayClick();
    void La_EmailClick();
    void La_HttpClick();
    void PM_1AboutClick();
    void PM_3ReadmeClick();
    void PM_4WhatsnewClick();
    void PM_6ExitClick();
    // Carries out what choosing a menu item does (face::menuChoice).
    void choose(face::MenuAction action);

    // Centres the window on the primary display the first time it is shown.
    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Return, Enter and Space press PLAY, the window's default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createElements();
    void createMenu();
    void recentre(bool final);
    void checkCentring(bool final);

    ShellOpener& shell_;
    std::function<void()> placeMainWindowForPlay_;
    std::function<AboutForm*()> about_;
    bool shownBefore_ = false;
    bool centring_ = false;   // first showing: follow the frame size the window manager settles on
    QSize outerUsed_;         // outer size the current position was computed from
};

} // namespace qt
