/*
 * Checks with a table of addresses that IsDeviceMac accepts only a MAC that can belong to a single
 * device.
 */
#include "platform/base/MacAddress.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

struct TDeviceMacCase {
    const char* Name;
    TMacAddress Mac;
    bool Device;
};

class DeviceMac : public testing::TestWithParam<TDeviceMacCase> {};

TEST_P(DeviceMac, OnlyAnIndividualNonZeroAddressIsADevice) {
    EXPECT_EQ(IsDeviceMac(GetParam().Mac), GetParam().Device);
}

// The lowest bit of the first octet marks a group address: 0x01, 0x33 and 0xff have it set and are
// refused. 0x02 sets only the next bit, for local administration, and is accepted. The two rows
// with a single non-zero octet show that only six zeros count as the zero address.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceMac,
    testing::Values(TDeviceMacCase{"registered", {0x00, 0x22, 0x72, 0x01, 0x02, 0x03}, true},
                    TDeviceMacCase{
                        "locally_administered", {0x02, 0x6c, 0x76, 0x00, 0x00, 0x05}, true},
                    TDeviceMacCase{"zero_but_the_last_octet", {0, 0, 0, 0, 0, 0x01}, true},
                    TDeviceMacCase{"zero_but_the_first_octet", {0x02, 0, 0, 0, 0, 0}, true},
                    TDeviceMacCase{"all_zero", {0, 0, 0, 0, 0, 0}, false},
                    TDeviceMacCase{"broadcast", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, false},
                    TDeviceMacCase{"ipv4_multicast", {0x01, 0x00, 0x5e, 0x00, 0x00, 0xfb}, false},
                    TDeviceMacCase{"ipv6_multicast", {0x33, 0x33, 0x00, 0x00, 0x00, 0x01}, false},
                    TDeviceMacCase{"group_bit_alone", {0x01, 0, 0, 0, 0, 0}, false}),
    RowName);

} // namespace
