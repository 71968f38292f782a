/*
 * Counts the console cells of UTF-16 text. TextCells walks the string by code points and adds up
 * CharCells, which takes the byte count from a CP949 converter and falls back on the table of wide
 * ranges. Results for basic-plane characters are kept in an array of atomics that threads read
 * without a lock, while the one shared converter is used under a mutex.
 */
#include "platform/draw/TextCells.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>

namespace {

// Both ends belong to the range.
struct TRange {
    char32_t First;
    char32_t Last;
};

// East Asian Width W and F, sorted; the emoji ranges are kept coarse.
constexpr TRange DoubleWidthRanges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// The bytes a code point takes in CP949, 0 when the code page has no such character. The code
// page has nothing beyond the basic plane.
int Cp949Bytes(char32_t ch) {
    static std::mutex lock;
    // Opened once, on the first call, even when several threads arrive together. If the code page
    // is not available, each character counts as absent from it and CharCells goes by the East
    // Asian width instead.
    static const iconv_t converter = iconv_open("CP949", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1) || ch > 0xFFFF)
        return 0;
    // Three bytes are enough for UTF-8 here, since nothing above 0xFFFF gets this far. U+AC00, for
    // example, becomes EA B0 80.
    char in[3];
    std::size_t inLength;
    if (ch < 0x80) {
        in[0] = static_cast<char>(ch);
        inLength = 1;
    } else if (ch < 0x800) {
        in[0] = static_cast<char>(0xC0 | ch >> 6);
        in[1] = static_cast<char>(0x80 | (ch & 0x3F));
        inLength = 2;
    } else {
        in[0] = static_cast<char>(0xE0 | ch >> 12);
        in[1] = static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        in[2] = static_cast<char>(0x80 | (ch & 0x3F));
        inLength = 3;
    }
    char out[8];
    char* inPos = in;
    char* outPos = out;
    std::size_t outLeft = sizeof out;
    // A conversion descriptor carries state between calls, so two threads must not use it at once.
    std::lock_guard guard(lock);
    // Puts the converter back in its initial state, so that an earlier failed conversion cannot
    // affect this one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPos, &inLength, &outPos, &outLeft) == static_cast<std::size_t>(-1))
        return 0;
    // iconv lowers outLeft by what it wrote: a Hangul syllable leaves 6 of 8, hence 2 bytes.
    return static_cast<int>(sizeof out - outLeft);
}

// Cells of each basic-plane character once worked out; 0 until then. Several threads may work
// one out at once and store the same value.
std::atomic<std::int8_t> KnownCells[0x10000];

} // namespace

int CharCells(char32_t ch) {
    // ASCII is answered without touching the table or the converter's lock.
    if (ch < 0x80)
        return 1;
    if (ch <= 0xFFFF)
        if (const int known = KnownCells[ch].load(std::memory_order_relaxed))
            return known;
    const int bytes = Cp949Bytes(ch);
    // The result is at least 1 on each path, which lets 0 in KnownCells mean "not worked out yet".
    const int cells = bytes > 0 ? bytes : IsDoubleWidth(ch) ? 2 : 1;
    if (ch <= 0xFFFF)
        KnownCells[ch].store(static_cast<std::int8_t>(cells), std::memory_order_relaxed);
    return cells;
}

bool IsDoubleWidth(char32_t ch) {
    // Finds the first range that starts after ch; only the one before it can contain ch, which
    // relies on the table being sorted. For 0x2330 that is 0x2329 to 0x232A, which ends too early,
    // so the answer is false. Below 0x1100 there is no earlier range.
    const auto* it = std::upper_bound(std::begin(DoubleWidthRanges), std::end(DoubleWidthRanges),
                                      ch, [](char32_t c, const TRange& r) { return c < r.First; });
    return it != std::begin(DoubleWidthRanges) && ch <= std::prev(it)->Last;
}

TCodePoint CodePointAt(QStringView text, qsizetype i) {
    const QChar unit = text[i];
    // The index must lie inside the text. A surrogate without its partner is returned as a code
    // point of one unit, so a caller's walk still moves on.
    if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text[i + 1]), 2};
    return {unit.unicode(), 1};
}

int TextCells(QStringView text) {
    int cells = 0;
    for (qsizetype i = 0; i < text.size();) {
        const TCodePoint cp = CodePointAt(text, i);
        cells += CharCells(cp.Value);
        // Stepping by units counts a surrogate pair once: U+1F600 takes two units and adds two
        // cells.
        i += cp.Units;
    }
    return cells;
}
