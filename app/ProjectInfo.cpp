/*
 * Ties a run to its executable: where its settings lie, which version and title it shows, and
 * which window speaks for it to later instances. The constructor finds the executable's folder;
 * the setting getters go through ReadSettings, which builds a new reader over the file list on
 * each call, so no value is kept in the object. CheckInstance takes the named lock and has to run
 * before PublishWindow, which does nothing without it. A process that finds the lock taken reads
 * the first one's window handle from the shared cell and sends it a one-byte notice.
 */
#include "app/ProjectInfo.h"

#include "app/HomePage.h"
#include "app/VersionResource.h"
#include "platform/system/IniFile.h"
#include "platform/system/ProcessWindow.h"
#include "platform/system/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/Shell.h"
#include "scan/dhcp/DhcpText.h"
#include "scan/history/ScanHistory.h"

#include <cstdio>
#include <utility>

namespace {
const char* const MutexName = "Lumvex";
const char* const MapName = "LumvexMap";
const char* const TitlePrefix = "Lumvex ";

// A [PROGRAM] count of the settings: its default when missing, unreadable or negative.
int ReadCount(const TIniFiles& settings, const char* key, int defaultValue) {
    const int value = settings.ReadInteger("PROGRAM", key, defaultValue);
    return value >= 0 ? value : defaultValue;
}
// A [DHCP] list of paths: separated by ';', blanks around each dropped, empty ones skipped.
std::vector<std::string> ReadPaths(const TIniFiles& settings, const char* key) {
    std::vector<std::string> paths;
    const std::string text = settings.ReadString("DHCP", key, "");
    std::string_view list = text;
    while (!list.empty()) {
        // The last piece has no ';' after it: find gives npos, substr takes what is left, and
        // removing the whole view ends the loop. "/a; /b;;" yields /a and /b.
        const auto end = list.find(';');
        const std::string_view path = TrimBlanks(list.substr(0, end));
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + 1);
        if (!path.empty())
            paths.emplace_back(path);
    }
    return paths;
}
} // namespace

TMappedHwnd::TMappedHwnd() : FCell(std::make_unique<TSharedCell>(MapName)) {
}
// Defined here, where TSharedCell is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete the cell.
TMappedHwnd::~TMappedHwnd() = default;

bool TMappedHwnd::HasView() const {
    return FCell->HasView();
}
const std::string& TMappedHwnd::Error() const {
    return FCell->Error();
}
HWND TMappedHwnd::Value() const {
    return FCell->Read();
}
void TMappedHwnd::Publish(HWND wnd) {
    FCell->Write(wnd);
}
void TMappedHwnd::Withdraw(HWND wnd) {
    // Puts 0 in only while the cell still holds wnd: with 7 in the cell, Withdraw(5) leaves the 7
    // alone.
    FCell->CompareExchange(wnd, 0);
}

TqbPrj_Info::TqbPrj_Info() : TqbPrj_Info(SettingsPlacesOfThisRun()) {
}

TqbPrj_Info::TqbPrj_Info(TSettingsPlaces places) : FSettingsPlaces(std::move(places)) {
    std::string exeName = Application.ExeName();
    // Keeps the '/': /opt/x/lumvex gives /opt/x/. Without a slash, npos + 1 wraps to 0 and the
    // folder is empty, which SettingsFileNames takes as no folder.
    FExeFolder = exeName.substr(0, exeName.rfind('/') + 1);
    FMappedHwnd = std::make_unique<TMappedHwnd>();
    Application.SetTitle(GetTitle());
}

// The order matters: the handle leaves the cell before its process window is destroyed and before
// the lock is released, so the cell does not go on naming a window that is gone.
TqbPrj_Info::~TqbPrj_Info() {
    if (FPublished) {
        FMappedHwnd->Withdraw(FPublished->Handle());
        FPublished.reset();
    }
    FMutexHandle.reset();
    FMappedHwnd.reset();
}

std::string TqbPrj_Info::GetIniFileName() const {
    return FExeFolder + "Lumvex" + ".ini";
}

std::vector<std::string> TqbPrj_Info::GetIniFileNames() const {
    return SettingsFileNames(FSettingsPlaces, FExeFolder);
}

TIniFiles TqbPrj_Info::ReadSettings() const {
    return TIniFiles(GetIniFileNames());
}

std::string TqbPrj_Info::GetVersionText() const {
    std::optional<TFixedFileInfo> info = ReadVersionResource();
    if (!info)
        return {};
    char text[64];
    auto word = [](std::uint32_t value, int shift) { return int(value >> shift & 0xFFFF); };
    // High word first: MS 0x00010002 and LS 0x00030004 give "1.2 release 3". A word is at most
    // 65535, so the text has at most 25 characters and fits.
    std::snprintf(text, sizeof text, "%d.%d release %d", word(info->dwFileVersionMS, 16),
                  word(info->dwFileVersionMS, 0), word(info->dwFileVersionLS, 16));
    return text; // the build number, the low word of dwFileVersionLS, is not shown
}

std::string TqbPrj_Info::GetTitle() const {
    return TitlePrefix + GetVersionText();
}

int TqbPrj_Info::GetBootMode() const {
    return ReadSettings().ReadInteger("PROGRAM", "BootMode", 0);
}

int TqbPrj_Info::GetRecentlyUsedDays() const {
    return ReadCount(ReadSettings(), "RecentlyUsedDays", 30);
}

int TqbPrj_Info::GetHistoryDays() const {
    return ReadCount(ReadSettings(), "HistoryDays", THistoryOptions().KeepDays);
}

TProbeRate TqbPrj_Info::GetProbeRate() const {
    const std::string text = ReadSettings().ReadString("PROGRAM", "ProbeRate", "");
    return ParseProbeRate(TrimBlanks(text)).value_or(TProbeRate{});
}

std::string TqbPrj_Info::GetNetworks() const {
    return ReadSettings().ReadString("PROGRAM", "Networks", "");
}

bool TqbPrj_Info::GetNotify() const {
    return ReadSettings().ReadInteger("PROGRAM", "Notify", 1) != 0;
}

TDhcpSourcePaths TqbPrj_Info::GetDhcpSources() const {
    const TIniFiles settings = ReadSettings();
    return {ReadPaths(settings, "LeaseFiles"), ReadPaths(settings, "ConfigFiles"),
            ReadPaths(settings, "KeaSockets")};
}

namespace {
std::string PlaceKey(int screenWidth, int screenHeight) {
    return "Place" + std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
}
} // namespace

std::optional<std::pair<int, int>> TqbPrj_Info::GetWindowPlace(int screenWidth,
                                                               int screenHeight) const {
    const std::string text =
        ReadSettings().ReadString("WINDOW", PlaceKey(screenWidth, screenHeight), "");
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    // Both halves must parse: "120,45" gives 120 and 45, while a missing comma or a half that is
    // no number counts as no stored place.
    const auto x = IniTextToInt(std::string_view(text).substr(0, comma));
    const auto y = IniTextToInt(std::string_view(text).substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return std::pair{*x, *y};
}

bool TqbPrj_Info::SetWindowPlace(int screenWidth, int screenHeight, int x, int y) const {
    // An empty name means there is no user folder, and the && then skips the write. PlaceKey
    // builds the key as in GetWindowPlace, so a place saved at 1920 x 1080 goes under
    // Place1920x1080 and is found again only for that size.
    const std::string file = UserSettingsFile(FSettingsPlaces);
    return !file.empty() && WriteIniString(file, "WINDOW", PlaceKey(screenWidth, screenHeight),
                                           std::to_string(x) + "," + std::to_string(y));
}

bool TqbPrj_Info::OpenURL(const std::string& address, TOpenFailed failedLater) const {
    return !address.empty() && ShellOpen(address, std::move(failedLater));
}

std::string TqbPrj_Info::GetHomePage() const {
    return HomePageFor(HomePageAddress, FExeFolder);
}

bool TqbPrj_Info::OpenHomePage(TOpenFailed failedLater) const {
    return OpenURL(GetHomePage(), std::move(failedLater));
}

// Only AlreadyExists stops the start; after a failed lock the program goes on, but PublishWindow
// then does nothing. The lock stays in FMutexHandle until the destructor, which keeps later
// instances out for the whole run.
bool TqbPrj_Info::CheckInstance() {
    FMutexHandle = std::make_unique<TNamedMutex>(MutexName);
    if (FMutexHandle->State() == TNamedMutex::TState::AlreadyExists) {
        NotifyFirstInstance();
        return false;
    }
    // Going on without the rule is the safe side, but never a silent one.
    if (FMutexHandle->State() == TNamedMutex::TState::Failed)
        std::fprintf(stderr,
                     "Lumvex: the single-instance lock cannot be trusted, so another instance may "
                     "be running: %s\n",
                     FMutexHandle->Error().c_str());
    else if (!FMappedHwnd->HasView())
        std::fprintf(stderr,
                     "Lumvex: the shared cell cannot be trusted, so a later start cannot bring "
                     "this window to the front: %s\n",
                     FMappedHwnd->Error().c_str());
    // RunLumvex reads this flag after making the window, so mode 3 runs the program with its
    // window unshown.
    if (GetBootMode() == 3)
        Application.ShowMainForm = false;
    return true;
}

HWND TqbPrj_Info::GetMappedHwnd() const {
    return FMappedHwnd->HasView() ? FMappedHwnd->Value() : 0;
}

void TqbPrj_Info::NotifyFirstInstance() {
    HWND wnd = GetMappedHwnd();
    if (wnd == 0)
        return;
    static const char text[1] = {0};
    COPYDATASTRUCT data;
    data.cbData = 1;
    data.lpData = text;
    SendCopyDataToProcessWindow(wnd, 0, data);
}

void TqbPrj_Info::PublishWindow(HWND wnd) {
    // Created means that this process made the lock. Without that, the cell may belong to another
    // running instance, and writing to it would redirect the notices meant for that one.
    if (!FMutexHandle || FMutexHandle->State() != TNamedMutex::TState::Created ||
        !FMappedHwnd->HasView())
        return;
    if (FPublished)
        FMappedHwnd->Withdraw(FPublished->Handle());
    else if (HWND left = FMappedHwnd->Value(); left != 0)
        RemoveProcessWindowLeftover(left); // its process lost the lock, so it has ended
    FPublished = std::make_unique<TProcessWindow>(wnd);
    // Published last, once the process window exists, so that a reader of the cell does not get
    // the handle before there is a window behind it.
    if (FPublished->Handle() != 0)
        FMappedHwnd->Publish(FPublished->Handle());
}

bool TqbPrj_Info::IsInstanceNotice(const TMessage& message) {
    if (message.Msg != WM_COPYDATA || message.WParam != 0 || message.LParam == 0)
        return false;
    // The cast comes after the tests of Msg and LParam, and the byte is read only after cbData and
    // lpData, so other messages are turned away without following their pointers.
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
    return data->cbData == 1 && data->lpData && static_cast<const char*>(data->lpData)[0] == 0;
}

TqbPrjInfo* PrjInfo = nullptr;
