/*
 * Makes a name's raw bytes fit for one line of text. EscapeName walks the bytes, decodes the
 * sequence at each position and asks IsUnsafeInName about its code point; acceptable sequences are
 * copied whole, the rest is written byte by byte as \xNN. Since a real backslash is doubled, an
 * escape can't be mistaken for text that was in the name.
 */
#include "scan/NameText.h"

#include <QChar>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

struct TSequence {
    std::size_t Length = 0; // 0: no valid UTF-8 sequence starts here
    char32_t Code = 0;
};

// The valid UTF-8 sequence starting at bytes[i].
TSequence Utf8SequenceAt(std::string_view bytes, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return {1, lead};
    std::size_t length;
    unsigned min;
    // Leads 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong
    // forms, so they are refused.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The smallest code that needs three bytes: E0 80 AF decodes to 0x2F and is refused below
        // as overlong.
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the text is invalid, and the loop below must not read past
    // it.
    if (i + length > bytes.size())
        return {};
    // The mask keeps the lead's payload bits, 0x1F for two bytes: C3 A9 gives 3, then 3 << 6 |
    // 0x29 = 0xE9.
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return {};
    return {length, code};
}

// Default_Ignorable_Code_Point of Unicode's DerivedCoreProperties.txt, version 14.0 (that of
// Qt 6.4's character tables), adjacent ranges joined. Most are format characters as well.
struct TCodeRange {
    char32_t First;
    char32_t Last;
};
constexpr TCodeRange DefaultIgnorable[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C}, {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

void AppendEscaped(std::string& out, unsigned char byte) {
    // Holds the backslash, the x, two digits and the terminating null.
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
}

} // namespace

bool IsUnsafeInName(char32_t code) {
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return std::any_of(
            std::begin(DefaultIgnorable), std::end(DefaultIgnorable),
            [&](TCodeRange range) { return code >= range.First && code <= range.Last; });
    }
}

std::string EscapeName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const TSequence sequence = Utf8SequenceAt(bytes, i);
        // Tested first because a backslash is valid UTF-8 and would otherwise be copied unchanged.
        if (bytes[i] == '\\') {
            out += "\\\\";
            ++i;
        } else if (sequence.Length == 0) {
            // Only one byte is used up, so decoding resumes at the next: E2 41 becomes \xE2A.
            AppendEscaped(out, static_cast<unsigned char>(bytes[i++]));
        } else if (IsUnsafeInName(sequence.Code)) {
            // U+202E, for example, comes out as \xE2\x80\xAE.
            for (std::size_t k = 0; k < sequence.Length; ++k)
                AppendEscaped(out, static_cast<unsigned char>(bytes[i++]));
        } else {
            out.append(bytes.substr(i, sequence.Length));
            i += sequence.Length;
        }
    }
    return out;
}
