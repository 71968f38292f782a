/*
 * Tests the text form of a probe rate, a count with an optional window in seconds. A table of rows
 * fixes which spellings are read and to what value, and a second test writes rates out and reads
 * them back.
 */
#include "platform/net/ProbeRate.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// An empty Rate means that Text has to be refused.
struct TRateRow {
    const char* Name;
    const char* Text;
    std::optional<TProbeRate> Rate;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name instead of dumping
// its bytes.
void PrintTo(const TRateRow& row, std::ostream* out) {
    *out << row.Name;
}

class ProbeRateParse : public testing::TestWithParam<TRateRow> {};

TEST_P(ProbeRateParse, IsReadStrictly) {
    const TRateRow& row = GetParam();
    // Comparing optionals covers both outcomes: a refusal equals only an empty Rate, and an
    // accepted text has to match in count and window.
    EXPECT_EQ(ParseProbeRate(row.Text), row.Rate);
}

// A count alone gets a window of one second, and the s may be left out, so 30/5 equals 30/5s. Zero
// is allowed as a count but not as a window.
INSTANTIATE_TEST_SUITE_P(Rows, ProbeRateParse,
                         testing::Values(TRateRow{"PerSecond", "12", TProbeRate{12, 1s}},
                                         TRateRow{"Unpaced", "0", TProbeRate{0, 1s}},
                                         TRateRow{"OverFiveSeconds", "30/5s", TProbeRate{30, 5s}},
                                         TRateRow{"WindowWithoutUnit", "30/5", TProbeRate{30, 5s}},
                                         TRateRow{"LongestWindow", "1/3600s", TProbeRate{1, 3600s}},
                                         TRateRow{"Most", "1000000", TProbeRate{1000000, 1s}},
                                         TRateRow{"TooMany", "1000001", std::nullopt},
                                         TRateRow{"Empty", "", std::nullopt},
                                         TRateRow{"Negative", "-1", std::nullopt},
                                         TRateRow{"LeadingZero", "012", std::nullopt},
                                         TRateRow{"NoWindow", "30/", std::nullopt},
                                         TRateRow{"UnitOnly", "30/s", std::nullopt},
                                         TRateRow{"WindowOfNothing", "30/0s", std::nullopt},
                                         TRateRow{"WindowTooLong", "30/3601s", std::nullopt},
                                         TRateRow{"Minutes", "30/5m", std::nullopt},
                                         TRateRow{"Fraction", "30/0.5s", std::nullopt},
                                         TRateRow{"Blank", "30 /5s", std::nullopt}),
                         RowName);

// What is written is read back as it was; a one-second window needs no spelling.
TEST(ProbeRateWritten, ReadsBackAsItWas) {
    for (const TProbeRate rate : {TProbeRate{12, 1s}, TProbeRate{30, 5s}, TProbeRate{0, 1s}})
        EXPECT_EQ(ParseProbeRate(ProbeRateText(rate)), rate) << ProbeRateText(rate);
    // The exact spelling is checked too, since reading back would also succeed with any longer
    // spelling that parses to the same rate.
    EXPECT_EQ(ProbeRateText({12, 1s}), "12");
    EXPECT_EQ(ProbeRateText({30, 5s}), "30/5s");
}

} // namespace
