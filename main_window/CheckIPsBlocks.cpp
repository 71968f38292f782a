// The overview of a search wider than a /24: one tile per /24 block, each opening its grid.
#include "main_window/CheckIPs.h"

#include "controls/gradient/qbGradiBtn.h"
#include "controls/panels/qbFlat.h"
#include "main_window/BlockTilePaint.h"
#include "main_window/CellHintFilter.h"
#include "main_window/ResultCellPaint.h"
#include "platform/ui/StatusText.h"
#include "platform/ui/StringGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>

// Builds and runs the two-level view of a wide search. FTiles holds one tile per /24 block and
// FOpenTile says which one is open in grd; while it is empty, grdBlocks stands in grd's place.
// StartOverview sets this up for a new target, TakeTileResult passes results on to the tiles, and
// OpenBlock and ShowOverview switch between the two grids. HostNoOf and HostOf translate between
// the run's indexes and the grid's host numbers through FBlock, so FBlock must name the shown
// block before cells are filled.
void TfrmCheckIPs::CreateOverview() {
    grdBlocks = new TStringGrid(Client());
    grdBlocks->setGeometry(grd->geometry());
    grdBlocks->SetColor(CellEmptyColor);
    grdBlocks->SetFont(grd->Font());
    grdBlocks->setAccessibleName(tr("블록 개요"));
    grdBlocks->OnDrawCell = [this](TCanvas& canvas, int col, int row, const TRect& rect,
                                   TGridDrawState) {
        if (const auto tile = FTiles.TileAt(col, row))
            PaintBlockTile(canvas, rect, FTiles.Tile(*tile));
        else {
            canvas.Brush.Color = CellEmptyColor;
            canvas.FillRect(rect);
        }
    };
    const auto nameOf = [this](int col, int row) {
        const auto tile = FTiles.TileAt(col, row);
        return tile ? TileName(*tile) : QString();
    };
    grdBlocks->OnCellName = nameOf;
    new TCellHintFilter(grdBlocks, nameOf);
    grdBlocks->installEventFilter(this);
    grdBlocks->hide();

    lblBlock = new QLabel(Panel1);
    lblBlock->setGeometry(124, 5, 120, 13);
    lblBlock->setAccessibleName(tr("보이는 블록"));
    lblBlock->hide();
    pnlBack = new TqbFlat(this, Panel1);
    pnlBack->setGeometry(248, 4, 150, 15);
    pnlBack->setCursor(Qt::PointingHandCursor);
    pnlBack->SetColor(pnlTarnwick->Color());
    pnlBack->SetAlignment(taLeftJustify);
    pnlBack->SetBorder(0);
    pnlBack->SetFillColor(fcBrightest);
    pnlBack->SetFont(pnlTarnwick->Font());
    pnlBack->setFocusPolicy(Qt::TabFocus);
    pnlBack->setAccessibleName(tr("블록 개요로 돌아가기"));
    pnlBack->OnClick = [this](TqbBox*) { ShowOverview(); };
    pnlBack->hide();
    // Tab reaches the overview where the grid would be, and the back link after the address box.
    setTabOrder(grd, grdBlocks);
    setTabOrder(grdBlocks, btnSearch);
    setTabOrder(edtIP, pnlBack);
    setTabOrder(pnlBack, pnlTarnwick);
    // Only a wide search's grid takes Escape; otherwise it goes on to the form as before.
    FBackKey = new QShortcut(Qt::Key_Escape, grd);
    // The shortcut fires only while grd itself has the focus, not its parent or siblings.
    FBackKey->setContext(Qt::WidgetShortcut);
    FBackKey->setEnabled(false);
    connect(FBackKey, &QShortcut::activated, this, [this] { ShowOverview(); });
}

bool TfrmCheckIPs::OverviewShown() const {
    // FOpenTile is also empty for a narrow search, so it cannot tell on its own that the overview
    // is shown.
    return Wide() && !FOpenTile;
}

QString TfrmCheckIPs::TileName(std::size_t tile) const {
    const TBlockTile& t = FTiles.Tile(tile);
    return tr("%1, 사용 중 %2, 사용 가능 %3")
        .arg(QString::fromStdString(t.Block.Text()))
        .arg(t.InUse)
        .arg(t.Free);
}

// A search of a /24 or narrower shows its grid at once, as always; a wider one its overview.
void TfrmCheckIPs::StartOverview(const TScanTarget& target) {
    FOpenTile.reset();
    // Without tiles Wide() is false, which is how the rest of the window recognises a narrow
    // search.
    FTiles = target.BlockCount() > 1 ? TBlockTiles::Of(target) : TBlockTiles();
    FBackKey->setEnabled(Wide());
    if (!Wide()) {
        grdBlocks->hide();
        lblBlock->hide();
        pnlBack->hide();
        grd->show();
        return;
    }
    const int cols = FTiles.Columns();
    const int rows = FTiles.Rows();
    // The tiles and their lines fill the grid's place as far as whole pixels go.
    grdBlocks->SetShape(cols, rows, grdBlocks->width() / cols - grdBlocks->GridLineWidth(),
                        grdBlocks->height() / rows - grdBlocks->GridLineWidth());
    grdBlocks->SetCurrent(0, 0);
    ShowOverview();
}

void TfrmCheckIPs::ShowOverview() {
    if (!Wide())
        return;
    // Read before anything is hidden, because Qt takes the focus away from a widget that is
    // hidden.
    const bool hadFocus = grd->hasFocus() || pnlBack->hasFocus();
    FOpenTile.reset();
    grd->hide();
    grdBlocks->InvalidateGrid();
    grdBlocks->show();
    ShowBlockHeader();
    ShowCounts(false);
    if (hadFocus)
        grdBlocks->setFocus();
}

void TfrmCheckIPs::OpenBlock(std::size_t tile) {
    if (tile >= FTiles.Count())
        return;
    FOpenTile = tile;
    // FillCells finds its hosts through FBlock, so this comes before it.
    FBlock = FTiles.Tile(tile).Block;
    // If the history has not answered yet, or has no entry for this tile, the notes stay empty
    // instead of showing those of the block opened before.
    FNotes.reset();
    if (FSession && FSession->Recall() && tile < FSession->Recall()->Blocks.size())
        FNotes = FSession->Recall()->Blocks[tile].Notes;
    FillCells();
    grdBlocks->hide();
    grd->show();
    grd->setFocus();
    ShowBlockHeader();
    ShowCounts(false);
}

void TfrmCheckIPs::ShowBlockHeader() {
    // Needs a session: FSession must be set before a wide search's overview or block is shown.
    const QString network = QString::fromStdString(FSession->Target().Text());
    lblBlock->setText(FOpenTile ? QString::fromStdString(FBlock.Text()) : network);
    lblBlock->show();
    pnlBack->SetCaption(tr("◀ %1 전체").arg(network));
    pnlBack->setVisible(FOpenTile.has_value());
}

void TfrmCheckIPs::FillCells() {
    FCells.Clear();
    // Replays the results gathered so far, since those that came while another view was shown
    // never reached these cells. Hosts without a known outcome stay empty.
    for (int hostNo = 1; hostNo <= HostCount; ++hostNo)
        if (const THostOutcome* host = HostOf(hostNo); host && host->Known()) {
            FCells.SetProbeResult(hostNo, host->InUse() ? 1 : 2);
            if (host->Name)
                FCells.AppendName(hostNo, *host->Name);
        }
    grd->InvalidateGrid();
}

void TfrmCheckIPs::TakeTileResult(std::size_t index) {
    const THostOutcome& host = FSession->Hosts()[index];
    const TCellState state = !host.Known()  ? TCellState::Empty
                             : host.InUse() ? TCellState::InUse
                                            : TCellState::Free;
    // The index counts the run's addresses, so it is turned into an address to find the tile. Only
    // that tile is repainted.
    if (const auto tile = FTiles.Set(FSession->Target().HostAt(index), state))
        grdBlocks->InvalidateCell(FTiles.ColOf(*tile), FTiles.RowOf(*tile));
}

std::optional<int> TfrmCheckIPs::HostNoOf(std::size_t index) const {
    // While the overview is shown FBlock may still name the block opened last, so no host number
    // is given.
    if (!FSession || (Wide() && !FOpenTile))
        return std::nullopt;
    const std::uint32_t address = FSession->Target().HostAt(index);
    const std::uint32_t hostNo = address - FBlock.Base;
    // The subtraction is unsigned: an address one below the base wraps to 4294967295. Base + 37
    // gives host 37, while base + 293 lies in the next block and fails the mask test.
    if ((address & 0xFFFFFF00u) != FBlock.Base || hostNo < 1 || hostNo > std::uint32_t(HostCount))
        return std::nullopt;
    return int(hostNo);
}

// The reverse of HostNoOf, but it also answers while the overview is shown, for the block in
// FBlock. The pointer leads into the session's own results and must not be kept beyond them.
const THostOutcome* TfrmCheckIPs::HostOf(int hostNo) const {
    if (!FSession || hostNo < 1 || hostNo > HostCount)
        return nullptr;
    const auto index = FSession->Target().IndexOf(FBlock.Base + std::uint32_t(hostNo));
    return index && *index < FSession->Hosts().size() ? &FSession->Hosts()[*index] : nullptr;
}

// A click on a tile, or Enter on the current one, opens it.
bool TfrmCheckIPs::OverviewEvent(QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        int col = 0, row = 0;
        if (mouse->button() == Qt::LeftButton &&
            grdBlocks->MouseToCell(mouse->position().toPoint().x(), mouse->position().toPoint().y(),
                                   col, row))
            if (const auto tile = FTiles.TileAt(col, row)) {
                OpenBlock(*tile);
                return true;
            }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            if (const auto tile = FTiles.TileAt(grdBlocks->Col(), grdBlocks->Row())) {
                OpenBlock(*tile);
                return true;
            }
    }
    return false;
}
