/*
 * Turns a copy-data message and its result into little-endian bytes and back. The encoder's field
 * order and the parser's offsets 0, 4, 12 and 20 describe the same header and have to change
 * together. The parser keeps nothing between calls, so it needs all bytes received so far each
 * time.
 */
#include "platform/system/CopyDataFrame.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

template <typename T> void Append(std::vector<std::byte>& out, T value) {
    T little = qToLittleEndian(value);
    std::size_t at = out.size();
    out.resize(at + sizeof little);
    std::memcpy(out.data() + at, &little, sizeof little);
}

// Checks no bounds: the caller makes sure that offset + sizeof(T) bytes are there. Copying bytes
// also works at offsets such as 4 and 12, which are not multiples of a u64's size.
template <typename T> T Take(std::span<const std::byte> bytes, std::size_t offset) {
    T value;
    std::copy_n(bytes.begin() + offset, sizeof value, reinterpret_cast<std::byte*>(&value));
    return qFromLittleEndian(value);
}

} // namespace

std::vector<std::byte> EncodeCopyDataFrame(const TCopyDataFrame& frame) {
    std::vector<std::byte> out;
    out.reserve(CopyDataHeaderSize + frame.Data.size());
    Append<std::uint32_t>(out, frame.Target);
    Append<std::uint64_t>(out, frame.WParam);
    Append<std::uint64_t>(out, frame.DwData);
    Append<std::uint32_t>(out, static_cast<std::uint32_t>(frame.Data.size()));
    std::size_t at = out.size();
    out.resize(at + frame.Data.size());
    std::copy(frame.Data.begin(), frame.Data.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
}

TFrameParse ParseCopyDataFrame(std::span<const std::byte> bytes) {
    if (bytes.size() < CopyDataHeaderSize)
        return {};
    std::uint32_t length = Take<std::uint32_t>(bytes, 20);
    // Tested before the data is waited for, so a garbage length is refused from the header alone.
    if (length > CopyDataMaxBytes)
        return {TFrameStatus::Invalid, {}};
    std::size_t total = CopyDataHeaderSize + length;
    // With a length of 3 the total is 27: 26 bytes are Incomplete, 27 Complete and 28 Invalid.
    if (bytes.size() < total)
        return {};
    if (bytes.size() > total)
        return {TFrameStatus::Invalid, {}};
    TCopyDataFrame frame;
    frame.Target = Take<std::uint32_t>(bytes, 0);
    frame.WParam = Take<std::uint64_t>(bytes, 4);
    frame.DwData = Take<std::uint64_t>(bytes, 12);
    frame.Data.assign(bytes.begin() + CopyDataHeaderSize, bytes.end());
    return {TFrameStatus::Complete, std::move(frame)};
}

// Sent as eight bytes whatever the width of LRESULT.
std::vector<std::byte> EncodeCopyDataResult(LRESULT result) {
    std::vector<std::byte> out;
    Append<std::int64_t>(out, result);
    return out;
}

std::optional<LRESULT> ParseCopyDataResult(std::span<const std::byte> bytes) {
    if (bytes.size() != CopyDataResultSize)
        return std::nullopt;
    return static_cast<LRESULT>(Take<std::int64_t>(bytes, 0));
}
