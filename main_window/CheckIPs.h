#pragma once

#include "controls/forms/qbGrayDialog.h"
#include "main_window/BlockTiles.h"
#include "main_window/DhcpServersLookup.h"
#include "main_window/WatchNotes.h"
#include "platform/system/Component.h"
#include "platform/system/Messages.h"
#include "platform/system/Workers.h"
#include "scan/AddressSuggestion.h"
#include "scan/DhcpServerReport.h"
#include "scan/HostNotes.h"
#include "scan/ResultCells.h"
#include "scan/ScanSession.h"
#include "scan/WatchSession.h"
#include "scan/dhcp/DhcpSources.h"

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPoint;
class QShortcut;
class TCanvas;
class TImageList;
class TStringGrid;
class TStatusText;
class TqbCrtPanel;
struct TCellMarks;
class TqbFlat;
struct TDhcpAnswer;
class TqbGradiButton;
class TqbGradiColors;
struct TGridDrawState;
struct TRect;

enum class TCheckIPsState { Idle, Probing, Naming, Closed };

// What the window takes from the machine; tests replace it.
struct TCheckIPsSystem {
    // The local address: at once from the interfaces, then, where this machine's name resolves
    // to an address, that one. The second may wait for a resolver, so a worker asks it.
    std::function<std::optional<std::string>()> LocalAddress;
    std::function<std::optional<std::string>()> HostNameAddress;
    std::string ArpFlushCommand;
    // What the address box starts with instead of the local address (the settings' Networks);
    // empty: the local address.
    std::string Networks;
    // The home-page link: its caption, what a click opens, and how (false: it could not be
    // opened; an opener that fails once it has started calls failedLater). The start-up gives
    // the product's.
    std::string HomePageText;
    std::string HomePageAddress;
    std::function<bool(std::function<void()> failedLater)> OpenHomePage;
    // The check before an address is assigned (address in host order), run on a worker; and
    // where a search is saved (empty: not at all), asked with a file name to suggest.
    std::function<TProbeResult(std::uint32_t address)> CheckAddress;
    std::function<QString(const QString& suggested)> ChooseSaveFile;
    // The memory of past scans: its file (none when empty), how the network is told apart,
    // for how many days a free address counts as recently used, and how long runs are kept.
    std::string HistoryPath;
    TNetworkKeyQuery NetworkKey;
    int RecentDays = 30;
    THistoryOptions History;
    // How a search opens its probe mechanism (none: a search cannot probe), and the most ARP
    // requests it sends in any one second (0: as fast as designed).
    TArpServiceOpener OpenArpService;
    TProbeRate ProbeRate;
    // After a search, listen to the network until the next one (sending nothing), and how a
    // new device or a conflict heard meanwhile is shown on the desktop (none: not at all).
    bool Watch = false;
    std::function<bool(const QString& summary, const QString& body)> Notify;
    // DHCP: what a search hears on its link (none: it does not listen), and how it asks the
    // servers once what they offer (none: it does not ask).
    TNamedDhcpLinkOpener ListenDhcp;
    TDhcpServersQuery AskDhcpServers;
    // Where a search's name pass asks (null: the system's), and a seam of its workers' start.
    std::shared_ptr<IResolver> Resolver;
    std::shared_ptr<IDeviceNameService> DeviceNames;
    TStartFailure StartFailure;
    // The DHCP servers' sources named in the settings, and the default ones, read at every
    // search.
    TDhcpSourcePaths Dhcp;
    TDhcpSourcePaths DhcpDefaults;
};
TCheckIPsSystem DefaultCheckIPsSystem();

// The program's window: it drives a scan, receives the workers' messages through its hidden
// message window and shows the results in the grid and the progress on the console. It owns
// its components: the colour set, the image list and the controls that refer to them.
class TfrmCheckIPs : public TfrmQbGrayDialog,
                     public TComponent,
                     public IScanView,
                     public IWatchView {
    Q_OBJECT

public:
    explicit TfrmCheckIPs(TCheckIPsSystem system = DefaultCheckIPsSystem());
    ~TfrmCheckIPs() override;

    // The design's client area, and the whole window with its frame, in window pixels.
    static constexpr int DesignClientWidth = 916;
    static constexpr int DesignClientHeight = 733;
    static QSize DesignSize() {
        return {DesignClientWidth + 2 * FrameWidth, DesignClientHeight + 2 * FrameWidth};
    }

    // The components, under their names in the form; they belong to the window.
    TStringGrid* grd = nullptr;
    QWidget* Panel1 = nullptr;
    TqbGradiButton* btnSearch = nullptr;
    TqbCrtPanel* crt = nullptr;
    TqbGradiColors* qbGradiColors2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    TImageList* ImageList1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edtIP = nullptr;
    TqbFlat* pnlTarnwick = nullptr;
    TqbGradiButton* qbGradiButton1 = nullptr;
    // In the header's free space: how many addresses are in use and free, read by assistive
    // tools as a status; and the box Ctrl+F opens to find cells by a fragment of their text.
    TStatusText* lblCounts = nullptr;
    QLineEdit* edtFind = nullptr;
    // A search wider than a /24 first shows the overview of its /24 blocks in the grid's place;
    // the header then says which block or network is shown, and its back link returns from a
    // block to the overview.
    TStringGrid* grdBlocks = nullptr;
    QLabel* lblBlock = nullptr;
    TqbFlat* pnlBack = nullptr;

    void btnSearchClick();
    void grdDrawCell(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state);
    void grdClick();
    void pnlTarnwickMouseEnter();
    void pnlTarnwickMouseLeave();
    void pnlTarnwickClick();
    void qbGradiButton1Click();

    TCheckIPsState State() const { return FState; }
    const TResultCells& Cells() const { return FCells; }
    HWND MsgWnd() const { return FMsgWnd; }
    TThreadRef FindThread() const { return FSession ? FSession->NameWorker() : TThreadRef(); }
    // The current or last search; null before the first.
    const TScanSession* Session() const { return FSession.get(); }
    // What the history and the probe add to each host; empty until the history answered.
    const std::optional<THostNotesTable>& Notes() const { return FNotes; }
    // Listening since the last search ended; null while none runs.
    const TWatchSession* Watch() const { return FWatch.get(); }
    TCellMarks MarksOf(int hostNo) const;
    QString CellHint(int hostNo) const;
    // What assistive tools read for the cell of a host; none for a number that is no host.
    QString CellName(int hostNo) const;
    // The cells the find box's text matches, by host number; empty while the box is hidden.
    const std::bitset<HostCount + 2>& FoundCells() const { return FFound; }
    // What the cell's context menu copies: its address, its MAC and its name; empty where
    // the cell has none.
    QString CellAddress(int hostNo) const;
    QString CellMac(int hostNo) const;
    QString CellHostName(int hostNo) const;
    // The pre-assignment check of a host's address, its answer written on the console.
    void CheckHost(int hostNo);
    // What the DHCP sources read for the search say of a host's address: no state until they
    // are read.
    const TDhcpAddressState& DhcpStateOf(int hostNo) const;
    // The best address to assign statically after the last search; none before it ended or
    // when none qualifies.
    const std::optional<TSuggestion>& Suggested() const { return FSuggested; }

    // The overview of a wide search (CheckIPsBlocks.cpp): its tiles, whether it is shown, and
    // the block of a tile opened in the grid (the design's grid), or the overview again.
    const TBlockTiles& Tiles() const { return FTiles; }
    bool OverviewShown() const;
    void OpenBlock(std::size_t tile);
    void ShowOverview();
    // What assistive tools and the tooltip read for a tile.
    QString TileName(std::size_t tile) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The grid's context menu, by the pointer or the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    void frmQbNoCaptionCreate();
    void frmQbNoCaptionClose();
    void MsgWndProc(TMessage& message);
    void ClearGrid();
    void ForgetUnknownCells();
    void InvalidateHost(int hostNo);
    void LocalAddressKnown(const std::optional<std::string>& address);
    void TracePaint(int hostNo);
    void SetLinkColor(TColor color);

    // The keyboard's ways (CheckIPsKeys.cpp).
    void CreateKeys();
    void ShowCellMenu(const QPoint& at, bool byKeyboard);
    void CopyText(const QString& text);
    void ShowFind();
    void FindChanged();
    void FindNext();
    void HideFind();
    void NextFreeCell();
    void GoToNextHost(const std::function<bool(int hostNo)>& matches);
    void SaveSearch();
    void CheckAnswered(std::uint32_t address, const TProbeResult& result);
    std::optional<std::string> CellVendor(int hostNo) const;
    // The overview's parts (CheckIPsBlocks.cpp).
    void CreateOverview();
    bool Wide() const { return FTiles.Count() > 1; }
    void StartOverview(const TScanTarget& target);
    void TakeTileResult(std::size_t index);
    bool OverviewEvent(QEvent* event);
    void ShowBlockHeader();
    // The grid's host of a run address, and the run's outcome of a grid host: none where the
    // shown block does not hold it.
    std::optional<int> HostNoOf(std::size_t index) const;
    const THostOutcome* HostOf(int hostNo) const;
    // The cells of the shown block from the run's results.
    void FillCells();
    // The counts in the header; with announce, assistive tools are told too.
    void ShowCounts(bool announce);

    // What the DHCP sources hold, read at every search (CheckIPsDhcp.cpp).
    void StartDhcp();
    void DhcpRead(TDhcpAnswer answer);
    void WriteDhcpWarnings();
    // Once the search is recorded (so the history's times are known) and the DHCP sources are
    // read: the best address, on the console.
    void ShowSuggestion();

    // What the search's session reports.
    void ProbeResult(std::size_t index) override;
    void ProbeRunEnded() override;
    void NameFound(std::size_t index) override;
    void NamesEnded() override;
    void HistoryRecalled() override;
    void Failure(const TError& error) override;
    void Finished() override;

    // The DHCP servers of the search's link (CheckIPsDhcp.cpp).
    void AskDhcpServers();
    void TakeDhcpServers(TDhcpServersAnswer answer);
    void WriteDhcpServers(const TDhcpServersAnswer& answer); // and traces it as written
    void WriteDhcpLines(const TDhcpServersAnswer& answer);
    void StopDhcpServers();

    // Listening between searches (CheckIPsWatch.cpp).
    void StartWatch();
    void StopWatch();
    void WatchEvent(const TWatchEvent& event) override;
    void WatchNotice(const TWatchNotice& notice) override;
    const TWatchNotes* WatchNotesOf(int hostNo) const;
    // What the search and listening since know of a host; none when neither knows anything.
    std::optional<THostNotes> NotesOf(int hostNo) const;
    std::vector<TNoteLine> NoteLinesOf(int hostNo) const;

    TCheckIPsSystem FSystem;
    TWorkers FLookups;                      // the start-up lookup of this machine's address
    std::unique_ptr<TWorkers> FDhcpWorkers; // the DHCP servers' query of the current search
    HWND FMsgWnd = 0;
    std::unique_ptr<TScanSession> FSession;
    TBlock24 FBlock; // the /24 of the current or last search
    bool FSearched = false;
    TResultCells FCells;
    TCheckIPsState FState = TCheckIPsState::Idle;
    std::optional<THostNotesTable> FNotes;
    std::vector<TError> FPendingFailures; // reported while probing, written once it ends
    bool FHadLocalAddress = false;        // the interfaces gave one at creation
    // With a trace: the cells whose result, and whose name, have been painted in this search.
    bool FGridTraced = false;
    std::bitset<HostCount + 2> FTracedCells, FTracedNames;
    std::unique_ptr<TWatchSession> FWatch;
    // The servers' answer is asked once per search; one that comes while the probes run is
    // written once they end, since the console is cleared then.
    unsigned FSearchNumber = 0;
    bool FDhcpAwaited = false;
    std::optional<TDhcpServersAnswer> FDhcpPending;
    std::array<TWatchNotes, HostCount> FWatchNotes; // index = host number - 1
    std::bitset<HostCount + 2> FFound;
    // Of the current search: whether its DHCP reading came, what it says of each host (index =
    // host number - 1), its warnings not yet written, and the address suggested.
    int FDhcpSearch = 0; // counts the searches: a late reading of an earlier one is dropped
    bool FDhcpRead = false;
    bool FDhcpKnown = false; // some source knew something
    std::array<TDhcpAddressState, HostCount> FDhcpStates;
    std::vector<std::string> FDhcpWarnings;
    bool FSearchFinished = false;
    bool FSuggestionShown = false;
    std::optional<TSuggestion> FSuggested;
    TBlockTiles FTiles; // one per /24 of a wide search; empty otherwise
    std::optional<std::size_t> FOpenTile;
    QShortcut* FBackKey = nullptr;
};
