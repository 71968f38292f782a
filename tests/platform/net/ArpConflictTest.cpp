/*
 * Checks when two MAC addresses seen for one IPv4 address count as a conflict. A table runs the
 * pairwise check in both argument orders, and the tests after it take a list of senders: which
 * MACs beyond the first are reported, and whether a virtual router's MAC is among them. The shared
 * constants set VRRP and HSRP addresses beside near misses, which have to pass as ordinary
 * devices.
 */
#include "platform/net/ArpConflict.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr TMacAddress HostA{0x02, 0x6c, 0x76, 0, 0, 0x05};
constexpr TMacAddress HostB{0x3c, 0x22, 0xfb, 0x10, 0x20, 0x30};
constexpr TMacAddress Vrrp{0x00, 0x00, 0x5e, 0x00, 0x01, 0x0a};
constexpr TMacAddress Hsrp{0x00, 0x00, 0x0c, 0x07, 0xac, 0x01};
constexpr TMacAddress VrrpIPv6{0x00, 0x00, 0x5e, 0x00, 0x02, 0x0a}; // not for IPv4
// Differs from Hsrp in the fifth byte alone, 0xad against 0xac, so a match on the first four bytes
// would wrongly take it for a router.
constexpr TMacAddress NearHsrp{0x00, 0x00, 0x0c, 0x07, 0xad, 0x01};

struct TConflictCase {
    const char* Name;
    TMacAddress A, B;
    bool Conflict;
};

class AddressConflict : public testing::TestWithParam<TConflictCase> {};

TEST_P(AddressConflict, TwoSendersForOneAddress) {
    const TConflictCase& c = GetParam();
    EXPECT_EQ(IsAddressConflict(c.A, c.B), c.Conflict);
    EXPECT_EQ(IsAddressConflict(c.B, c.A), c.Conflict);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressConflict,
    testing::Values(TConflictCase{"TwoDevices", HostA, HostB, true},
                    TConflictCase{"RepeatFromOneDevice", HostA, HostA, false},
                    // Hidden before: a device that took the gateway's address beside its
                    // virtual MAC went unseen.
                    TConflictCase{"VrrpBesideAnotherMac", Vrrp, HostA, true},
                    TConflictCase{"HsrpBesideAnotherMac", HostB, Hsrp, true},
                    TConflictCase{"VrrpBesideHsrp", Vrrp, Hsrp, true},
                    TConflictCase{"VrrpForIPv6IsADevice", VrrpIPv6, HostA, true},
                    TConflictCase{"NextToHsrpIsADevice", NearHsrp, HostA, true}),
    RowName);

TEST(ConflictingMacs, NamesEveryMacAfterTheFirst) {
    EXPECT_TRUE(ConflictingMacs(std::vector{HostA}).empty());
    EXPECT_EQ(ConflictingMacs(std::vector{HostA, Vrrp}), std::vector{Vrrp});
    // A virtual MAC in first place is left out like any other. The extra parentheses keep the
    // macro from splitting the braced list at its comma.
    EXPECT_EQ(ConflictingMacs(std::vector{Vrrp, HostA, HostB}), (std::vector{HostA, HostB}));
}

TEST(AnyVirtualRouter, SeesVrrpAndHsrpOnly) {
    EXPECT_TRUE(AnyVirtualRouter(std::vector{HostA, Vrrp}));
    EXPECT_TRUE(AnyVirtualRouter(std::vector{Hsrp, HostB}));
    EXPECT_FALSE(AnyVirtualRouter(std::vector{HostA, HostB, VrrpIPv6, NearHsrp}));
}

} // namespace
