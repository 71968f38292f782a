#pragma once

#include "platform/draw/Canvas.h"

#include <QWidget>

#include <functional>
#include <vector>

struct TGridDrawState {
    bool Selected = false; // the current cell
    bool Focused = false;  // the current cell while the grid has the input focus
};

// A grid of equal cells without fixed rows or columns, scroll bars or editing. It holds no
// texts: the owner paints every cell in OnDrawCell. The current cell moves by mouse and
// keyboard; OnClick follows every click on a cell and every keyboard move. While the grid has
// the focus the current cell carries a dotted focus frame. Assistive tools see a table of the
// cells that OnCellName names.
class TStringGrid : public QWidget {
    Q_OBJECT

public:
    explicit TStringGrid(QWidget* parent = nullptr);

    int ColCount() const { return FColCount; }
    int RowCount() const { return FRowCount; }
    void SetShape(int colCount, int rowCount, int colWidth, int rowHeight);
    int DefaultColWidth() const { return FColWidth; }
    int DefaultRowHeight() const { return FRowHeight; }
    int GridLineWidth() const { return 1; }

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TColor LineColor() const { return FLineColor; }
    const TFontSpec& Font() const { return FFont; }
    void SetFont(const TFontSpec& font);

    int Col() const { return FCol; }
    int Row() const { return FRow; }
    // Moves the current cell without a click event.
    void SetCurrent(int col, int row);

    // The cell's rectangle, its lines excluded; the cell under a point, false when none.
    TRect CellRect(int col, int row) const;
    bool MouseToCell(int x, int y, int& col, int& row) const;

    // A changed cell is drawn again on its own at the next paint; the rest of the picture
    // stays as it was.
    void InvalidateCell(int col, int row);
    void InvalidateGrid();

    // Paints the whole grid as the screen shows it now; painting keeps this picture and
    // draws again only what was invalidated.
    void PaintTo(TBitmap& bitmap);

    std::function<void(TCanvas&, int col, int row, const TRect&, TGridDrawState)> OnDrawCell;
    std::function<void()> OnClick;
    // What assistive tools read for a cell: its name (none: the cell is left out of the
    // table) and a longer description.
    std::function<QString(int col, int row)> OnCellName;
    std::function<QString(int col, int row)> OnCellDescription;
    QString CellName(int col, int row) const {
        return OnCellName ? OnCellName(col, row) : QString();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void MoveByKey(int col, int row);
    // Tells assistive tools that the cell changed, or that it took the focus.
    void TellCell(int col, int row, int event) const;
    // Draws one cell clipped to its rectangle, with its focus frame, onto the picture.
    void DrawCell(TBitmap& picture, int col, int row, bool focused);
    // Makes assistive tools meet every grid through its table interface. Defined beside that
    // interface (StringGridAccessible.cpp), which knows the grid; the grid needs only this.
    static void InstallAccessibleFactory();

    int FColCount = 5;
    int FRowCount = 5;
    int FColWidth = 64;
    int FRowHeight = 24;
    int FCol = 0;
    int FRow = 0;
    TColor FColor = clWindow;
    TColor FLineColor = clSilver;
    TFontSpec FFont;
    TBitmap FBuffer;
    TBitmap FCellPicture;           // one cell at a time, so its drawing cannot leave the cell
    bool FBufferValid = false;      // false: the next paint draws every cell
    std::vector<bool> FCellsToDraw; // by row * ColCount() + col
};
