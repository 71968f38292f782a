/*
 * Describes expected console output as a list of operations and compares a window's console with
 * it by pixels. A test builds a TConsoleScript with the helper functions, plays it on a
 * TReferenceConsole, and calls Matches with the real console. Because the comparison is of drawn
 * pixels, size, background and font have to be the same on both sides.
 */
#pragma once

#include "controls/console/qbCrtPanel.h"
#include "tests/TestApp.h"
#include "tests/controls/console/ConsoleReference.h"
#include "tests/platform/draw/PixelAsserts.h"

#include <QString>

#include <vector>

// A console operation as a test expects the window to make it.
struct TConsoleOp {
    enum TKind { Clear, Write, WriteLn, WriteColor, WriteLnColor, Rule };
    TKind Kind;
    // Read by WriteColor, WriteLnColor and Rule; Play ignores it for the other kinds.
    TColor Color = clSilver;
    QString Text;
};
using TConsoleScript = std::vector<TConsoleOp>;

// Does not end the line, so the next operation goes on where this text stops and one line can hold
// several colours.
inline TConsoleOp Colored(TColor color, const char* text) {
    return {TConsoleOp::WriteColor, color, QString::fromUtf8(text)};
}
inline TConsoleOp Line(TColor color, const QString& text) {
    return {TConsoleOp::WriteLnColor, color, text};
}
inline TConsoleOp Line(TColor color, const char* text) {
    return Line(color, QString::fromUtf8(text));
}
// Carries no colour of its own: WriteLn is played without one, and the 0 is never read.
inline TConsoleOp PlainLine(const char* text) {
    return {TConsoleOp::WriteLn, 0, QString::fromUtf8(text)};
}
inline TConsoleOp Rule(TColor color) {
    return {TConsoleOp::Rule, color, {}};
}
inline TConsoleOp ClearConsole() {
    return {TConsoleOp::Clear, 0, {}};
}

// A console of the main window's size and font that plays a script; a window's console
// matches when every pixel is the same.
class TReferenceConsole {
public:
    TReferenceConsole() {
        FCrt.SetBounds(0, 0, 916, 90);
        FCrt.SetColor(clBlack);
        FCrt.SetFont(ConsoleFont());
    }

    // Adds to what was played before, since nothing is cleared unless the script says so. Returns
    // the console so that Matches can follow in the same expression.
    TReferenceConsole& Play(const TConsoleScript& script) {
        for (const TConsoleOp& op : script) {
            switch (op.Kind) {
            case TConsoleOp::Clear:
                FCrt.Clear();
                break;
            case TConsoleOp::Write:
                FCrt.Write(op.Text);
                break;
            case TConsoleOp::WriteLn:
                FCrt.WriteLn(op.Text);
                break;
            case TConsoleOp::WriteColor:
                FCrt.WriteColor(op.Color, op.Text);
                break;
            case TConsoleOp::WriteLnColor:
                FCrt.WriteLnColor(op.Color, op.Text);
                break;
            case TConsoleOp::Rule:
                FCrt.DrawRule(op.Color);
                break;
            }
        }
        return *this;
    }

    ::testing::AssertionResult Matches(const TqbCrt& crt) const {
        // The cursor comes first because it catches differences that leave no pixels, such as one
        // more empty line at the end, and its message is easier to read than a pixel mismatch.
        if (crt.CursorY() != FCrt.CursorY() || crt.CursorX() != FCrt.CursorX())
            return ::testing::AssertionFailure()
                   << "cursor at " << crt.CursorX() << "," << crt.CursorY() << " not "
                   << FCrt.CursorX() << "," << FCrt.CursorY();
        return PixelsAre(crt.Buffer(),
                         [this](int x, int y) { return FCrt.Buffer().Canvas().Pixel(x, y); });
    }

    TqbCrtPanel& Crt() { return FCrt; }

private:
    // Members are built in the order declared, so this must stay above FCrt.
    TApplicationFirst FAppFirst;
    TqbCrtPanel FCrt;
};
