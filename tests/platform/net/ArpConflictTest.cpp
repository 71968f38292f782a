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
                    TConflictCase{"VrrpBesideTheRouter", Vrrp, HostA, false},
                    TConflictCase{"HsrpBesideTheRouter", HostB, Hsrp, false},
                    TConflictCase{"VrrpBesideHsrp", Vrrp, Hsrp, false},
                    TConflictCase{"VrrpForIPv6IsADevice", VrrpIPv6, HostA, true},
                    TConflictCase{"NextToHsrpIsADevice", NearHsrp, HostA, true}),
    RowName);

TEST(ConflictingMacs, NamesTheDevicesAfterTheFirstThatClash) {
    EXPECT_TRUE(ConflictingMacs(std::vector{HostA}).empty());
    EXPECT_TRUE(ConflictingMacs(std::vector{HostA, Vrrp}).empty());
    EXPECT_EQ(ConflictingMacs(std::vector{HostA, Vrrp, HostB}), std::vector{HostB});
    // The virtual address came first: the two devices behind it still clash.
    EXPECT_EQ(ConflictingMacs(std::vector{Vrrp, HostA, HostB}), (std::vector{HostA, HostB}));
}

} // namespace
