#pragma once

#include "scan/ResultCells.h"
#include "scan/ScanTarget.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// One /24 of a search as a tile of the overview: how many of the hosts its grid shows (1 to
// 254) are known to be in use and free.
struct TBlockTile {
    TBlock24 Block;
    int InUse = 0;
    int Free = 0;
};

// The overview of a search wider than a /24: a list of /24 blocks in the order they are
// given (one target's in address order; several targets' one after another), each counting the
// results of its hosts as they settle. Laid out as a near-square map, row by row.
class TBlockTiles {
public:
    TBlockTiles() = default;
    explicit TBlockTiles(std::vector<TBlock24> blocks);
    // The blocks of a target, in order.
    static TBlockTiles Of(const TScanTarget& target);

    std::size_t Count() const { return FTiles.size(); }
    const TBlockTile& Tile(std::size_t i) const { return FTiles[i]; }
    // The tile whose grid shows the address (host byte order); none for a .0 or .255.
    std::optional<std::size_t> TileOf(std::uint32_t address) const;
    // The host's state now; the tile it changed, none when no tile shows the address or
    // nothing changed.
    std::optional<std::size_t> Set(std::uint32_t address, TCellState state);

    // The map: as many columns as the square root rounded up (a /22's four tiles two by two,
    // a /16's 256 sixteen by sixteen), as many rows as the tiles fill.
    int Columns() const;
    int Rows() const;
    std::optional<std::size_t> TileAt(int col, int row) const;
    int ColOf(std::size_t tile) const { return int(tile % std::size_t(Columns())); }
    int RowOf(std::size_t tile) const { return int(tile / std::size_t(Columns())); }

private:
    std::vector<TBlockTile> FTiles;
    std::vector<std::array<TCellState, HostCount>> FStates; // by tile, then host number - 1
    std::map<std::uint32_t, std::size_t> FIndex;            // block base to tile
};
