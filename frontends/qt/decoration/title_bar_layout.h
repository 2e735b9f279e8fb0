// Where the title bar puts its parts, from the window's size and flags alone.
#pragma once

#include <QRect>
#include <QSize>
#include <Qt>

#include <utility>
#include <vector>

namespace dunaclivo_titlebar {

inline constexpr int kTitleHeight = 24;   // the bar, its bottom line included
inline constexpr int kBorder = 1;         // the line at the sides and the bottom
inline constexpr int kButtonSize = 18;
inline constexpr int kButtonGap = 4;
inline constexpr int kIconSize = 16;

enum class Button { None, Close, Maximise, Minimise };

struct Layout {
    QSize surface;   // the whole window: client area and frame
    QRect bar;       // the title bar (where a press moves the window)
    QRect content;   // the client area
    QRect icon;      // empty when the bar shows no icon
    QRect caption;   // where the caption is drawn, left-aligned
    std::vector<std::pair<Button, QRect>> buttons;   // right to left

    Button buttonAt(QPoint p) const;
};

// The bar of a window whose client area and frame together are surface: the buttons
// the flags ask for at the right (close, then maximise, then minimise), the icon at the
// left when a plain window (not a dialog) has a system menu and an icon, the caption
// between them.
Layout layoutFor(QSize surface, Qt::WindowFlags flags, bool hasIcon);

} // namespace dunaclivo_titlebar
