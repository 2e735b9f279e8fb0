#pragma once
// The core's window data (face/windows.h) in Qt's types.

#include "face/windows.h"

#include <QColor>
#include <QPalette>
#include <QWidget>
#include <QFont>
#include <QKeyEvent>
#include <QRect>
#include <QString>
#include <QStringList>

namespace qt {

inline QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline QColor colour(face::Colour c) { return QColor(c.r, c.g, c.b); }

inline QRect rect(const face::Rect& r) { return {r.left, r.top, r.width, r.height}; }
// A face element's rectangle in client pixels.
inline QRect rectOf(face::ElementId id) { return rect(face::element(id).rect); }

inline Qt::Alignment alignment(face::Align a)
{
    switch (a) {
    case face::Align::Centre: return Qt::AlignHCenter;
    case face::Align::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// The designed font in pixels (never scaled by the desktop's font setting), fully hinted
// and without antialiasing, as the designed bitmap fonts draw.
inline QFont font(const face::Font& f)
{
    QFont made;
    QStringList families;
    for (std::string_view family : f.families)
        families << text(family);
    made.setFamilies(families);
    made.setPixelSize(f.pixelSize);
    made.setBold(f.bold);
    made.setUnderline(f.underline);
    made.setHintingPreference(QFont::PreferFullHinting);
    made.setStyleStrategy(QFont::NoAntialias);
    return made;
}

// Gives a widget's colour role one colour in every state (active, inactive, disabled).
inline void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

// What a key pressed in one of the program's windows does there, as its data says.
inline face::DialogKey dialogKey(const face::WindowLayout& window, const QKeyEvent& event)
{
    uint16_t key = 0;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = face::vk::Return; break;
    case Qt::Key_Space: key = face::vk::Space; break;
    case Qt::Key_Escape: key = face::vk::Escape; break;
    default: break;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    return face::dialogKey(window, key, mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
                           mods.testFlag(Qt::AltModifier));
}

} // namespace qt
