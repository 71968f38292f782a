#include "platform/ui/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<void(const std::string&)> Hook;
}

void ShellOpen(const std::string& address) {
    if (Hook) {
        Hook(address);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(address)));
}

void SetShellOpenHook(std::function<void(const std::string&)> hook) {
    Hook = std::move(hook);
}
