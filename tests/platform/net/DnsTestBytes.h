/*
 * Appends fields in network byte order to one growing buffer; the writing methods return the
 * object itself, so a message reads as a chain of calls in wire order. Lengths and counts are
 * written as given and not checked against what follows.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Builds DNS-format messages byte by byte, so that tests can write malformed ones.
class TWireBytes {
public:
    TWireBytes& Append(const TWireBytes& other) {
        FBytes.insert(FBytes.end(), other.FBytes.begin(), other.FBytes.end());
        return *this;
    }
    TWireBytes& U8(int value) {
        FBytes.push_back(std::byte(value));
        return *this;
    }
    // High byte first: 0x8400 becomes 0x84, 0x00. Bits above the lowest 16 are dropped.
    TWireBytes& U16(int value) { return U8(value >> 8).U8(value & 0xff); }
    TWireBytes& U32(std::uint32_t value) { return U16(int(value >> 16)).U16(int(value & 0xffff)); }
    TWireBytes& Text(const std::string& text) {
        for (const char c : text)
            U8(static_cast<unsigned char>(c));
        return *this;
    }
    // Length-prefixed labels and the closing zero.
    TWireBytes& Name(std::initializer_list<std::string> labels) {
        for (const auto& label : labels)
            U8(int(label.size())).Text(label);
        return U8(0);
    }
    // The two top bits mark a compression pointer, so offset 12, just past the header, gives
    // 0xC00C.
    TWireBytes& Pointer(int offset) { return U16(0xC000 | offset); }
    TWireBytes& Header(int id, int flags, int questions, int answers) {
        return U16(id).U16(flags).U16(questions).U16(answers).U16(0).U16(0);
    }
    std::size_t Size() const { return FBytes.size(); }
    std::vector<std::byte> Bytes() const { return FBytes; }

private:
    std::vector<std::byte> FBytes;
};
