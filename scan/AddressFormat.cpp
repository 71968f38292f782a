/*
 * Turns address text into four byte values, or a code that says why it cannot, by two separate
 * routes. The lenient one cuts the text at dots outside quotes and reads each piece with the
 * general integer parser, so signs, hex and leading blanks pass. The strict one walks the text
 * once and takes decimal digits only. Both fill the values from left to right, so a failure
 * part-way leaves the earlier values set beside a non-zero code.
 */
#include "scan/AddressFormat.h"

#include <cstdint>
#include <vector>

namespace {

// Pieces between dots; a quote opens a stretch up to the next quote of its kind in which dots
// do not split. Empty pieces are not pieces.
std::vector<std::string_view> SplitPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i <= text.size()) {
        if (i == text.size() || text[i] == '.') {
            if (i > start)
                pieces.push_back(text.substr(start, i - start));
            // Steps past the dot, or past the end, which ends the loop. An empty stretch was not
            // pushed, so "1..2" and "1.2." both give two pieces.
            start = ++i;
            continue;
        }
        if (text[i] == '\'' || text[i] == '"') {
            const auto close = text.find(text[i], i + 1);
            // An unclosed quote runs to the end of the text. The quotes stay in the piece, which
            // therefore fails later as a number.
            i = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        ++i;
    }
    return pieces;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size())
        return false;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || digit >= base)
            return false;
        // Cannot overflow: magnitude is at most 2^32 before each step.
        magnitude = magnitude * base + digit;
        if (magnitude > (std::int64_t{1} << 32))
            return false;
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    // Hex is read as a magnitude, not as a bit pattern: "$FFFFFFFF" is 4294967295 and is refused,
    // while "-$80000000" gives INT32_MIN.
    if (signedValue < INT32_MIN || signedValue > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(signedValue);
    return true;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    std::int32_t value;
    return TryStrToInt(text, value) ? value : fallback;
}

TIPFormat ReadIPFormat(std::string_view text) {
    TIPFormat format;
    const auto pieces = SplitPieces(text);
    if (pieces.size() != 4) {
        format.Code = 2;
        return format;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The fallback lies below the range, so unreadable and out-of-range pieces share code 1.
        const std::int32_t value = StrToIntDef(pieces[i], -1);
        if (value < 0 || value > 255) {
            format.Code = 1;
            return format;
        }
        format.Values[i] = static_cast<std::uint8_t>(value);
    }
    format.Code = 0;
    return format;
}

TIPFormat ReadDottedDecimal(std::string_view text) {
    TIPFormat format;
    std::size_t start = 0;
    for (std::size_t i = 0; i < format.Values.size(); ++i) {
        const std::size_t dot = text.find('.', start);
        const bool last = i + 1 == format.Values.size();
        // The first three pieces need a dot after them and the fourth must have none: "1.2.3"
        // fails at its third piece, "1.2.3.4.5" at its fourth. Pieces are judged on the way, so
        // "300.1" gives 1, not 2.
        if (last != (dot == std::string_view::npos)) {
            format.Code = 2;
            return format;
        }
        const std::string_view piece = text.substr(start, last ? text.npos : dot - start);
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string_view::npos) {
            format.Code = 1;
            return format;
        }
        int value = 0;
        for (const char digit : piece) {
            value = value * 10 + (digit - '0');
            // Tested after each digit, so value never passes 2559 however long the piece is.
            if (value > 255) {
                format.Code = 1;
                return format;
            }
        }
        format.Values[i] = static_cast<std::uint8_t>(value);
        start = dot + 1;
    }
    format.Code = 0;
    return format;
}

int CheckIPFormat(std::string_view text) {
    return ReadIPFormat(text).Code;
}

std::string Trim(std::string_view text) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and
    // would be trimmed as blanks.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}
