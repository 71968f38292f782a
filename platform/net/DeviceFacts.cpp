/*
 * Folds what several answers said of one device into a single record, and tells whether a record
 * says anything.
 */
#include "platform/net/DeviceFacts.h"

#include <algorithm>

bool TDeviceFacts::Empty() const {
    // Compared with a default record, so a field added later counts too.
    return *this == TDeviceFacts{};
}

void TDeviceFacts::Merge(const TDeviceFacts& other) {
    // Joined in order without repeats: {a, b} taking in {b, c} gives {a, b, c}.
    for (const std::string& service : other.MdnsServices)
        if (std::find(MdnsServices.begin(), MdnsServices.end(), service) == MdnsServices.end())
            MdnsServices.push_back(service);
    for (auto [mine, theirs] : {std::pair{&MdnsModel, &other.MdnsModel},
                                {&UpnpDeviceType, &other.UpnpDeviceType},
                                {&UpnpManufacturer, &other.UpnpManufacturer},
                                {&UpnpModelName, &other.UpnpModelName}})
        if (mine->empty())
            *mine = *theirs;
    NetbiosWorkstation = NetbiosWorkstation || other.NetbiosWorkstation;
    NetbiosServer = NetbiosServer || other.NetbiosServer;
}
