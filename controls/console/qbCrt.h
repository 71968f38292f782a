#pragma once

#include "controls/console/CrtRun.h"
#include "platform/draw/Canvas.h"

#include <QRect>
#include <QString>
#include <QWidget>

// A console in the manner of a character terminal: coloured text written at a cursor of
// character cells, wrapped at the right edge without splitting a double-width character, and
// horizontal rules. Everything is drawn once into an off-screen picture; painting only copies
// it. Output below the last row is drawn outside the picture; TqbCrtPanel scrolls instead.
class TqbCrt : public QWidget {
    Q_OBJECT

public:
    explicit TqbCrt(QWidget* parent = nullptr);

    virtual void Clear();
    void Write(const QString& text);
    void WriteLn(const QString& text);
    void WriteColor(TColor color, const QString& text);
    void WriteLnColor(TColor color, const QString& text);
    void DrawRule(TColor color);

    // Changing the colour erases the console and homes the cursor.
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // Later output uses the new font and cell size; what is drawn stays.
    const TFontSpec& Font() const { return FFont; }
    void SetFont(const TFontSpec& font);
    // Later output only; nothing is redrawn.
    TColor ColorBack() const { return FColorBack; }
    void SetColorBack(TColor color) { FColorBack = color; }
    TColor ColorText() const { return FColorText; }
    void SetColorText(TColor color) { FColorText = color; }

    int CursorY() const { return FCursorY; }
    virtual void SetCursorY(int value) { FCursorY = value; }
    int LineHeight() const { return FLineHeight; }

    // Sets the bounds and runs the size change at once, also while the widget is hidden (Qt
    // delivers a hidden widget's resize only when it is shown).
    void SetBounds(int left, int top, int width, int height);

    // Starts the picture again at a screen's device pixel ratio; painting does it when the
    // widget comes to a screen of another ratio. This console keeps nothing but its picture, so
    // it shows its colour alone and later output goes on at the cursor.
    virtual void SetDeviceRatio(qreal ratio);

    // Read-only views of the state, for drawing checks.
    const TBitmap& Buffer() const { return FBuffer; }
    int CursorX() const { return FCursorX; }
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }
    int CharWidth() const { return FCharWidth; }
    int InvalidationCount() const { return FInvalidations; }

protected:
    // Marks one output operation; when the outermost one ends, a changed picture is
    // invalidated once.
    class TOutputScope {
    public:
        explicit TOutputScope(TqbCrt& crt) : FCrt(crt) { ++FCrt.FOutputDepth; }
        ~TOutputScope();
        TOutputScope(const TOutputScope&) = delete;
        TOutputScope& operator=(const TOutputScope&) = delete;

    private:
        TqbCrt& FCrt;
    };

    virtual void PutText(const QString& text);
    // After an output operation that changed the picture, once it is invalidated.
    virtual void OutputShown() {}
    // After a run has been drawn on a cursor row (which may lie outside the picture).
    virtual void RunDrawn(int /*row*/, const TCrtRun& /*run*/) {}

    TBitmap& DrawingBuffer() { return FBuffer; }
    // Before painting: a picture of another ratio than the widget's starts again at its ratio.
    void FollowScreenRatio();
    void StoreCursorY(int value) { FCursorY = value; }
    void MarkChanged() { FChanged = true; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    struct TPiece {
        qsizetype Units = 0; // UTF-16 units drawn
        int Cells = 0;
        bool EndsAtReturn = false; // a carriage return follows and is dropped
    };
    static TPiece TakePiece(QStringView text, int cellsLeft);

    void UpdateMetrics();
    void BoundsChanged();
    void DrawChunk(QStringView piece);
    void DrawRuleLine();
    void DrawRun(const TCrtRun& run);
    int RowTop(int row) const { return row * FLineHeight + CrtTextTop; }
    void Invalidate();

    TColor FColorBack = clBlack;
    TColor FColorText = clSilver;
    TBitmap FBuffer;
    int FCursorX = 0;
    int FCursorY = 0;
    int FCharWidth = 1;
    int FLineHeight = 2;
    int FColumns = 0;
    int FRows = 0;

    TColor FColor = clWindow;
    TFontSpec FFont;
    QRect FHandledBounds;
    int FOutputDepth = 0;
    bool FChanged = false;
    int FInvalidations = 0;
};
