#pragma once

#include "platform/base/MacAddress.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// What a locally administered address is called: nobody registered it, so it names no vendor.
inline constexpr const char* LocallyAdministeredVendor = "locally administered (random)";

// The vendor of a MAC address from the IEEE registry files (MA-L, MA-M, MA-S and the older
// IAB, as CSV: Registry,Assignment,Organization Name,...). The files are read once, on the
// first lookup; a file that is missing or unreadable simply contributes no vendors.
class TMacVendors {
public:
    explicit TMacVendors(std::vector<std::string> files) : FFiles(std::move(files)) {}

    // The registry files of this system.
    static const TMacVendors& System();

    // Safe to call from any thread.
    std::optional<std::string> VendorOf(const TMacAddress& mac) const;

private:
    void Load() const;
    void LoadFile(const std::string& path) const;

    std::vector<std::string> FFiles;
    mutable std::once_flag FLoaded;
    // Keyed by the assignment's bits, one table per assignment length.
    mutable std::unordered_map<std::uint64_t, std::string> FByPrefix[3];
};

// The fields of one CSV record (RFC 4180: quoted fields may hold commas and doubled quotes).
std::vector<std::string> SplitCsvRecord(std::string_view line);
