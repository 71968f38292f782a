#include "scan/NameText.h"

#include <cstdio>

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
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
    } else {
        return {};
    }
    if (i + length > bytes.size())
        return {};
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

void AppendEscaped(std::string& out, unsigned char byte) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
    out += hex;
}

} // namespace

bool IsUnsafeInName(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069) ||
           code == 0xFEFF;
}

std::string EscapeName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const TSequence sequence = Utf8SequenceAt(bytes, i);
        if (bytes[i] == '\\') {
            out += "\\\\";
            ++i;
        } else if (sequence.Length == 0) {
            AppendEscaped(out, static_cast<unsigned char>(bytes[i++]));
        } else if (IsUnsafeInName(sequence.Code)) {
            for (std::size_t k = 0; k < sequence.Length; ++k)
                AppendEscaped(out, static_cast<unsigned char>(bytes[i++]));
        } else {
            out.append(bytes.substr(i, sequence.Length));
            i += sequence.Length;
        }
    }
    return out;
}
