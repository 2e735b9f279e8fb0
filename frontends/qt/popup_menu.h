#pragma once

#include "face/windows.h"

#include <QAction>
#include <QMenu>

#include <functional>

namespace qt {
class AboutForm;
class ShellOpener;

// The main window's popup menu, made from the window data: the items top to bottom, the
// shortcut keys of those that have one, and what choosing an item does (face::menuChoice),
// carried out here. The captions keep the data's '&' marker, which Qt reads as the
// item's mnemonic by the same rule as face::mnemonic.
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    // A menu of the owner window (its parent): the items with a shortcut key are added to
    // the owner too, so that their keys work while the owner is the active window and
    // nowhere else. about gives the about window, which may be made only when asked for.
    PopupMenu(QWidget* owner, ShellOpener& shell, std::function<AboutForm*()> about);

    // The items, top to bottom.
    QAction* PM_1About = nullptr;
    QAction* PM_2N1 = nullptr;
    QAction* PM_3Readme = nullptr;
    QAction* PM_4Whatsnew = nullptr;
    QAction* PM_5N2 = nullptr;
    QAction* PM_6Exit = nullptr;

public slots:
    void PM_1AboutClick();
    void PM_3ReadmeClick();
    void PM_4WhatsnewClick();
    void PM_6ExitClick();
    // Carries out what choosing a menu item does (face::menuChoice).
    void choose(face::MenuAction action);

private:
    ShellOpener& shell_;
    std::function<AboutForm*()> about_;
};

} // namespace qt
