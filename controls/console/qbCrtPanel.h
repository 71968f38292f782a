#pragma once

#include "controls/console/qbCrt.h"

// The console that scrolls like a terminal: when output would go past the last row, the picture
// moves up one row, the bottom row is cleared to the console colour and the cursor stays on the
// last row.
class TqbCrtPanel : public TqbCrt {
    Q_OBJECT

public:
    using TqbCrt::TqbCrt;

    // A value equal to the row count scrolls once; a negative one stores 0; a larger one is
    // kept, and the next write scrolls it back into view.
    void SetCursorY(int value) override;

protected:
    void PutText(const QString& text) override;

private:
    void ScrollUp();
    void EraseAll();
    // A panel too low for one row writes as if it had one.
    int VisibleRows() const { return std::max(Rows(), 1); }
};
