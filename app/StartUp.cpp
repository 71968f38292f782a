/*
 * Runs the program from the platform test to the exit code. RunLumvex creates PrjInfo, lets it
 * decide whether this is the first instance, and only then carries out the replaceable steps:
 * application, main window, message loop. DefaultStartUpSteps supplies the real ones, which read
 * the settings through the global PrjInfo while they build the window. The window outlives
 * PrjInfo, so the callbacks given to it test that pointer whenever they run.
 */
#include "app/StartUp.h"

#include "app/DesktopSession.h"
#include "app/ProjectInfo.h"
#include "app/UiTranslation.h"
#include "main_window/CheckIPs.h"
#include "platform/system/MsgWindow.h"
#include "platform/system/OsVersion.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <QWidget>

// These constants have external linkage only through the extern declarations in StartUp.h; without
// that include they would be local to this file.
const char* const RefusalCaption = "실행 에러";
const char* const RefusalText =
    "죄송하게도 Lumvex 은 Window2000 이상의 시스템에서만\r\n\r\n사용이 가능합니다. Windows98 "
    "에서는 사용할 수 없으므로, 종료합니다.";

namespace {

// PrjInfo lives from its creation to the end of the run, on every path.
struct TPrjInfoScope {
    explicit TPrjInfoScope(const std::optional<TSettingsPlaces>& places) {
        PrjInfo = places ? new TqbPrjInfo(*places) : new TqbPrjInfo;
    }
    ~TPrjInfoScope() {
        delete PrjInfo;
        PrjInfo = nullptr;
    }
};

// The message window that a later instance notifies: it brings the main window to the front.
class TInstanceNotice {
public:
    // The handler keeps a reference to mainWindow, so the notice has to be destroyed before the
    // window.
    explicit TInstanceNotice(QWidget& mainWindow)
        : FWnd(AllocateHWnd([&mainWindow](TMessage& message) {
              if (TqbPrj_Info::IsInstanceNotice(message))
                  SetForegroundWindow(mainWindow);
          })) {}
    ~TInstanceNotice() { DeallocateHWnd(FWnd); }
    TInstanceNotice(const TInstanceNotice&) = delete;
    TInstanceNotice& operator=(const TInstanceNotice&) = delete;

    HWND Wnd() const { return FWnd; }

private:
    HWND FWnd;
};

} // namespace

TStartUpSteps DefaultStartUpSteps(int& argc, char** argv) {
    TStartUpSteps steps;
    // The step holds argc by reference, so the caller's variable must live as long as the steps
    // are used.
    steps.InitializeApplication = [&argc, argv] {
        StartWithoutPlatformAbort(
            [&argc, argv] { Application.Initialize(argc, argv, TfrmCheckIPs::DesignSize()); });
        // Before the window is made: its texts are translated as it makes them.
        InstallUiTranslation();
    };
    steps.CreateMainWindow = [] {
        TCheckIPsSystem system = DefaultCheckIPsSystem();
        system.HomePageText = HomePageText;
        system.HomePageAddress = PrjInfo ? PrjInfo->GetHomePage() : HomePageAddress;
        if (PrjInfo) {
            // These settings are read once, while the window is made; an edited ini file counts
            // from the next start.
            system.RecentDays = PrjInfo->GetRecentlyUsedDays();
            system.History.KeepDays = PrjInfo->GetHistoryDays();
            system.ProbeRate = PrjInfo->GetProbeRate();
            system.Networks = PrjInfo->GetNetworks();
            system.Dhcp = PrjInfo->GetDhcpSources();
            if (!PrjInfo->GetNotify())
                system.Notify = nullptr;
        }
        system.OpenHomePage = [](TOpenFailed failedLater) {
            return PrjInfo && PrjInfo->OpenHomePage(std::move(failedLater));
        };
        auto window = std::make_unique<TfrmCheckIPs>(std::move(system));
        window->SetPlaceMemory(
            {.Recall = [](QSize screen) -> std::optional<QPoint> {
                 const auto place = PrjInfo
                                        ? PrjInfo->GetWindowPlace(screen.width(), screen.height())
                                        : std::nullopt;
                 return place ? std::optional(QPoint(place->first, place->second)) : std::nullopt;
             },
             .Remember =
                 [](QSize screen, QPoint place) {
                     if (PrjInfo)
                         PrjInfo->SetWindowPlace(screen.width(), screen.height(), place.x(),
                                                 place.y());
                 }});
        return window;
    };
    steps.RunMessageLoop = [] { return Application.Run(); };
    return steps;
}

int RunLumvex(const TStartUpSteps& steps) {
    if (!IsWindowsNT()) {
        MessageBox(RefusalText, RefusalCaption, MB_ICONERROR);
        return 0;
    }
    int exitCode = 0;
    std::unique_ptr<QWidget> mainWindow; // outlives PrjInfo, as the application's forms do
    std::unique_ptr<TInstanceNotice> notice;
    {
        // The end of this scope deletes PrjInfo, which withdraws the published handle while the
        // notice's message window still exists.
        TPrjInfoScope prjInfo(steps.SettingsPlaces);
        if (PrjInfo->CheckInstance()) {
            steps.InitializeApplication();
            mainWindow = steps.CreateMainWindow();
            mainWindow->setWindowTitle(QString::fromStdString(PrjInfo->GetTitle()));
            notice = std::make_unique<TInstanceNotice>(*mainWindow);
            // Needs the lock that CheckInstance took. A later instance that starts before this
            // point finds no handle of this run in the cell and ends without bringing the window
            // forward.
            PrjInfo->PublishWindow(notice->Wnd());
            if (Application.ShowMainForm)
                mainWindow->show();
            exitCode = steps.RunMessageLoop();
        }
    }
    // The notice goes first because its handler refers to the main window, and both go before
    // Application.Finalize. When another instance was found, both are still null and the exit code
    // is 0.
    notice.reset();
    mainWindow.reset();
    Application.Finalize();
    return exitCode;
}
