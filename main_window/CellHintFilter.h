#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TStringGrid;

// Shows a tooltip over a grid cell with the text HintOf gives for its column and row (none
// when the text is empty), until the pointer leaves the cell.
class TCellHintFilter : public QObject {
public:
    TCellHintFilter(TStringGrid* grid, std::function<QString(int col, int row)> hintOf);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TStringGrid* FGrid;
    std::function<QString(int, int)> FHintOf;
};
