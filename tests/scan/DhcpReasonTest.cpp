// The reason --check gives for an address free on the wire that a DHCP source holds.
#include "scan/DhcpReason.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

struct TReasonCase {
    const char* Name;
    // Most rows fill it by position as state, source, MAC, name and expiry; the pool row names its
    // members.
    TDhcpAddressState State;
    const char* Reason;
};

class DhcpReason : public testing::TestWithParam<TReasonCase> {};

TEST_P(DhcpReason, Says) {
    EXPECT_EQ(DhcpReasonText(GetParam().State), GetParam().Reason);
}

// Shared by the rows that know the client. Where nullopt stands instead, the text falls back to
// the name or to an unknown client.
const auto Mac = ParseMac("02:6c:76:00:00:09");

// A name follows the MAC in brackets and is left out when empty. A lease without an end never
// expires, so a missing expiry must not be read as time 0. Reservations and pools name their
// source, leases do not. Pool bounds are in host byte order: 0x0A4D0064 is 10.77.0.100. A default
// state gives empty text.
INSTANTIATE_TEST_SUITE_P(
    States, DhcpReason,
    testing::Values(
        TReasonCase{"Reservation",
                    {TDhcpState::Reserved, "/etc/dnsmasq.conf", Mac, "printer"},
                    "reserved for 02:6c:76:00:00:09 (printer) in /etc/dnsmasq.conf"},
        TReasonCase{"ReservationByNameOnly",
                    {TDhcpState::Reserved, "dhcpd.conf", std::nullopt, "cam"},
                    "reserved for cam in dhcpd.conf"},
        TReasonCase{"Lease",
                    {TDhcpState::Leased, "dnsmasq.leases", Mac, "laptop", 1799046600},
                    "leased to 02:6c:76:00:00:09 (laptop) until 2027-01-04T07:10:00Z"},
        TReasonCase{"LeaseWithoutNameThatNeverEnds",
                    {TDhcpState::Leased, "dnsmasq.leases", Mac, "", std::nullopt},
                    "leased to 02:6c:76:00:00:09, never expiring"},
        TReasonCase{"LeaseOfNoKnownClient",
                    {TDhcpState::Leased, "kea", std::nullopt, "", 1799046600},
                    "leased to an unknown client until 2027-01-04T07:10:00Z"},
        TReasonCase{
            "Pool",
            {.State = TDhcpState::Pool,
             .Source = "/run/kea/kea4-ctrl-socket",
             .Pool = {0x0A4D0064, 0x0A4D0096}},
            "inside the DHCP pool 10.77.0.100\u201310.77.0.150 of /run/kea/kea4-ctrl-socket"},
        TReasonCase{"Nothing", {}, ""}),
    RowName);

} // namespace
