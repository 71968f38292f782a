/*
 * Keeps a bitmap face as rows of text art and turns its glyphs into boxes of device pixels. On
 * first use the art is parsed into a table of bit masks by character code, which then stays
 * unchanged. Width sums and the test for missing characters go through the same lookup, so they
 * agree on what has a glyph. Drawing takes one glyph at a time and places its runs of ink by
 * rounding window positions to device positions.
 */
#include "platform/draw/PixelFace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The width is not stored: ParseGlyph takes the length of the first row, so a row of another
// length would shift the columns of the rows after it.
struct TGlyphArt {
    char Char;
    // Rows from the cap line down, separated by '|': '#' ink, '.' blank. Rows left out are
    // blank; every row given has the glyph's width.
    const char* Rows;
};

// Caps and ascenders 8 rows high, the x-height 6, descenders 2; digits 4 columns wide, so
// that each leaves one blank column before the next character.
constexpr TGlyphArt GlyphArt[] = {
    {' ', "..|..|..|..|..|..|..|.."},
    {'!', "#|#|#|#|#|#|.|#"},
    {'"', "#.#|#.#|#.#"},
    {'#', ".#.#.|.#.#.|#####|.#.#.|.#.#.|#####|.#.#.|.#.#."},
    {'$', "..#..|.####|#.#..|.###.|..#.#|..#.#|####.|..#.."},
    {'%', "##..#|##..#|...#.|..#..|..#..|.#...|#..##|#..##"},
    {'&', ".##..|#..#.|#..#.|.##..|#.#.#|#..#.|#..#.|.##.#"},
    {'\'', "#|#|#"},
    {'(', ".#|#.|#.|#.|#.|#.|#.|#.|#.|.#"},
    {')', "#.|.#|.#|.#|.#|.#|.#|.#|.#|#."},
    {'*', "..#..|#.#.#|.###.|#.#.#|..#.."},
    {'+', ".....|.....|..#..|..#..|#####|..#..|..#.."},
    {',', ".|.|.|.|.|.|.|#|#"},
    {'-', "...|...|...|...|###"},
    {'.', ".|.|.|.|.|.|.|#"},
    {'/', "...#|...#|..#.|..#.|.#..|.#..|#...|#..."},
    {'0', ".##.|#..#|#..#|#..#|#..#|#..#|#..#|.##."},
    {'1', "..#.|.##.|..#.|..#.|..#.|..#.|..#.|..#."},
    {'2', ".##.|#..#|...#|..#.|.#..|#...|#...|####"},
    {'3', ".##.|#..#|...#|.##.|...#|...#|#..#|.##."},
    {'4', "..#.|.##.|#.#.|#.#.|####|..#.|..#.|..#."},
    {'5', "####|#...|#...|###.|...#|...#|#..#|.##."},
    {'6', ".##.|#...|#...|###.|#..#|#..#|#..#|.##."},
    {'7', "####|...#|...#|..#.|..#.|.#..|.#..|.#.."},
    {'8', ".##.|#..#|#..#|.##.|#..#|#..#|#..#|.##."},
    {'9', ".##.|#..#|#..#|#..#|.###|...#|...#|.##."},
    {':', ".|.|#|.|.|.|.|#"},
    {';', ".|.|#|.|.|.|.|#|#"},
    {'<', "....|...#|..#.|.#..|#...|.#..|..#.|...#"},
    {'=', "....|....|....|####|....|####"},
    {'>', "....|#...|.#..|..#.|...#|..#.|.#..|#..."},
    {'?', ".##.|#..#|...#|..#.|.#..|.#..|....|.#.."},
    {'@', ".#####.|#.....#|#.###.#|#.#.#.#|#.#.#.#|#.####.|#......|.#####."},
    {'A', "..#..|.#.#.|.#.#.|#...#|#...#|#####|#...#|#...#"},
    {'B', "####.|#...#|#...#|####.|#...#|#...#|#...#|####."},
    {'C', ".###.|#...#|#....|#....|#....|#....|#...#|.###."},
    {'D', "####.|#...#|#...#|#...#|#...#|#...#|#...#|####."},
    {'E', "####|#...|#...|###.|#...|#...|#...|####"},
    {'F', "####|#...|#...|###.|#...|#...|#...|#..."},
    {'G', ".###.|#...#|#....|#....|#..##|#...#|#...#|.###."},
    {'H', "#...#|#...#|#...#|#####|#...#|#...#|#...#|#...#"},
    {'I', "#|#|#|#|#|#|#|#"},
    {'J', "...#|...#|...#|...#|...#|...#|#..#|.##."},
    {'K', "#...#|#..#.|#.#..|##...|##...|#.#..|#..#.|#...#"},
    {'L', "#...|#...|#...|#...|#...|#...|#...|####"},
    {'M', "#.....#|##...##|#.#.#.#|#..#..#|#.....#|#.....#|#.....#|#.....#"},
    {'N', "#...#|##..#|##..#|#.#.#|#.#.#|#..##|#..##|#...#"},
    {'O', ".###.|#...#|#...#|#...#|#...#|#...#|#...#|.###."},
    {'P', "####.|#...#|#...#|####.|#....|#....|#....|#...."},
    {'Q', ".###.|#...#|#...#|#...#|#...#|#.#.#|#..#.|.##.#"},
    {'R', "####.|#...#|#...#|####.|#.#..|#..#.|#...#|#...#"},
    {'S', ".###.|#...#|#....|.###.|....#|....#|#...#|.###."},
    {'T', "#####|..#..|..#..|..#..|..#..|..#..|..#..|..#.."},
    {'U', "#...#|#...#|#...#|#...#|#...#|#...#|#...#|.###."},
    {'V', "#...#|#...#|#...#|.#.#.|.#.#.|.#.#.|..#..|..#.."},
    {'W', "#.....#|#.....#|#..#..#|#..#..#|.#.#.#.|.#.#.#.|..#.#..|..#.#.."},
    {'X', "#...#|#...#|.#.#.|..#..|..#..|.#.#.|#...#|#...#"},
    {'Y', "#...#|#...#|.#.#.|.#.#.|..#..|..#..|..#..|..#.."},
    {'Z', "#####|....#|...#.|..#..|.#...|#....|#....|#####"},
    {'[', "##|#.|#.|#.|#.|#.|#.|#.|#.|##"},
    {'\\', "#...|#...|.#..|.#..|..#.|..#.|...#|...#"},
    {']', "##|.#|.#|.#|.#|.#|.#|.#|.#|##"},
    {'^', "..#..|.#.#.|#...#"},
    {'_', ".....|.....|.....|.....|.....|.....|.....|.....|#####"},
    {'`', "#.|.#"},
    {'a', "....|....|.##.|...#|.###|#..#|#..#|.###"},
    {'b', "#...|#...|###.|#..#|#..#|#..#|#..#|###."},
    {'c', "....|....|.##.|#..#|#...|#...|#..#|.##."},
    {'d', "...#|...#|.###|#..#|#..#|#..#|#..#|.###"},
    {'e', "....|....|.##.|#..#|####|#...|#..#|.##."},
    {'f', ".##|.#.|###|.#.|.#.|.#.|.#.|.#."},
    {'g', "....|....|.###|#..#|#..#|#..#|#..#|.###|...#|.##."},
    {'h', "#...|#...|###.|#..#|#..#|#..#|#..#|#..#"},
    {'i', "#|.|#|#|#|#|#|#"},
    {'j', ".#|..|.#|.#|.#|.#|.#|.#|.#|#."},
    {'k', "#...|#...|#..#|#.#.|##..|##..|#.#.|#..#"},
    {'l', "#|#|#|#|#|#|#|#"},
    {'m', ".....|.....|####.|#.#.#|#.#.#|#.#.#|#.#.#|#.#.#"},
    {'n', "....|....|###.|#..#|#..#|#..#|#..#|#..#"},
    {'o', "....|....|.##.|#..#|#..#|#..#|#..#|.##."},
    {'p', "....|....|###.|#..#|#..#|#..#|#..#|###.|#...|#..."},
    {'q', "....|....|.###|#..#|#..#|#..#|#..#|.###|...#|...#"},
    {'r', "...|...|#.#|##.|#..|#..|#..|#.."},
    {'s', "....|....|.###|#...|.##.|...#|...#|###."},
    {'t', "...|.#.|###|.#.|.#.|.#.|.#.|..#"},
    {'u', "....|....|#..#|#..#|#..#|#..#|#..#|.###"},
    {'v', ".....|.....|#...#|#...#|.#.#.|.#.#.|..#..|..#.."},
    {'w', ".....|.....|#...#|#...#|#...#|#.#.#|#.#.#|.#.#."},
    {'x', "....|....|#..#|#..#|.##.|.##.|#..#|#..#"},
    {'y', "....|....|#..#|#..#|#..#|#..#|#..#|.###|...#|.##."},
    {'z', "....|....|####|...#|..#.|.#..|#...|####"},
    {'{', "..#|.#.|.#.|.#.|#..|.#.|.#.|.#.|.#.|..#"},
    {'|', "#|#|#|#|#|#|#|#|#|#"},
    {'}', "#..|.#.|.#.|.#.|..#|.#.|.#.|.#.|.#.|#.."},
    {'~', ".....|.....|.....|.##.#|#.##."},
};

// Blank pixels and left-out rows need no work, since the masks start at zero. A mask has eight
// bits, so a glyph can be at most 8 columns wide; the widest, such as 'M', take 7.
TPixelGlyph ParseGlyph(const char* art) {
    TPixelGlyph glyph;
    glyph.Width = int(std::strcspn(art, "|"));
    int row = 0;
    for (const char* p = art; *p != '\0' && row < int(std::size(glyph.Rows)); ++p) {
        if (*p == '|') {
            ++row;
            continue;
        }
        // Each earlier row takes Width + 1 characters with its separator. In the art of '4' the
        // '#' at offset 6 is in row 1, so its column is 6 - 1 * 5 = 1 and its bit 0x80 >> 1 =
        // 0x40.
        const int column = int(p - art) - row * (glyph.Width + 1);
        if (*p == '#')
            glyph.Rows[row] |= std::uint8_t(0x80u >> column);
    }
    return glyph;
}

// Indexed by character code minus the blank; a Width of 0 marks a character without a glyph.
const std::array<TPixelGlyph, 95>& Glyphs() {
    // Built once, at the first call, even if several threads make it, and kept to the program's
    // end, so FindPixelGlyph can hand out pointers into it.
    static const std::array<TPixelGlyph, 95> glyphs = [] {
        std::array<TPixelGlyph, 95> table{};
        for (const TGlyphArt& art : GlyphArt)
            table[std::size_t(art.Char - ' ')] = ParseGlyph(art.Rows);
        return table;
    }();
    return glyphs;
}

} // namespace

const TPixelGlyph* FindPixelGlyph(char32_t ch) {
    // Must come before the subtraction, which is unsigned and would turn a code below the blank
    // into a huge index.
    if (ch < U' ' || ch > U'~')
        return nullptr;
    const TPixelGlyph& glyph = Glyphs()[std::size_t(ch - U' ')];
    return glyph.Width > 0 ? &glyph : nullptr;
}

// Looks at UTF-16 units: both halves of a surrogate pair lie outside ASCII, so a text with one is
// refused. An empty text passes.
bool PixelFaceHas(QStringView text) {
    for (const QChar c : text)
        if (!FindPixelGlyph(c.unicode()))
            return false;
    return true;
}

int PixelTextWidth(QStringView text) {
    int width = 0;
    for (const QChar c : text)
        if (const TPixelGlyph* glyph = FindPixelGlyph(c.unicode()))
            width += glyph->Width + 1;
    return width;
}

namespace {

// Positions outside the glyph count as blank, so the searches for the ends of a run stop at its
// edges without tests of their own.
bool Ink(const TPixelGlyph& glyph, int column, int row) {
    return column >= 0 && column < glyph.Width && row >= 0 && row < int(std::size(glyph.Rows)) &&
           (glyph.Rows[row] & (0x80u >> column));
}

// The device span of a run of ink pixels first..last along one axis, the window pixel origin
// at device position of origin.
struct TDeviceSpan {
    int Begin = 0;
    int End = 0;
};

TDeviceSpan RunSpan(int origin, int first, int last, double ratio) {
    const auto device = [ratio](int v) { return int(std::lround(v * ratio)); };
    const int stroke = std::max(1, int(std::lround(ratio)));
    const int begin = device(origin + first);
    const int scaled = device(origin + last + 1) - begin;
    const int length = std::max(stroke, scaled);
    // The blank pixel after the run keeps its last device pixel.
    const int limit = device(origin + last + 2) - 1;
    // Ink wins over the blank: at ratio 0.5 a lone pixel at 0 has the limit round(1.0) - 1 = 0,
    // yet still gets one device pixel.
    return {begin, std::max(begin + 1, std::min(begin + length, limit))};
}

} // namespace

// Reports the row run and the column run through each ink pixel without removing repeats: the five
// pixels of the top bar of 'T' give the same bar five times. The callback must bear repeated and
// overlapping boxes, as filling with one opaque colour does; inverting would spoil the glyph.
void ForEachPixelGlyphBox(const TPixelGlyph& glyph, int x, int top, double ratio,
                          const std::function<void(const TDeviceBox&)>& box) {
    const int rows = int(std::size(glyph.Rows));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < glyph.Width; ++column) {
            if (!Ink(glyph, column, row))
                continue;
            int left = column, right = column, upper = row, lower = row;
            while (Ink(glyph, left - 1, row))
                --left;
            while (Ink(glyph, right + 1, row))
                ++right;
            while (Ink(glyph, column, upper - 1))
                --upper;
            while (Ink(glyph, column, lower + 1))
                ++lower;
            // Its row's stroke, and its column's.
            const TDeviceSpan across = RunSpan(x, left, right, ratio);
            const TDeviceSpan thick = RunSpan(top, row, row, ratio);
            box({across.Begin, thick.Begin, across.End, thick.End});
            const TDeviceSpan down = RunSpan(top, upper, lower, ratio);
            const TDeviceSpan wide = RunSpan(x, column, column, ratio);
            box({wide.Begin, down.Begin, wide.End, down.End});
        }
    // Where strokes are two device pixels or more, two pixels that meet only at a corner are
    // joined by the device pixels beside it, so a slope is a line of the screen's own pixels
    // rather than a stair of enlarged ones.
    if (std::lround(ratio) < 2)
        return;
    const auto device = [ratio](int v) { return int(std::lround(v * ratio)); };
    for (int row = 0; row + 1 < rows; ++row)
        for (int column = 0; column + 1 < glyph.Width; ++column) {
            const bool falling = Ink(glyph, column, row) && Ink(glyph, column + 1, row + 1);
            const bool rising = Ink(glyph, column + 1, row) && Ink(glyph, column, row + 1);
            // When falling equals rising, the square is either full or has no diagonal pair, so
            // there is nothing to join.
            if (falling == rising || Ink(glyph, column, row) == Ink(glyph, column + 1, row) ||
                Ink(glyph, column, row) == Ink(glyph, column, row + 1))
                continue;
            // The corner that the four pixels share, which is the first device pixel of the lower
            // right one.
            const int cx = device(x + column + 1), cy = device(top + row + 1);
            // At ratio 2, with x, top, column and row all 0, the corner is (2, 2), and the device
            // pixels (2, 1) and (1, 2) are filled, right of the upper left pixel and below it.
            if (falling) {
                box({cx, cy - 1, cx + 1, cy});
                box({cx - 1, cy, cx, cy + 1});
            } else {
                box({cx - 1, cy - 1, cx, cy});
                box({cx, cy, cx + 1, cy + 1});
            }
        }
}
