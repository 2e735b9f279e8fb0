#include "qt/shell_open.h"

#include <QDesktopServices>
#include <QDir>

#include <utility>
#include <vector>

namespace qt {
QUrl shellTargetUrl(const QString& target)
{
    static const char* const schemes[] = {"mailto:", "http://", "https://"};
    for (const char* scheme : schemes) {
        if (target.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return QUrl(target, QUrl::TolerantMode);
    }
    const QString path = QDir::fromNativeSeparators(target);
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

namespace {
std::vector<std::pair<const char*, QByteArray>>& ownEnvironment()
{
    static std::vector<std::pair<const char*, QByteArray>> variables;
    return variables;
}
} // namespace

void setOwnEnvironment(const char* name, const QByteArray& value)
{
    qputenv(name, value);
    ownEnvironment().emplace_back(name, value);
}

void DesktopShellOpener::open(const QString& target)
{
    // The handler is started within openUrl, so the variables are away only for the call.
    std::vector<std::pair<const char*, QByteArray>> away;
    for (const auto& [name, value] : ownEnvironment())
        if (qgetenv(name) == value) {
            qunsetenv(name);
            away.emplace_back(name, value);
        }
    // The result is deliberately ignored: a missing file or a missing handler
    // leaves the program as it was.
    (void)QDesktopServices::openUrl(shellTargetUrl(target));
    for (const auto& [name, value] : away)
        qputenv(name, value);
}

} // namespace qt
