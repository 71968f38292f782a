#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace UpnpLimits {
constexpr std::size_t MaxFriendlyName = 253; // bytes of UTF-8, as long as a host name's text
} // namespace UpnpLimits

// The friendlyName of the root device of a UPnP device description (UPnP Device Architecture
// 1.1, 2.3): the text of root/device/friendlyName, blanks at both ends removed. The document is
// read by expat; one with a document type declaration is refused whole, so that no entity can
// be defined, expanded or fetched. A name found before the document breaks off (a reply cut at
// its bound) counts; a name that is empty, longer than MaxFriendlyName or holds a control
// character gives nullopt, as do malformed XML before it and a document without one.
std::optional<std::string> ParseFriendlyName(std::string_view description);
