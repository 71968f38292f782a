#include "platform/ui/Application.h"

#include "platform/ui/DestroyedWindowWatch.h"
#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QScreen>

#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

TApplication Application;

namespace {
std::string ExeNameOverride;

const char* const ScreenFactorsVariable = "QT_SCREEN_SCALE_FACTORS";

// The screen factors that give every screen a ratio at which the window fits; none when each
// has one already.
std::optional<QString> FittingScreenFactors(QSize window) {
    std::vector<TScreenRatio> ratios;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const double current = screen->devicePixelRatio();
        const QSizeF area = QSizeF(screen->availableGeometry().size()) * current;
        const QSize available(int(std::lround(area.width())), int(std::lround(area.height())));
        ratios.push_back({screen->name(), current, FittingRatio(available, window, current)});
    }
    bool read = false;
    double global = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&read);
    if (!read || global <= 0)
        global = 1;
    return ScreenFactorsFor(ratios, global);
}
} // namespace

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

void TApplication::Initialize(int& argc, char** argv, std::optional<QSize> fitWindow) {
    if (!QApplication::instance()) {
        // The object takes its own options out of the arguments; the second is given them too.
        const std::vector<char*> arguments(argv, argv + argc);
        FOwnApp = NewGuiApplication(argc, argv);
        if (const auto factors = fitWindow ? FittingScreenFactors(*fitWindow) : std::nullopt) {
            // Qt reads the factors as the object is made; what the program starts later (the
            // help page's browser) gets the environment it was given.
            const std::optional<QByteArray> given =
                qEnvironmentVariableIsSet(ScreenFactorsVariable)
                    ? std::optional(qgetenv(ScreenFactorsVariable))
                    : std::nullopt;
            FOwnApp.reset();
            std::copy(arguments.begin(), arguments.end(), argv);
            argc = int(arguments.size());
            qputenv(ScreenFactorsVariable, factors->toUtf8());
            FOwnApp = NewGuiApplication(argc, argv);
            if (given)
                qputenv(ScreenFactorsVariable, *given);
            else
                qunsetenv(ScreenFactorsVariable);
        }
    }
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
