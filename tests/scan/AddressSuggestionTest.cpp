/*
 * Pins the order in which RankSuggestions offers addresses and the sentence SuggestionReason gives
 * for one. The helpers build candidates from host numbers, and the ranked result is turned back
 * into host numbers for comparison. Candidates that answered on the wire or are held by DHCP do
 * not qualify.
 */
#include "scan/AddressSuggestion.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// In host byte order, so adding a host number gives the address: Net + 5 is 192.168.1.5.
constexpr std::uint32_t Net = 0xC0A80100; // 192.168.1.0

TSuggestCandidate Free(int hostNo, std::optional<THistoryTime> lastSeen = std::nullopt) {
    return {.Address = Net + std::uint32_t(hostNo), .FreeOnWire = true, .LastSeen = lastSeen};
}

TSuggestCandidate Held(int hostNo, TDhcpState state) {
    // Free on the wire all the same, so just the DHCP state can rule it out.
    TSuggestCandidate candidate = Free(hostNo);
    candidate.Dhcp = state;
    return candidate;
}

TSuggestCandidate Answered(int hostNo) {
    return {.Address = Net + std::uint32_t(hostNo), .FreeOnWire = false};
}

struct TRankCase {
    const char* Name;
    std::vector<TSuggestCandidate> Candidates;
    std::size_t Count;
    std::vector<int> Expected; // host numbers, best first
};

class RankSuggestionsTest : public testing::TestWithParam<TRankCase> {};

} // namespace

TEST_P(RankSuggestionsTest, NamesTheBestFreeAddressesFirst) {
    std::vector<int> hostNos;
    for (const TSuggestion& suggestion : RankSuggestions(GetParam().Candidates, GetParam().Count))
        hostNos.push_back(int(suggestion.Address - Net));
    EXPECT_EQ(hostNos, GetParam().Expected);
}

// Never seen comes first, then the longest unseen, then the lower address: 7 and 6, both seen at
// 50, come out as 6, 7 behind the unseen 4 and 5. A sighting at time 0 is a real one and ranks
// behind none at all. Count is an upper bound, so too few candidates give a shorter list.
INSTANTIATE_TEST_SUITE_P(
    Cases, RankSuggestionsTest,
    testing::Values(TRankCase{"NothingToRank", {}, 1, {}}, TRankCase{"OneFree", {Free(9)}, 1, {9}},
                    TRankCase{"InUseNeverQualifies", {Answered(3), Answered(4)}, 2, {}},
                    TRankCase{"PoolLeaseAndReservationNeverQualify",
                              {Held(2, TDhcpState::Pool), Held(3, TDhcpState::Leased),
                               Held(4, TDhcpState::Reserved), Free(5)},
                              4,
                              {5}},
                    TRankCase{"NeverSeenBeforeSeenLongAgoBeforeSeenLately",
                              {Free(2, 2000), Free(3, 1000), Free(4)},
                              3,
                              {4, 3, 2}},
                    TRankCase{"SeenAtTheEpochIsStillSeen", {Free(2, 0), Free(3)}, 2, {3, 2}},
                    TRankCase{"EqualsInAddressOrder",
                              {Free(7, 50), Free(5), Free(6, 50), Free(4)},
                              4,
                              {4, 5, 6, 7}},
                    TRankCase{"AtMostCount", {Free(10), Free(11), Free(12)}, 2, {10, 11}},
                    TRankCase{"FewerThanCount", {Free(10), Answered(11)}, 5, {10}},
                    TRankCase{"NoneWanted", {Free(10)}, 0, {}}),
    RowName);

TEST(SuggestionReason, SaysWhyAndWhatWasKnown) {
    // The flag tells whether a DHCP source was read; without one the text must not claim that the
    // address is in no pool.
    EXPECT_EQ(SuggestionReason({Net + 5, std::nullopt}, true),
              "free, never seen in use, in no DHCP pool, lease or reservation");
    EXPECT_EQ(SuggestionReason({Net + 5, 1767225600}, false),
              "free, last seen in use 2026-01-01T00:00:00Z, no DHCP source was read");
}
