#include "main_window/BlockTiles.h"

#include <cmath>

TBlockTiles::TBlockTiles(std::vector<TBlock24> blocks) {
    for (const TBlock24& block : blocks) {
        if (FIndex.contains(block.Base))
            continue;
        FIndex[block.Base] = FTiles.size();
        FTiles.push_back({.Block = block});
        FStates.emplace_back();
        FStates.back().fill(TCellState::Empty);
    }
}

TBlockTiles TBlockTiles::Of(const TScanTarget& target) {
    std::vector<TBlock24> blocks;
    for (std::size_t i = 0; i < target.BlockCount(); ++i)
        blocks.push_back(target.Block(i));
    return TBlockTiles(std::move(blocks));
}

std::optional<std::size_t> TBlockTiles::TileOf(std::uint32_t address) const {
    const std::uint32_t hostNo = address & 0xFFu;
    const auto found = FIndex.find(address & 0xFFFFFF00u);
    if (found == FIndex.end() || hostNo < 1 || hostNo > std::uint32_t(HostCount))
        return std::nullopt;
    return found->second;
}

std::optional<std::size_t> TBlockTiles::Set(std::uint32_t address, TCellState state) {
    const auto tile = TileOf(address);
    if (!tile)
        return std::nullopt;
    TCellState& held = FStates[*tile][(address & 0xFFu) - 1];
    if (held == state)
        return std::nullopt;
    const auto count = [this, tile](TCellState s) -> int* {
        if (s == TCellState::InUse)
            return &FTiles[*tile].InUse;
        return s == TCellState::Free ? &FTiles[*tile].Free : nullptr;
    };
    if (int* before = count(held))
        --*before;
    if (int* after = count(state))
        ++*after;
    held = state;
    return tile;
}

int TBlockTiles::Columns() const {
    return std::max(1, int(std::ceil(std::sqrt(double(FTiles.size())))));
}

int TBlockTiles::Rows() const {
    return std::max(1, int((FTiles.size() + std::size_t(Columns()) - 1) / std::size_t(Columns())));
}

std::optional<std::size_t> TBlockTiles::TileAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= Columns())
        return std::nullopt;
    const std::size_t i = std::size_t(row) * std::size_t(Columns()) + std::size_t(col);
    return i < FTiles.size() ? std::optional(i) : std::nullopt;
}
