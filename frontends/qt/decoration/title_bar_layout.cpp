#include "title_bar_layout.h"

#include <algorithm>

namespace dunaclivo_titlebar {

Button Layout::buttonAt(QPoint p) const
{
    for (const auto& [button, rect] : buttons)
        if (rect.contains(p))
            return button;
    return Button::None;
}

Layout layoutFor(QSize surface, Qt::WindowFlags flags, bool hasIcon)
{
    Layout l;
    l.surface = surface;
    l.bar = QRect(kBorder, kBorder, surface.width() - 2 * kBorder, kTitleHeight - 2 * kBorder);
    l.content = QRect(kBorder, kTitleHeight, surface.width() - 2 * kBorder, surface.height() - kTitleHeight - kBorder);
    const int buttonTop = (kTitleHeight - kButtonSize) / 2;
    int right = surface.width() - kBorder - 3;   // the right edge of the next button
    const std::pair<Qt::WindowType, Button> order[] = {
        {Qt::WindowCloseButtonHint, Button::Close},
        {Qt::WindowMaximizeButtonHint, Button::Maximise},
        {Qt::WindowMinimizeButtonHint, Button::Minimise},
    };
    for (const auto& [hint, button] : order) {
        if (!(flags & hint))
            continue;
        l.buttons.emplace_back(button, QRect(right - kButtonSize, buttonTop, kButtonSize, kButtonSize));
        right -= kButtonSize + kButtonGap;
    }
    int left = kBorder + 4;
    // Qt gives every window with a close button a system menu; a dialog's frame still has
    // no icon, so the icon is for plain windows only.
    const bool plainWindow = (flags & Qt::WindowType_Mask) == Qt::Window;
    if (hasIcon && plainWindow && (flags & Qt::WindowSystemMenuHint)) {
        l.icon = QRect(left, (kTitleHeight - kIconSize) / 2, kIconSize, kIconSize);
        left = l.icon.right() + 1 + 5;
    }
    const int captionRight = l.buttons.empty() ? surface.width() - kBorder - 4 : right;
    l.caption = QRect(left, kBorder, std::max(0, captionRight - left), kTitleHeight - 2 * kBorder - 1);
    return l;
}

} // namespace dunaclivo_titlebar
