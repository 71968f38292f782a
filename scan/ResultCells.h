#pragma once

#include "platform/system/Messages.h"

#include <array>
#include <string>
#include <string_view>

// The texts of a scan's 255 result cells, one per host number 1..255 laid out in a 15 x 17
// grid: empty (not probed), "n" (free), "*n" (in use), "*n,name" (in use, named). Texts are
// bytes: a name is whatever the resolver gave, valid UTF-8 or not.
class TResultCells {
public:
    static constexpr int ColCount = 15;
    static constexpr int RowCount = 17;
    static constexpr int CellCount = ColCount * RowCount;

    void Clear();
    // Back to empty (not probed).
    void ClearHost(int hostNo);
    // Replaces the host's text: "*n" for code 1, "n" for any other code.
    void SetProbeResult(int hostNo, LPARAM code);
    // Appends "," and the name, also to an empty text.
    void AppendName(int hostNo, std::string_view name);
    const std::string& Text(int hostNo) const;

    static int HostAt(int col, int row) { return row * ColCount + col + 1; }
    static int ColOf(int hostNo) { return (hostNo - 1) % ColCount; }
    static int RowOf(int hostNo) { return (hostNo - 1) / ColCount; }

private:
    std::array<std::string, CellCount> FTexts;
};

enum class TCellState { Empty, Free, InUse };

// How a cell text reads: its state by the first character, the number before the first comma,
// the name after it.
struct TCellView {
    TCellState State = TCellState::Empty;
    std::string_view Number;
    std::string_view Name;
    bool HasName = false;
};

TCellView ReadCell(std::string_view text);
