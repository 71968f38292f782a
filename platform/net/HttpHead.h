#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The head of an HTTP response (RFC 9112), as an SSDP answer and a device description both
// begin: the status line and the header fields, up to the empty line.
namespace HttpLimits {
constexpr std::size_t MaxHead = 8 * 1024; // the status line, the fields and the empty line
constexpr std::size_t MaxFields = 64;
} // namespace HttpLimits

struct THttpHead {
    int Status = 0;
    std::vector<std::pair<std::string, std::string>> Fields; // names in lower case, values trimmed
    std::size_t Length = 0;                                  // bytes up to the empty line, included

    // The value of the first field of that name (lower case), nullopt when there is none.
    std::optional<std::string_view> Field(std::string_view name) const;
};

// The head at the start of text: "HTTP/1.0" or "HTTP/1.1", a three-digit status, then fields
// ending in CRLF (a bare LF is taken too) up to an empty line. nullopt when the head is
// malformed, longer than HttpLimits::MaxHead, has more fields than HttpLimits::MaxFields or
// control characters, or has not ended within text.
std::optional<THttpHead> ParseHttpHead(std::string_view text);
