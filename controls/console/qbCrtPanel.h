#pragma once

#include "controls/console/CrtRows.h"
#include "controls/console/qbCrt.h"

// The console that scrolls like a terminal: when output would go past the last row, the picture
// moves up one row, the bottom row is cleared to the console colour and the cursor stays on the
// last row; nothing of the row scrolled out stays in the top margin. It keeps the rows that
// scrolled out, and those a Clear took away, for scrolling back: the wheel, Page Up, Page Down,
// Home and End (it takes the focus by Tab or a click, and then shows a dotted frame) show older
// rows, and new output shows the newest again. Assistive tools read the rows in view as its
// text, and as its description.
class TqbCrtPanel : public TqbCrt {
    Q_OBJECT

public:
    // How many rows above the bottom one are kept.
    static constexpr int ScrollBackRows = 1000;

    explicit TqbCrtPanel(QWidget* parent = nullptr);

    // The rows shown stay in the scroll-back; the cleared page follows them.
    void Clear() override;
    // A value equal to the row count scrolls once; a negative one stores 0; a larger one is
    // kept, and the next write scrolls it back into view.
    void SetCursorY(int value) override;

    // How many rows the view lies above the newest output; positive rows scroll further back,
    // no further than the oldest row kept.
    int ScrolledBack() const { return FScrolledBack; }
    void ScrollBack(int rows);
    // Shows the page the last Clear began from its first row, when later output moved that row
    // out of view: the rows below it stay a scroll away, and new output shows the newest again.
    void ShowPageStart();
    bool PageStartShown() const { return FTopRow - FScrolledBack == FPageTop; }

    // The text of the rows in view, one line a row; rules are left out.
    QString ShownText() const;
    // The rows in view are drawn again at the new ratio.
    void SetDeviceRatio(qreal ratio) override;

protected:
    void PutText(const QString& text) override;
    void RunDrawn(int row, const TCrtRun& run) override;
    void OutputShown() override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The focus frame's distance from the edges.
    static constexpr int FocusInset = 1;
    // Defined beside the console's accessible interface (CrtPanelAccessible.cpp).
    static void InstallAccessibleFactory();
    void TellTextChanged(const QString& before, const QString& now);

    void ScrollUp();
    void EraseAll();
    // The newest output is shown again, and rows beyond the scroll-back are dropped.
    void NewOutput();
    // A panel too low for one row writes as if it had one.
    int VisibleRows() const { return std::max(Rows(), 1); }

    TCrtRows FRows;
    long long FTopRow = 0;  // the row at the top of the newest output
    long long FPageTop = 0; // the row the last Clear began its page at
    int FScrolledBack = 0;
    int FWheelAngle = 0; // the wheel's turn not scrolled yet, in eighths of a degree
    TBitmap FView;       // the rows scrolled back to
};
