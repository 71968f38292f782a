/*
 * Checks that Overlap tells whether two networks have an address in common, whichever is passed
 * first. Each row gives two targets as text, which are parsed and compared in both orders with the
 * expected answer.
 */
#include "scan/NetworkTarget.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

struct TOverlapCase {
    const char* Name;
    const char* A;
    const char* B;
    bool Overlap;
};

class OverlapTest : public testing::TestWithParam<TOverlapCase> {};

TScanTarget Network(const char* text) {
    return ParseScanTarget(text).Value();
}

} // namespace

// Whichever is given first.
TEST_P(OverlapTest, SharesAnAddress) {
    EXPECT_EQ(Overlap(Network(GetParam().A), Network(GetParam().B)), GetParam().Overlap);
    EXPECT_EQ(Overlap(Network(GetParam().B), Network(GetParam().A)), GetParam().Overlap);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OverlapTest,
    testing::Values(TOverlapCase{"Same", "10.77.0.0/24", "10.77.0.9/24", true},
                    TOverlapCase{"WiderHoldsNarrower", "10.77.0.0/16", "10.77.200.0/24", true},
                    TOverlapCase{"WiderHoldsItsLastQuad", "10.77.0.0/16", "10.77.255.252/30", true},
                    TOverlapCase{"HalvesOfA24", "10.77.0.0/25", "10.77.0.128/25", false},
                    TOverlapCase{"NextBlock", "10.77.0.0/23", "10.77.2.0/24", false},
                    TOverlapCase{"BlockBefore", "10.77.1.0/24", "10.77.2.0/23", false},
                    TOverlapCase{"FarApart", "10.77.0.0/16", "192.168.0.0/16", false}),
    RowName);
