/*
 * Finds the vendor of a MAC address by looking up its leading bits in tables built from registry
 * files. The first VendorOf call that needs the tables fills them under std::call_once; after that
 * they are only read, so concurrent lookups need no lock.
 */
#include "scan/MacVendor.h"

#include <fstream>

namespace {

// Assignment lengths in hex digits, longest first: MA-S and IAB (36 bits), MA-M (28), MA-L (24).
constexpr int PrefixDigits[3] = {9, 7, 6};

const char* const SystemFiles[] = {
    "/usr/share/ieee-data/oui36.csv",
    "/usr/share/ieee-data/iab.csv",
    "/usr/share/ieee-data/mam.csv",
    "/usr/share/ieee-data/oui.csv",
};

// The first octet ends up in the highest bits, so a right shift leaves the leading digits of the
// address.
std::uint64_t MacBits(const TMacAddress& mac) {
    std::uint64_t bits = 0;
    for (const std::uint8_t byte : mac)
        bits = bits << 8 | byte;
    return bits;
}

// Fails on the first character that is not a hex digit. LoadFile passes at most 9 digits, 36 bits,
// so the value cannot overflow.
std::optional<std::uint64_t> ParseHex(std::string_view text) {
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return value;
}

} // namespace

std::vector<std::string> SplitCsvRecord(std::string_view line) {
    // Starting with one field makes an empty line a record of one empty field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"')
                fields.back() += c;
            else if (i + 1 < line.size() && line[i + 1] == '"')
                fields.back() += line[++i];
            else
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

const TMacVendors& TMacVendors::System() {
    // Creating the object reads no file; that waits for the first lookup.
    static const TMacVendors vendors(
        std::vector<std::string>(std::begin(SystemFiles), std::end(SystemFiles)));
    return vendors;
}

std::optional<std::string> TMacVendors::VendorOf(const TMacAddress& mac) const {
    // Bit 1 of the first octet: the address was set by its owner, not taken from a registry.
    if (mac[0] & 0x02)
        return LocallyAdministeredVendor;
    std::call_once(FLoaded, [this] { Load(); });
    const std::uint64_t bits = MacBits(mac);
    // A longer assignment is more specific than a shorter one that covers it, so it must be tried
    // first.
    for (int i = 0; i < 3; ++i) {
        // For 6 digits the shift is 48 - 24 = 24, leaving the top 24 bits; for 9 digits it is 12.
        const auto found = FByPrefix[i].find(bits >> (48 - 4 * PrefixDigits[i]));
        if (found != FByPrefix[i].end())
            return found->second;
    }
    return std::nullopt;
}

void TMacVendors::Load() const {
    for (const std::string& path : FFiles)
        LoadFile(path);
}

void TMacVendors::LoadFile(const std::string& path) const {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = SplitCsvRecord(line);
        // Skips records without a vendor name. The heading line falls out below, as "Assignment"
        // has 10 characters and matches no length.
        if (fields.size() < 3 || fields[2].empty())
            continue;
        const std::string& assignment = fields[1];
        for (int i = 0; i < 3; ++i) {
            if (assignment.size() != static_cast<std::size_t>(PrefixDigits[i]))
                continue;
            // emplace keeps the entry already there, so for a repeated prefix the file listed
            // earlier wins.
            if (const auto prefix = ParseHex(assignment))
                FByPrefix[i].emplace(*prefix, fields[2]);
        }
    }
}
