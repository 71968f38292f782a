#pragma once

#include "platform/system/Messages.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A WM_COPYDATA sent to a message window of another process travels as one frame on a local
// stream socket, all numbers little-endian:
//   u32 target handle, u64 wParam, u64 dwData, u32 cbData, then cbData bytes.
// The receiver answers with the handler's result as one i64.
struct TCopyDataFrame {
    std::uint32_t Target = 0;
    std::uint64_t WParam = 0;
    std::uint64_t DwData = 0;
    std::vector<std::byte> Data;
};

constexpr std::size_t CopyDataHeaderSize = 24;
constexpr std::size_t CopyDataResultSize = 8;
// Far more than any notice needs; a larger length marks a frame as garbage.
constexpr std::uint32_t CopyDataMaxBytes = 64 * 1024;

std::vector<std::byte> EncodeCopyDataFrame(const TCopyDataFrame& frame);

enum class TFrameStatus { Incomplete, Invalid, Complete };
struct TFrameParse {
    TFrameStatus Status = TFrameStatus::Incomplete;
    TCopyDataFrame Frame; // valid when Complete
};
// Looks at the bytes received so far; bytes after a complete frame make it Invalid, since a
// sender sends exactly one frame per connection.
TFrameParse ParseCopyDataFrame(std::span<const std::byte> bytes);

std::vector<std::byte> EncodeCopyDataResult(LRESULT result);
std::optional<LRESULT> ParseCopyDataResult(std::span<const std::byte> bytes);
