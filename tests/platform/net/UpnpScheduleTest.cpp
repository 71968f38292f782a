/*
 * Drives the two schedulers of UPnP discovery without a network. The fetch queue hands out waiting
 * targets up to a cap, and a place is freed when the caller reports an end. The searches release
 * addresses in batches at times passed in by the test, leaving out those the caller's predicate
 * says have answered, and can add a second round for the silent ones.
 */
#include "platform/net/UpnpSchedule.h"
#include "tests/platform/net/Ip.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Addresses are in network byte order and count from 1, so index i holds host number i + 1. The
// sum carries into the third byte: n = 1000 is 10.77.3.232.
std::vector<std::uint32_t> Addresses(std::uint32_t count) {
    std::vector<std::uint32_t> addresses;
    for (std::uint32_t n = 1; n <= count; ++n)
        addresses.push_back(htonl(0x0A4D0000 + n)); // 10.77.0.0 + n
    return addresses;
}

THttpTarget Target(std::uint32_t n) {
    return THttpTarget{htonl(0x0A4D0000 + n), 49152, "/description.xml"};
}

// The fault: a device that answered while 256 fetches were under way was never fetched.
TEST(UpnpFetchQueue, ADeviceOverTheCapWaitsItsTurn) {
    TUpnpFetchQueue queue(3);
    for (std::uint32_t n = 1; n <= 5; ++n)
        queue.Add(Target(n));
    EXPECT_EQ(queue.Next(), Target(1));
    EXPECT_EQ(queue.Next(), Target(2));
    EXPECT_EQ(queue.Next(), Target(3));
    EXPECT_FALSE(queue.Next()) << "the cap counts fetches under way";
    EXPECT_EQ(queue.UnderWay(), 3u);
    EXPECT_EQ(queue.Waiting(), 2u);
    // One end frees one place, so the fourth target starts and the cap of 3 is reached again.
    queue.Ended();
    EXPECT_EQ(queue.Next(), Target(4));
    EXPECT_FALSE(queue.Next());
    queue.Ended();
    queue.Ended();
    EXPECT_EQ(queue.Next(), Target(5));
    // Two ends left one fetch under way and the fifth makes two, so there is room: the queue is
    // empty because ended targets do not return.
    EXPECT_FALSE(queue.Next()) << "each device once";
    EXPECT_EQ(queue.UnderWay(), 2u);
}

TEST(UpnpFetchQueue, AThousandDevicesAreEachFetchedOnceNeverMoreThanTheCapAtOnce) {
    TUpnpFetchQueue queue;
    for (std::uint32_t n = 1; n <= 1000; ++n)
        queue.Add(Target(n));
    std::set<std::uint32_t> fetched;
    std::size_t most = 0;
    // The first turn starts 256 fetches. Each later turn refills the 100 places just freed, until
    // the last one starts the remaining 44.
    while (queue.Waiting() > 0) {
        while (const auto target = queue.Next())
            EXPECT_TRUE(fetched.insert(target->Address).second);
        most = std::max(most, queue.UnderWay());
        for (int i = 0; i < 100; ++i)
            queue.Ended();
    }
    EXPECT_EQ(fetched.size(), 1000u);
    EXPECT_EQ(most, 256u);
}

// 70 addresses make batches of 32, 32 and 6, due 8 ms apart. At 7 ms nothing may go yet.
TEST(UpnpSearches, GoInBatchesOneSliceApart) {
    const auto start = TClock::now();
    TUpnpSearches searches(Addresses(70), start);
    const auto none = [](std::uint32_t) { return false; };
    const auto first = searches.Due(start, none);
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first.front(), Addresses(1).front());
    EXPECT_TRUE(searches.Due(start + 7ms, none).empty());
    EXPECT_EQ(searches.NextAt(), start + 8ms);
    EXPECT_EQ(searches.Due(start + 8ms, none).size(), 32u);
    // Late, the batch still holds no more than its size, and the next is a slice after it.
    const auto third = searches.Due(start + 40ms, none);
    EXPECT_EQ(third.size(), 6u);
    EXPECT_EQ(third.back(), Addresses(70).back());
    // No next time means that nothing is left to send, which a caller can use to stop waiting.
    EXPECT_FALSE(searches.NextAt());
    EXPECT_TRUE(searches.Due(start + 1s, none).empty());
}

TEST(UpnpSearches, AskAgainOnlyThoseSearchedThatHaveNotAnswered) {
    const auto start = TClock::now();
    const auto all = Addresses(40);
    TUpnpSearches searches(all, start);
    std::set<std::uint32_t> answered{all[0], all[35]}; // 36 answered to the group meanwhile
    const auto isAnswered = [&](std::uint32_t address) { return answered.count(address) > 0; };
    // The first address has answered and is passed over without using a place in the batch, so the
    // 32 sent are indices 1 to 32.
    const auto first = searches.Due(start, isAnswered);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.front(), all[1]);
    answered.insert(all[2]);
    // Called while indices 33 to 39 still wait. Only the 32 already searched are asked again, less
    // index 2, which has answered since: 31.
    searches.Again(isAnswered);
    searches.Again(isAnswered); // once only
    // The first round's rest (7 waiting, one of them answered), then the second round.
    std::vector<std::uint32_t> sent;
    for (auto at = start + 8ms; searches.NextAt(); at += 8ms)
        for (const std::uint32_t address : searches.Due(at, isAnswered))
            sent.push_back(address);
    // Six are left of the first round, 33 to 39 without 35, and they go before the 31 repeats.
    ASSERT_EQ(sent.size(), 6u + 31u);
    EXPECT_EQ(sent[5], all[39]);
    EXPECT_EQ(sent[6], all[1]);
    EXPECT_EQ(std::set<std::uint32_t>(sent.begin(), sent.end()).count(all[2]), 0u);
    // No address occurs twice, so the second call to Again added nothing.
    EXPECT_EQ(std::set<std::uint32_t>(sent.begin(), sent.end()).size(), sent.size());
}

} // namespace
