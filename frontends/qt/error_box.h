#pragma once
// The application's error display: a message box with the error text, the caption
// "Dunaclivo", an error icon and an OK button; the program goes on.
//
// The boxes are modeless: the game keeps running while one shows, and no nested
// event loop is ever entered, so a step that fails every few seconds cannot pile up
// stack. Which box opens and which is raised is platform::ErrorBoxes' decision; this
// class only makes, raises and closes the Qt boxes.

#include "platform/errors.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>

class QMessageBox;
class QWidget;

namespace qt {

class MessageBoxErrorDisplay : public QObject,
                               public platform::ErrorDisplay,
                               private platform::ErrorBoxes::Windows {
    Q_OBJECT
public:
    explicit MessageBoxErrorDisplay(QObject* parent = nullptr);
    ~MessageBoxErrorDisplay() override;

    void showError(const std::string& text) override { list_.showError(text); }
    void windowShown() override { list_.windowShown(); }

    // The boxes showing now (for tests).
    int openBoxes() const;
    QMessageBox* boxFor(const QString& boxText) const;

private:
    void openBox(const std::string& boxText) override;
    void raiseBox(const std::string& boxText) override;

    platform::ErrorBoxes list_{*this};
    std::map<QString, QPointer<QMessageBox>> boxes_;
};

} // namespace qt
