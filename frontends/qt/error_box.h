#pragma once
// The application's error display: a message box with the error text, the caption
// "Dunaclivo", an error icon and an OK button; the program goes on.
//
// The boxes are modeless: the game keeps running while one shows, and no nested
// event loop is ever entered, so a step that fails every few seconds cannot pile up
// stack. While a box with a given text is on screen, the same text again brings that
// box to the front (without taking the keyboard from the game) instead of opening
// another, so the boxes on screen are bounded by the number of distinct messages the
// program can raise.

#include "platform/errors.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>

class QMessageBox;
class QWidget;

namespace qt {

class MessageBoxErrorDisplay : public QObject, public platform::ErrorDisplay {
    Q_OBJECT
public:
    explicit MessageBoxErrorDisplay(QObject* parent = nullptr);
    ~MessageBoxErrorDisplay() override;

    void showError(const std::string& text) override;

    // The boxes showing now (for tests).
    int openBoxes() const;
    QMessageBox* boxFor(const QString& boxText) const;

private:
    std::map<QString, QPointer<QMessageBox>> boxes_;
};

} // namespace qt
