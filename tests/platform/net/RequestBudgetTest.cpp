// The shared budget of a paced run on a clock of its own: times are handed in, so every
// schedule is exact.
#include "platform/net/RequestBudget.h"
#include "platform/net/ArpTimings.h"

#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TTime = TRequestBudget::TTime;

const TTime Start = TTime() + 1000s;

struct TBudgetRow {
    const char* Name;
    TProbeRate Rate;
};

void PrintTo(const TBudgetRow& row, std::ostream* out) {
    *out << row.Name;
}

class RequestBudgetWindow : public testing::TestWithParam<TBudgetRow> {};

// A sender that always comes back at the time the budget names: no window of the rate's
// length holds more than its requests, and each window's last request is followed by the
// next one as soon as the first of the window has left it (the margin on top).
TEST_P(RequestBudgetWindow, HoldsInEveryWindowAndLetsTheNextGoAsSoonAsOneLeaves) {
    const TProbeRate rate = GetParam().Rate;
    TRequestBudget budget(rate);
    std::vector<TTime> taken;
    TTime now = Start;
    for (int attempt = 0; taken.size() < 5u * rate.Requests; ++attempt) {
        ASSERT_LT(attempt, 100 * rate.Requests) << "the budget never lets one go";
        if (budget.TryTake(now)) {
            taken.push_back(now);
            now += 1ms; // the send itself
        } else {
            const TTime next = budget.NextAt(now);
            ASSERT_GT(next, now) << "refused, yet due now";
            now = next;
        }
    }
    for (std::size_t first = 0; first < taken.size(); ++first) {
        const auto end = std::lower_bound(taken.begin(), taken.end(), taken[first] + rate.Window);
        ASSERT_LE(end - (taken.begin() + first), rate.Requests)
            << "too many in the window from request " << first;
    }
    EXPECT_EQ(taken[rate.Requests] - taken[0], rate.Window + ArpTimings::BudgetMargin);
}

INSTANTIATE_TEST_SUITE_P(Rows, RequestBudgetWindow,
                         testing::Values(TBudgetRow{"TwelvePerSecond", {12, 1s}},
                                         TBudgetRow{"ThirtyInFiveSeconds", {30, 5s}},
                                         TBudgetRow{"OneInTenSeconds", {1, 10s}}),
                         RowName);

// A sender whose clock lags another's still counts after it: the window cannot be cheated
// by a time read a moment before the other's.
TEST(RequestBudget, ARequestCountedLateCountsAtTheLatestTime) {
    TRequestBudget budget({2, 1s});
    ASSERT_TRUE(budget.TryTake(Start + 500ms));
    ASSERT_TRUE(budget.TryTake(Start)); // another engine's, its time read earlier
    EXPECT_FALSE(budget.TryTake(Start + 1400ms));
    EXPECT_EQ(budget.NextAt(Start + 1400ms), Start + 1500ms + ArpTimings::BudgetMargin);
}

// Engines on several threads share one budget: together they get exactly its requests.
TEST(RequestBudget, SeveralThreadsTogetherGetNoMoreThanTheWindowHolds) {
    TRequestBudget budget({100, 3600s});
    std::atomic<int> taken{0};
    std::vector<std::thread> senders;
    for (int sender = 0; sender < 4; ++sender)
        senders.emplace_back([&] {
            for (int attempt = 0; attempt < 1000; ++attempt)
                if (budget.TryTake(Start + std::chrono::microseconds(attempt)))
                    taken.fetch_add(1);
        });
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(taken.load(), 100);
}

} // namespace
