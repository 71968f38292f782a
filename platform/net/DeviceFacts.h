#pragma once

#include <string>
#include <vector>

// What a device says of itself beside its name, as the name pass hears it: the kinds of
// service it publishes, its model and the roles it claims. Text is as the device sent it,
// cut to a bound and without control characters.
struct TDeviceFacts {
    std::vector<std::string> MdnsServices; // service types, lower case: "_ipp._tcp"
    std::string MdnsModel;                 // model= of its _device-info record
    std::string UpnpDeviceType;            // "urn:schemas-upnp-org:device:MediaServer:1"
    std::string UpnpManufacturer;
    std::string UpnpModelName;
    bool NetbiosWorkstation = false; // holds a unique workstation name (type 0x00)
    bool NetbiosServer = false;      // holds a unique file server name (type 0x20)

    bool Empty() const;
    // Takes in what another source said: lists are joined, a field already set is kept.
    void Merge(const TDeviceFacts& other);
    bool operator==(const TDeviceFacts&) const = default;
};
