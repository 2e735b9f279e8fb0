/*
 * Keeps one error box per distinct shown text: showError opens or raises it, closed forgets it,
 * and windowShown raises every box again.
 */
#include "platform/errors.h"

#include <algorithm>

namespace platform {

std::string errorBoxText(const std::string& text)
{
    // Bytes compare as unsigned, so a non-ASCII last byte also gets a stop.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        return text + '.';
    return text;
}

void ErrorBoxes::showError(const std::string& text)
{
    std::string boxText = errorBoxText(text);
    // Matching uses the formatted text, so "x" and "x." share one box.
    if (std::find(open_.begin(), open_.end(), boxText) != open_.end()) {
        windows_.raiseBox(boxText);
        return;
    }
    open_.push_back(boxText);
    windows_.openBox(boxText);
}

void ErrorBoxes::windowShown()
{
    // A copy: a front end may report a box closed while raising it.
    const std::vector<std::string> boxes = open_;
    for (const std::string& boxText : boxes)
        windows_.raiseBox(boxText);
}

void ErrorBoxes::closed(const std::string& boxText)
{
    open_.erase(std::remove(open_.begin(), open_.end(), boxText), open_.end());
}

} // namespace platform
