#pragma once

#include "platform/draw/Canvas.h"
#include "scan/dhcp/DhcpState.h"

#include <string_view>

constexpr TColor CellEmptyColor = RGB(232, 232, 232);
constexpr TColor CellInUseColor = RGB(255, 128, 0);
constexpr TColor CellFreeColor = RGB(175, 255, 162);
// A free address that was in use not long ago: the free colour halfway to white.
constexpr TColor CellRecentFreeColor = RGB(215, 255, 208);
constexpr TColor CellConflictMarkColor = RGB(255, 0, 0);
// The legs of the conflict triangle in the cell's top right corner, in pixels.
constexpr int ConflictMarkSize = 10;
// A cell the find box matches is framed inside its edges.
constexpr TColor CellFoundColor = RGB(0, 0, 192);
constexpr int FoundFrameWidth = 2;
// The legs of the changed-MAC triangle in the cell's bottom right corner, in pixels.
constexpr int ChangedMarkSize = 7;
// A free cell that a DHCP server holds is hatched with lines of this colour, one window pixel
// wide and this far apart along a row: "/" for a pool, "\" for a lease, both for a reservation.
constexpr TColor CellDhcpHatchColor = RGB(40, 110, 30);
constexpr int DhcpHatchSpacing = 6;
// The address suggested for static use: a black bar along the bottom of its free cell, as far
// from its left and right edges as the text is from the left, and as far above the bottom.
constexpr int SuggestedBarHeight = 3;
constexpr int SuggestedBarMargin = 2;
// Where a cell's two lines begin, from its top left corner.
constexpr int CellTextLeft = 2;
constexpr int CellNumberTop = 2;
constexpr int CellNameTop = 15;

// What the history, the probe and listening add to a cell beyond its text.
struct TCellMarks {
    bool RecentlyUsed = false;          // free now, in use within the remembered days
    bool Conflict = false;              // in use, and more than one MAC answered
    bool MacChanged = false;            // in use, by another MAC than before
    bool NameIsMac = false;             // the name is the MAC that listening heard
    bool Found = false;                 // matches what the find box holds
    TDhcpState Dhcp = TDhcpState::None; // what a DHCP server says of the address
    bool Suggested = false;             // the best free address to assign statically
};

// Paints one result cell over its whole rectangle from its text: empty light gray; in use
// orange with the number in black, and the name on a second line; free light green with the
// text in gray. The canvas's font gives the face; its colour is set here. A name wider than
// its line ends in "..." within the cell; a MAC for a name is shown whole, its first three
// octets beside the number and the last three below them. A recently used free cell is paler;
// an in-use cell with a conflict gets a red triangle edged in black over its top right corner,
// one whose MAC changed a black triangle over its bottom right corner: shapes that read
// without their colours. A free cell a DHCP server holds is hatched, by a pattern that tells a
// pool, a lease and a reservation apart in gray too; the suggested free cell gets a black bar
// along its bottom. A found cell, whatever its state, gets a dark blue frame.
void PaintResultCell(TCanvas& canvas, const TRect& rect, std::string_view text,
                     TCellMarks marks = {});
