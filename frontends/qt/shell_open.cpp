#include "qt/shell_open.h"

#include <QDesktopServices>
#include <QDir>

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

void DesktopShellOpener::open(const QString& target)
{
    // The result is deliberately ignored: a missing file or a missing handler
    // leaves the program as it was.
    (void)QDesktopServices::openUrl(shellTargetUrl(target));
}

} // namespace qt
