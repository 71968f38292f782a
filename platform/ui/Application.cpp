#include "platform/ui/Application.h"

#include "platform/ui/DestroyedWindowWatch.h"

#include <QApplication>

#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include <unistd.h>

#include <climits>

TApplication Application;

namespace {
std::string ExeNameOverride;
}

TApplication::TApplication() = default;
// Qt's own globals may already be gone at static destruction: an object left here is not freed.
TApplication::~TApplication() {
    (void)FOwnApp.release();
    (void)FWatch.release();
}

void TApplication::SetTitle(const std::string& title) {
    // Stored by Qt before any application object exists, and applied to it once it does.
    QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

std::string TApplication::Title() const {
    return QGuiApplication::applicationDisplayName().toStdString();
}

std::string TApplication::ExeName() const {
    if (!ExeNameOverride.empty())
        return ExeNameOverride;
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

void TApplication::Initialize(int& argc, char** argv) {
    if (!QApplication::instance())
        FOwnApp = NewGuiApplication(argc, argv);
    if (!FWatch) {
        FWatch = std::make_unique<TDestroyedWindowWatch>();
        QCoreApplication::instance()->installNativeEventFilter(FWatch.get());
    }
    FInitialized = true;
}

void TApplication::Finalize() {
    if (FWatch && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(FWatch.get());
    FWatch.reset();
    FOwnApp.reset();
    FInitialized = false;
    ShowMainForm = true;
}

int TApplication::Run() {
    return QApplication::exec();
}

void TApplication::SetExeNameForTest(std::string exeName) {
    ExeNameOverride = std::move(exeName);
}

void SetForegroundWindow(QWidget& window) {
    if (!window.isVisible())
        return;
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
}

std::unique_ptr<QApplication> NewGuiApplication(int& argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        // Qt sets the locale again from the environment, so the environment says it: every
        // other category stays as it was.
        if (const char* all = std::getenv("LC_ALL"); all && *all) {
            setenv("LANG", all, 1);
            unsetenv("LC_ALL");
        }
        setenv("LC_CTYPE", "C.UTF-8", 1);
        std::setlocale(LC_ALL, "");
    }
    return std::make_unique<QApplication>(argc, argv);
}
