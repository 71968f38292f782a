#include "platform/ui/Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
std::function<bool(const std::string&)> Hook;

QUrl UrlOf(const std::string& address) {
    return QUrl::fromUserInput(QString::fromStdString(address));
}

// xdg-open tells by its exit status whether a handler took the address; in its generic mode it
// waits for the browser, so it is never waited for here. The end of the program ends only
// xdg-open itself: the browser it started goes on.
bool StartXdgOpen(const QString& program, const QUrl& url, TOpenFailed failedLater) {
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(program);
    opener->setArguments({url.toString()});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(
        opener, &QProcess::finished, opener,
        [opener, failedLater = std::move(failedLater)](int code, QProcess::ExitStatus status) {
            if ((code != 0 || status != QProcess::NormalExit) && failedLater)
                failedLater();
            opener->deleteLater();
        });
    opener->start();
    if (opener->waitForStarted())
        return true;
    delete opener;
    return false;
}
} // namespace

bool IsMissingLocalFile(const std::string& address) {
    const QUrl url = UrlOf(address);
    return url.isLocalFile() && !QFileInfo::exists(url.toLocalFile());
}

bool ShellOpen(const std::string& address, TOpenFailed failedLater) {
    // The handler would start and fail out of sight.
    if (IsMissingLocalFile(address))
        return false;
    if (Hook)
        return Hook(address);
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(UrlOf(address));
    return StartXdgOpen(opener, UrlOf(address), std::move(failedLater));
}

void SetShellOpenHook(std::function<bool(const std::string&)> hook) {
    Hook = std::move(hook);
}
