/*
 * Checks an address for a missing local file, then gives it to the hook if one is set, or else to
 * the desktop.
 */
#include "platform/ui/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
std::function<bool(const std::string&)> Hook;

QUrl UrlOf(const std::string& address) {
    // Qt works out the scheme: an absolute path becomes a file URL, a bare host name gets http.
    return QUrl::fromUserInput(QString::fromStdString(address));
}
} // namespace

bool IsMissingLocalFile(const std::string& address) {
    const QUrl url = UrlOf(address);
    return url.isLocalFile() && !QFileInfo::exists(url.toLocalFile());
}

bool ShellOpen(const std::string& address) {
    // The handler would start and fail out of sight.
    if (IsMissingLocalFile(address))
        return false;
    if (Hook)
        return Hook(address);
    return QDesktopServices::openUrl(UrlOf(address));
}

void SetShellOpenHook(std::function<bool(const std::string&)> hook) {
    Hook = std::move(hook);
}
