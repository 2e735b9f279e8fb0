/*
 * Builds the main window's popup menu from face::popupMenu() and carries out the chosen items. The
 * constructor adds one action per data item in order, gives shortcut items an F-key that also
 * works through the owner, and connects each non-separator to choose(). choose() asks
 * face::menuChoice what the item does and either shows the about window, opens a document, or ends
 * the program.
 */
#include "qt/popup_menu.h"

#include "qt/about_form.h"
#include "qt/shell_open.h"
#include "qt/window_data.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace qt {

PopupMenu::PopupMenu(QWidget* owner, ShellOpener& shell, std::function<AboutForm*()> about)
    : QMenu(owner), shell_(shell), about_(std::move(about))
{
    setObjectName(QStringLiteral("PM_Menu"));

    for (const face::MenuItem& item : face::popupMenu()) {
        QAction* action = item.separator ? addSeparator() : addAction(qt::text(item.caption));
        action->setObjectName(qt::text(item.name));
        if (item.shortcutKey) {
            // The key's offset from face::vk::F1 picks the Qt F-key: the data's F1 gives
            // Qt::Key_F1, the next code Qt::Key_F2, and so on.
            action->setShortcut(QKeySequence(Qt::Key_F1 + (item.shortcutKey - face::vk::F1)));
            // Active only while the owner is the active window: the splash and about
            // windows have no menu, so the keys do nothing there.
            action->setShortcutContext(Qt::WindowShortcut);
            action->setShortcutVisibleInContextMenu(true);
            // Adding the action to the owner lets its shortcut fire while the menu itself is
            // closed.
            if (owner)
                owner->addAction(action);
        }
        if (item.isDefault) {
            QFont bold = font();
            bold.setBold(true);
            action->setFont(bold);
            setDefaultAction(action);
        }
        // Separators get no handler. The lambda captures the item's action by value, since the
        // loop's item does not outlive the constructor.
        if (!item.separator)
            connect(action, &QAction::triggered, this, [this, choice = item.action] { choose(choice); });
    }
    const auto items = actions();
    // Returns nullptr when no action has that name, so a field whose item the data lacks stays
    // null.
    auto named = [&items](const char* name) -> QAction* {
        for (QAction* a : items)
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    };
    PM_1About = named("PM_1About");
    PM_2N1 = named("PM_2N1");
    PM_3Readme = named("PM_3Readme");
    PM_4Whatsnew = named("PM_4Whatsnew");
    PM_5N2 = named("PM_5N2");
    PM_6Exit = named("PM_6Exit");
}

void PopupMenu::choose(face::MenuAction action)
{
    const face::MenuChoice choice = face::menuChoice(action);
    switch (choice.effect) {
    case face::MenuEffect::ShowAbout:
        // An empty callback, or one that returns null, shows nothing.
        if (AboutForm* about = about_ ? about_() : nullptr) {
            about->show();
            about->raise();
            about->activateWindow();
        }
        break;
    case face::MenuEffect::OpenDocument: shell_.open(QString::fromStdString(choice.document)); break;
    case face::MenuEffect::EndProgram:
        // Ends every running event loop, the menu's and a message box's included,
        // without asking the windows whether they agree to close.
        QCoreApplication::exit(0);
        break;
    case face::MenuEffect::Nothing: break;
    }
}

// These slots take the same path as a triggered action.
void PopupMenu::PM_1AboutClick() { choose(face::MenuAction::About); }
void PopupMenu::PM_3ReadmeClick() { choose(face::MenuAction::Readme); }
void PopupMenu::PM_4WhatsnewClick() { choose(face::MenuAction::Whatsnew); }
void PopupMenu::PM_6ExitClick() { choose(face::MenuAction::Exit); }

} // namespace qt
