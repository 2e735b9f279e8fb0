#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qt {
// Hands a target (a web address, a "mailto:" address or a local file) to the
// desktop, which opens it with the program registered for it. The call returns
// at once and reports nothing: whether anything opened is not our concern.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual void open(const QString& target) = 0;
};

// The URL the desktop is given for a target. Web and mail addresses pass as they
// are; anything else is a file path, made absolute against the current working
// directory at the moment of the call (not the program's folder).
QUrl shellTargetUrl(const QString& target);

// Sets an environment variable for this program alone: the handlers DesktopShellOpener
// starts get the environment without it (while it still holds this value).
void setOwnEnvironment(const char* name, const QByteArray& value);

// ShellOpener on QDesktopServices::openUrl.
class DesktopShellOpener : public ShellOpener {
public:
    void open(const QString& target) override;
};

} // namespace qt
