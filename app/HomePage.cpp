/*
 * Tests the configured address and the file beside the program, then returns either the address
 * untouched or that file as a URL.
 */
#include "app/HomePage.h"

#include "platform/ui/Shell.h"

#include <QFileInfo>
#include <QUrl>

std::string HomePageFor(const std::string& configured, const std::string& exeFolder) {
    const QString beside = QString::fromStdString(exeFolder + LUMVEX_BUILD_HOME_PAGE);
    if (exeFolder.empty() || !IsMissingLocalFile(configured) || !QFileInfo::exists(beside))
        return configured;
    return QUrl::fromLocalFile(beside).toString().toStdString();
}
