#pragma once
#include <QCursor>

namespace qt {
// The help cursor: an arrow with a question mark beside it, drawn here so that it
// looks the same on every desktop.
QCursor helpCursor();

} // namespace qt
