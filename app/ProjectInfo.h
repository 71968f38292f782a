#pragma once

#include "app/SettingsFiles.h"
#include "platform/net/ProbeRate.h"
#include "platform/system/Messages.h"
#include "platform/ui/Shell.h"
#include "scan/dhcp/DhcpSources.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TIniFiles;
class TNamedMutex;
class TProcessWindow;
class TSharedCell;

// The home page and the header link's text, build settings (LUMVEX_HOME_PAGE and
// LUMVEX_HOME_PAGE_TEXT); by default the documentation installed with the program.
inline constexpr const char* HomePageAddress = LUMVEX_HOME_PAGE;
inline constexpr const char* HomePageText = LUMVEX_HOME_PAGE_TEXT;

// The shared cell "LumvexMap": the handle of the process window that receives the notice of a
// later instance, 0 when none is known.
class TMappedHwnd {
public:
    TMappedHwnd();
    ~TMappedHwnd();
    TMappedHwnd(const TMappedHwnd&) = delete;
    TMappedHwnd& operator=(const TMappedHwnd&) = delete;

    bool HasView() const;
    const std::string& Error() const; // why there is no view
    HWND Value() const;               // 0 without a view
    void Publish(HWND wnd);
    // Clears the cell unless another process has published there since.
    void Withdraw(HWND wnd);

private:
    std::unique_ptr<TSharedCell> FCell;
};

// The program as a product: its ini file, version, title, home page and single instance.
class TqbPrj_Info {
public:
    TqbPrj_Info();
    // The settings from these places rather than this run's (see SettingsPlacesOfThisRun).
    explicit TqbPrj_Info(TSettingsPlaces places);
    virtual ~TqbPrj_Info();
    TqbPrj_Info(const TqbPrj_Info&) = delete;
    TqbPrj_Info& operator=(const TqbPrj_Info&) = delete;

    // Lumvex.ini beside the executable, the file of a build tree.
    std::string GetIniFileName() const;
    // The settings files read, the one whose keys win first (see SettingsFileNames).
    std::vector<std::string> GetIniFileNames() const;
    std::string GetVersionText() const; // "1.0 release 3"; empty without a version resource
    std::string GetTitle() const;
    int GetBootMode() const;
    // For how many days a free address that was in use counts as recently used (0: never).
    int GetRecentlyUsedDays() const;
    // [PROGRAM] HistoryDays: for how many days the history keeps each run (what the runs showed
    // of each address stays beyond); 400 without a valid value.
    int GetHistoryDays() const;
    // [PROGRAM] ProbeRate=N or N/Ws: at most N ARP requests a search sends in any W seconds
    // (one without /Ws); 0, none or anything else for as fast as designed.
    TProbeRate GetProbeRate() const;
    // [PROGRAM] Networks: the network the window's address box starts with, as the box takes it
    // (ADDRESS or ADDRESS/LEN), instead of this machine's address; empty when none is set.
    std::string GetNetworks() const;
    // [PROGRAM] Notify: 0 keeps what listening between searches hears off the desktop's
    // notifications; anything else, or none, shows new devices and conflicts there.
    bool GetNotify() const;
    // [DHCP] LeaseFiles, ConfigFiles and KeaSockets: the DHCP sources named besides the default
    // ones, each key a list separated by ';'.
    TDhcpSourcePaths GetDhcpSources() const;
    // [WINDOW] PlaceWxH=X,Y: where the window was last on a screen of W x H device pixels;
    // none without a valid value.
    std::optional<std::pair<int, int>> GetWindowPlace(int screenWidth, int screenHeight) const;
    // Writes the place into the user's own file, never into another; false when it has none or
    // the file cannot be written.
    bool SetWindowPlace(int screenWidth, int screenHeight, int x, int y) const;
    // False when the address is empty or cannot be opened (see ShellOpen).
    bool OpenURL(const std::string& address, TOpenFailed failedLater = {}) const;
    // HomePageAddress, or from a build tree the build's copy of the page (see HomePageFor).
    std::string GetHomePage() const;
    bool OpenHomePage(TOpenFailed failedLater = {}) const;

    // True: go on starting. False: another instance runs and has been notified; end now.
    bool CheckInstance();
    HWND GetMappedHwnd() const;

    // Makes wnd, a message window of the UI thread, the one that a later instance notifies.
    // Only the instance that holds the single-instance lock publishes.
    void PublishWindow(HWND wnd);
    // The notice of a later instance: WM_COPYDATA with wParam 0 and one zero byte. Name
    // messages of the host-name worker carry 1 to 254 and never match.
    static bool IsInstanceNotice(const TMessage& message);

private:
    void NotifyFirstInstance();
    TIniFiles ReadSettings() const;

    std::unique_ptr<TNamedMutex> FMutexHandle; // null until CheckInstance runs
    std::string FExeFolder;                    // with the trailing '/'
    TSettingsPlaces FSettingsPlaces;
    std::unique_ptr<TMappedHwnd> FMappedHwnd;
    std::unique_ptr<TProcessWindow> FPublished;
};

// This program's project information; all of it is the generic class's.
class TqbPrjInfo : public TqbPrj_Info {
public:
    using TqbPrj_Info::TqbPrj_Info;
};

// The one project-information object, from just after start-up until the program ends.
extern TqbPrjInfo* PrjInfo;
