#pragma once

#include "controls/forms/qbGrayDialog.h"
#include "platform/system/Component.h"
#include "platform/system/Messages.h"
#include "platform/system/Thread.h"
#include "scan/HostNotes.h"
#include "scan/ResultCells.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class TCanvas;
class TImageList;
class TStringGrid;
class TTimer;
class TqbCrtPanel;
struct TCellMarks;
class TqbFlat;
class TqbGradiButton;
class TqbGradiColors;
struct TGridDrawState;
struct TRect;

enum class TCheckIPsState { Idle, Probing, Naming, Closed };

// What the window takes from the machine; tests replace it.
struct TCheckIPsSystem {
    std::function<std::optional<std::string>()> LocalAddress;
    std::string ArpFlushCommand;
    // The home-page link: its caption and what a click does (the start-up gives the product's).
    std::string HomePageText;
    std::function<void()> OpenHomePage;
    // The memory of past scans: its file (none when empty), how the network is told apart,
    // and for how many days a free address counts as recently used.
    std::string HistoryPath;
    std::function<std::string(const std::string& prefix, TProbeResults)> NetworkKey;
    int RecentDays = 30;
};
TCheckIPsSystem DefaultCheckIPsSystem();

// The program's window: it drives a scan, receives the workers' messages through its hidden
// message window and shows the results in the grid and the progress on the console. It owns
// its components: the colour set, the image list and the controls that refer to them.
class TfrmCheckIPs : public TfrmQbGrayDialog, public TComponent {
    Q_OBJECT

public:
    explicit TfrmCheckIPs(TCheckIPsSystem system = DefaultCheckIPsSystem());
    ~TfrmCheckIPs() override;

    // The components, under their names in the form; they belong to the window.
    TStringGrid* grd = nullptr;
    QWidget* Panel1 = nullptr;
    TqbGradiButton* btnSearch = nullptr;
    TqbCrtPanel* crt = nullptr;
    TTimer* tmrGrid = nullptr;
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

    void btnSearchClick();
    void tmrGridTimer();
    void grdDrawCell(TCanvas& canvas, int col, int row, const TRect& rect, TGridDrawState state);
    void grdClick();
    void pnlTarnwickMouseEnter();
    void pnlTarnwickMouseLeave();
    void pnlTarnwickClick();
    void qbGradiButton1Click();

    TCheckIPsState State() const { return FState; }
    const TResultCells& Cells() const { return FCells; }
    HWND MsgWnd() const { return FMsgWnd; }
    TThreadRef FindThread() const { return FFindThread; }
    // What the history and the probe add to each host; empty until the history answered.
    const std::optional<THostNotesTable>& Notes() const { return FNotes; }
    TCellMarks MarksOf(int hostNo) const;
    QString CellHint(int hostNo) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void frmQbNoCaptionCreate();
    void frmQbNoCaptionClose();
    void MsgWndProc(TMessage& message);
    void ClearGrid();
    void InvalidateHost(int hostNo);
    void StartHistoryRecall();
    void StartHistoryRecord();
    void TakeHistoryRecall(const TMessage& message);

    TCheckIPsSystem FSystem;
    HWND FMsgWnd = 0;
    TThreadRef FFindThread;
    TResultCells FCells;
    TCheckIPsState FState = TCheckIPsState::Idle;
    std::optional<THostNotesTable> FNotes;
    std::string FNetwork;        // the key the recall found for this scan
    WPARAM FScanSerial = 0;      // tells a late recall of an earlier scan from this one's
    bool FRecalled = false;      // the recall of this scan has answered
    bool FRecordPending = false; // the run is complete and waits for its recall
    bool FRunComplete = false;   // every address was probed
    std::array<TProbeResult, HostCount> FRunResults{};
    THistoryTime FRunTime = 0;
    TNameSources FNameSources;
    bool FSeesConflicts = true; // the run's method sees every MAC that answers
};
