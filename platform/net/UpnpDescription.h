#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace UpnpLimits {
constexpr std::size_t MaxFriendlyName = 253; // bytes of UTF-8, as long as a host name's text
} // namespace UpnpLimits

// What the root device of a UPnP device description (UPnP Device Architecture 1.1, 2.3) says
// of itself: the text of root/device/friendlyName, deviceType, manufacturer and modelName,
// blanks at both ends removed. The document is read by expat; one with a document type
// declaration is refused whole, so that no entity can be defined, expanded or fetched.
struct TUpnpDevice {
    // Nullopt when it is empty, longer than MaxFriendlyName, holds a control character or
    // markup, or when malformed XML comes before it.
    std::optional<std::string> FriendlyName;
    // Empty under the same rules; markup in one of them drops that one only.
    std::string DeviceType;
    std::string Manufacturer;
    std::string ModelName;
};

// What was found before the document breaks off (a reply cut at its bound) counts.
TUpnpDevice ParseDeviceDescription(std::string_view description);
inline std::optional<std::string> ParseFriendlyName(std::string_view description) {
    return ParseDeviceDescription(description).FriendlyName;
}
