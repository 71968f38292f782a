/*
 * Reads the start of an HTTP response in one pass, line by line: the first line must give a
 * status, each later one a field, and an empty line ends the head. A line that breaks a rule
 * refuses the whole head, so a caller gets a complete result or nothing. Names are lowered while
 * parsing, which lets Field compare them exactly.
 */
#include "platform/net/HttpHead.h"

#include "platform/net/AsciiText.h"

#include <algorithm>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A field name is a token: no blanks, no separators that would hide where the name ends.
bool IsTokenChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F &&
           std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

bool HasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

std::optional<int> StatusOf(std::string_view line) {
    if (!(line.starts_with("HTTP/1.0 ") || line.starts_with("HTTP/1.1 ")) || line.size() < 12)
        return std::nullopt;
    const std::string_view code = line.substr(9, 3);
    // The line may stop right after the code, without a reason phrase; "HTTP/1.1 2000" is refused,
    // as a fourth digit stands where the space belongs.
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (line.size() > 12 && line[12] != ' '))
        return std::nullopt;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

} // namespace

// The view points into Fields, so it lasts only while this head is kept unchanged.
std::optional<std::string_view> THttpHead::Field(std::string_view name) const {
    for (const auto& [fieldName, value] : Fields)
        if (fieldName == name)
            return value;
    return std::nullopt;
}

std::optional<THttpHead> ParseHttpHead(std::string_view text) {
    text = text.substr(0, HttpLimits::MaxHead);
    THttpHead head;
    std::size_t at = 0;
    bool first = true;
    while (true) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            return std::nullopt; // not ended within the bound
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = end + 1;
        // Runs after the line's own CR is taken off; a CR elsewhere in the line still refuses the
        // head.
        if (HasControl(line))
            return std::nullopt;
        if (first) {
            const auto status = StatusOf(line);
            if (!status)
                return std::nullopt;
            head.Status = *status;
            first = false;
            continue;
        }
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0 ||
            head.Fields.size() == HttpLimits::MaxFields)
            return std::nullopt;
        const std::string_view name = line.substr(0, colon);
        // A blank before the colon or at the start of the line, as in a folded value, fails here.
        if (!std::all_of(name.begin(), name.end(), IsTokenChar))
            return std::nullopt;
        head.Fields.emplace_back(AsciiLower(name), std::string(TrimBlanks(line.substr(colon + 1))));
    }
    // Now just past the empty line's LF: "HTTP/1.1 200 OK", CRLF, CRLF gives 19, where a body
    // begins.
    head.Length = at;
    return head;
}
