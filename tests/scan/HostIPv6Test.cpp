/*
 * Checks how remembered IPv6 sightings become an address list for each MAC, and how those lists
 * reach the hosts of a scan. RememberedIPv6 takes sightings of a MAC, an address and two times,
 * and groups them by MAC; NoteIPv6 then hands a MAC's list to the host that has it. The Addresses
 * helper flattens a list to strings, so one comparison covers both the order and the temporary
 * marks.
 */
#include "scan/HostIPv6.h"

#include <gtest/gtest.h>

namespace {

constexpr TMacAddress Phone{0x02, 0, 0, 0, 0, 5};
constexpr TMacAddress Other{0x02, 0, 0, 0, 0, 6};

std::vector<std::string> Addresses(const std::vector<THostIPv6>& addresses) {
    std::vector<std::string> texts;
    for (const THostIPv6& address : addresses)
        texts.push_back(address.Address + (address.Temporary ? " temporary" : ""));
    return texts;
}

} // namespace

TEST(RememberedIPv6, WidestReachFirstAndReplacedAddressesTemporary) {
    // fd77::a:1 ends at 500 and fd77::a:2 begins at 600, so one replaced the other within a prefix
    // and both are marked. fd77::5 runs from 100 to 900, overlaps them both and stays unmarked.
    const auto remembered = RememberedIPv6({{Phone, "fe80::5", 100, 900},
                                            {Phone, "fd77::5", 100, 900},
                                            {Phone, "2001:db8::5", 150, 900},
                                            {Phone, "fd77::a:1", 200, 500},
                                            {Phone, "fd77::a:2", 600, 900},
                                            {Other, "fd77::6", 100, 100}});
    ASSERT_EQ(remembered.size(), 2u);
    const auto& phone = remembered.at(Phone);
    EXPECT_EQ(Addresses(phone),
              (std::vector<std::string>{"2001:db8::5", "fd77::5", "fd77::a:1 temporary",
                                        "fd77::a:2 temporary", "fe80::5"}));
    EXPECT_EQ(phone[0].Kind, TIPv6Kind::Global);
    EXPECT_EQ(phone[1].Kind, TIPv6Kind::UniqueLocal);
    EXPECT_EQ(phone[4].Kind, TIPv6Kind::LinkLocal);
    // The later of a sighting's two times comes through as Last: fd77::a:1 was given 200 and 500.
    EXPECT_EQ(phone[2].Last, 500);
    EXPECT_EQ(Addresses(remembered.at(Other)), (std::vector<std::string>{"fd77::6"}));
}

TEST(RememberedIPv6, NothingIsTemporaryWhereNoAddressOfItsPrefixReplacedAnother) {
    // The first pair meets at exactly 800 and still counts as together, so a replacement has to
    // begin after the older address's last time.
    const std::vector<std::vector<TSeenIPv6>> histories{
        // Heard together.
        {{Phone, "fd77::a:1", 200, 800}, {Phone, "fd77::a:2", 800, 900}},
        // One after the other, but in two prefixes.
        {{Phone, "fd77::a:1", 200, 300}, {Phone, "fd78::a:2", 400, 900}},
        // One after the other, but two MACs.
        {{Other, "fd77::a:1", 200, 300}, {Phone, "fd77::a:2", 400, 900}},
        // Link-local addresses are never temporary.
        {{Phone, "fe80::1", 200, 300}, {Phone, "fe80::2", 400, 900}},
    };
    for (std::size_t i = 0; i < histories.size(); ++i)
        for (const auto& [mac, addresses] : RememberedIPv6(histories[i]))
            for (const THostIPv6& address : addresses)
                EXPECT_FALSE(address.Temporary) << "history " << i << " " << address.Address;
}

TEST(NoteIPv6, OnlyHostsInUseGetTheirMacsAddresses) {
    THostNotesTable notes;
    notes[4] = {.InUse = true, .Mac = Phone};
    notes[5] = {.InUse = false, .Mac = Other};
    // In use, but no sighting has this MAC, so its list stays empty; notes[5] is the reverse, with
    // a sighting but not in use.
    notes[6] = {.InUse = true, .Mac = TMacAddress{0x02, 0, 0, 0, 0, 7}};
    NoteIPv6(notes, RememberedIPv6({{Phone, "fd77::5", 100, 900}, {Other, "fd77::6", 100, 900}}));
    EXPECT_EQ(Addresses(notes[4].IPv6), (std::vector<std::string>{"fd77::5"}));
    EXPECT_TRUE(notes[5].IPv6.empty());
    EXPECT_TRUE(notes[6].IPv6.empty());
}
