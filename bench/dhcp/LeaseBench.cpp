// dhcp-lease-bench: how long reading a DHCP server's lease file takes, file to knowledge, at the
// size of a large site (10 000 leases by default), for each server's format.
#include "scan/dhcp/DhcpSources.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr TDhcpTime Start = 1799046000; // 2027-01-04T07:00:00Z
// An odd count, so that one reading is the exact middle once the times are sorted.
constexpr int Rounds = 21;
// What a reading of 10 000 leases may take.
constexpr double BoundMs = 30;

// Each third octet holds 250 hosts, numbered 1 to 250, so no address ends in 0 or 255: lease 9999
// is 10.77.39.250. main works out the last lease's address by the same rule, so the two must
// change together.
std::string Address(int i) {
    return "10.77." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
}

std::string Mac(int i) {
    // Six pairs of hex digits and five colons make 17 characters, and the terminating null the
    // eighteenth.
    char text[18];
    // The low three bytes of the index fill the last three pairs, so MACs differ between leases:
    // 9999 is 0x270F and gives 02:6c:76:00:27:0f.
    std::snprintf(text, sizeof text, "02:6c:76:%02x:%02x:%02x", i >> 16 & 0xFF, i >> 8 & 0xFF,
                  i & 0xFF);
    return text;
}

// Each format as its server writes it: dnsmasq one line a lease; dhcpd a declaration a lease,
// and one in ten declared twice (a renewal appended); Kea a row a lease, one in ten twice.
std::string Dnsmasq(int leases) {
    std::string text;
    for (int i = 0; i < leases; ++i)
        text += std::to_string(Start + 600 + i) + " " + Mac(i) + " " + Address(i) + " host-" +
                std::to_string(i) + " 01:" + Mac(i) + "\n";
    return text;
}

// The uid's backslashes are doubled so that the file itself holds octal escapes such as \001, not
// the raw bytes.
std::string IscDeclaration(int i, TDhcpTime ends) {
    return "lease " + Address(i) + " {\n  starts 1 2027/01/04 07:00:00;\n  ends epoch " +
           std::to_string(ends) +
           ";\n  cltt 1 2027/01/04 07:00:00;\n  binding state active;\n  next binding state "
           "free;\n  rewind binding state free;\n  hardware ethernet " +
           Mac(i) + ";\n  uid \"\\001\\002lv\\000\\000\\005\";\n  client-hostname \"host-" +
           std::to_string(i) + "\";\n}\n";
}

std::string Isc(int leases) {
    std::string text = "# The format of this file is documented in the dhcpd.leases(5) manual "
                       "page.\nauthoring-byte-order little-endian;\n\n";
    for (int i = 0; i < leases; ++i)
        text += IscDeclaration(i, Start + 300);
    // The second declarations come after all the first ones and end 600 seconds later, so 10 000
    // leases make 11 000 declarations. Both ends lie after Start, the time main asks about.
    for (int i = 0; i < leases; i += 10)
        text += IscDeclaration(i, Start + 900);
    return text;
}

// The values follow the order of the header line Kea writes; the trailing comma leaves the last
// column, user_context, empty.
std::string KeaRow(int i, TDhcpTime expire) {
    return Address(i) + "," + Mac(i) + ",01:" + Mac(i) + ",600," + std::to_string(expire) +
           ",1,0,0,host-" + std::to_string(i) + ",0,\n";
}

std::string Kea(int leases) {
    std::string text = "address,hwaddr,client_id,valid_lifetime,expire,subnet_id,fqdn_fwd,"
                       "fqdn_rev,hostname,state,user_context\n";
    for (int i = 0; i < leases; ++i)
        text += KeaRow(i, Start + 300);
    for (int i = 0; i < leases; i += 10)
        text += KeaRow(i, Start + 900);
    return text;
}

struct TFormat {
    // Serves as both the file's name in the scratch folder and the label in the output.
    const char* Name;
    std::string (*Write)(int leases);
};

} // namespace

int main(int argc, char** argv) {
    const int leases = argc > 1 ? std::atoi(argv[1]) : 10000;
    // Above 62 500 leases the third octet would pass 249. Text that is not a number becomes 0 in
    // atoi and is turned away here too.
    if (leases < 1 || leases > 62500) {
        std::fprintf(stderr, "usage: dhcp-lease-bench [LEASES] (1 to 62500, default 10000)\n");
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps runs at the same time out of each other's folder.
    const std::string folder =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/dhcp-lease-bench-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    bool within = true;
    std::printf("%d leases, the median of %d readings (file to knowledge):\n", leases, Rounds);
    for (const TFormat format :
         {TFormat{"dnsmasq", Dnsmasq}, TFormat{"isc-dhcpd", Isc}, TFormat{"kea-csv", Kea}}) {
        const std::string path = folder + "/" + format.Name;
        const std::string text = format.Write(leases);
        // The temporary stream is closed at the end of this statement, so the whole file is
        // written before the first reading starts.
        std::ofstream(path, std::ios::binary) << text;
        std::vector<double> ms;
        for (int round = 0; round < Rounds; ++round) {
            const auto started = std::chrono::steady_clock::now();
            const TDhcpReading reading = ReadDhcpSources({{path}, {}, {}}, {});
            // The time is taken before the checks below, so looking up the last lease does not
            // count.
            ms.push_back(std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - started)
                             .count());
            // The last lease must be known, or the reading measured nothing.
            const auto last = reading.Knowledge.StateOf(
                0x0A4D0000u | (leases - 1) / 250 << 8 | ((leases - 1) % 250 + 1), Start);
            if (!reading.Warnings.empty() || last.State != TDhcpState::Leased) {
                std::fprintf(stderr, "dhcp-lease-bench: %s: %s\n", format.Name,
                             reading.Warnings.empty() ? "the last lease is not known"
                                                      : reading.Warnings.front().c_str());
                return 1;
            }
        }
        // Sorting serves both figures printed: the median in the middle and the slowest at the
        // end.
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        // The bound grows in step with the lease count: 30 ms for 10 000 leases, 3 ms for 1000.
        const double bound = BoundMs * leases / 10000;
        // One format over its bound fails the run, but the remaining formats are still measured
        // and printed.
        within = within && median <= bound;
        std::printf("%-10s %8.1f KiB  %6.2f ms  (slowest %.2f ms; bound %.0f ms)\n", format.Name,
                    text.size() / 1024.0, median, ms.back(), bound);
    }
    std::filesystem::remove_all(folder);
    return within ? 0 : 1;
}
