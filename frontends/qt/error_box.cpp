#include "qt/error_box.h"

#include "qt/window_data.h"

#include <QMessageBox>

namespace qt {
MessageBoxErrorDisplay::MessageBoxErrorDisplay(QObject* parent) : QObject(parent) {}

MessageBoxErrorDisplay::~MessageBoxErrorDisplay()
{
    // Each box's destruction would erase itself from the map: take the map out first.
    auto boxes = std::move(boxes_);
    boxes_.clear();
    for (auto& [text, box] : boxes) {
        if (box) {
            disconnect(box.data(), nullptr, this, nullptr);
            delete box.data();
        }
    }
}

void MessageBoxErrorDisplay::raiseBox(const std::string& boxText)
{
    // Brought to the front but not given the keyboard.
    if (QMessageBox* box = boxFor(QString::fromStdString(boxText)))
        box->raise();
}

void MessageBoxErrorDisplay::openBox(const std::string& text)
{
    const QString boxText = QString::fromStdString(text);
    auto* box = new QMessageBox(QMessageBox::Critical, qt::text(face::kApplicationTitle), boxText, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the box never ends the program, also while it is the only window Qt counts
    // (the main window waiting unshown for PLAY, the splash being owned by it).
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setWindowModality(Qt::NonModal);
    // OK is the default button: Return (and Enter) press it once the box has the keyboard.
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    boxes_[boxText] = box;
    connect(box, &QObject::destroyed, this, [this, boxText, text] {
        boxes_.erase(boxText);
        list_.closed(text);
    });
    box->show();
}

int MessageBoxErrorDisplay::openBoxes() const
{
    int n = 0;
    for (const auto& [text, box] : boxes_)
        if (box)
            ++n;
    return n;
}

QMessageBox* MessageBoxErrorDisplay::boxFor(const QString& boxText) const
{
    auto it = boxes_.find(boxText);
    return it == boxes_.end() ? nullptr : it->second.data();
}

} // namespace qt
