#include "scan/DhcpWireBook.h"
#include "tests/RowName.h"
#include "tests/platform/net/DhcpTestBytes.h"
#include "tests/platform/net/Ip.h"

#include <gtest/gtest.h>

namespace {

using namespace DhcpTestBytes;

constexpr TMacAddress Mac6{0x02, 0, 0, 0, 0, 0x06};
constexpr std::int64_t Now = 1'700'000'000;

// What a client or server broadcast, about 10.77.0.60 unless it names no address.
enum class TSaid { Discover, Request, RenewRequest, Offer, Ack, Nak, Release, Inform };

TDhcpHeard Heard(TSaid said, const TMacAddress& mac = Mac5, const char* name = "") {
    const bool fromClient = said != TSaid::Offer && said != TSaid::Ack && said != TSaid::Nak;
    // DHCP message types in the order of TSaid, whose value is the index, so the two must change
    // together. Both kinds of request are type 3.
    const int type = std::array{1, 3, 3, 2, 5, 6, 7, 8}[static_cast<std::size_t>(said)];
    std::vector<std::uint8_t> options{53, 1, std::uint8_t(type)};
    // Option 50 is the requested address, four bytes long. A renewal goes without it and names its
    // address in the client address field below.
    if (said == TSaid::Request)
        options.insert(options.end(), {50, 4, 10, 77, 0, 60});
    // Option 51 is the lease time in seconds: 0x0e10 is 3600, which the table expects as Now +
    // 3600.
    if (said == TSaid::Ack)
        options.insert(options.end(), {51, 4, 0, 0, 0x0e, 0x10});
    const std::string host = name;
    if (!host.empty()) {
        options.push_back(12);
        options.push_back(std::uint8_t(host.size()));
        options.insert(options.end(), host.begin(), host.end());
    }
    // Option 255 ends the list, so further options have to go in before it.
    options.push_back(255);
    auto bytes = Message(fromClient ? 1 : 2, 1, mac, options);
    if (said == TSaid::RenewRequest || said == TSaid::Release || said == TSaid::Inform)
        SetAddress(bytes, ClientAddressOffset, {10, 77, 0, 60});
    // The server names the offered or granted address in this field; a refusal leaves it unset.
    if (said == TSaid::Offer || said == TSaid::Ack)
        SetAddress(bytes, YourAddressOffset, {10, 77, 0, 60});
    return {*ParseDhcpMessage(bytes), mac, 0};
}

struct TBookCase {
    const char* Name;
    std::vector<TDhcpHeard> Heard;
    TDhcpState State; // of 10.77.0.60
    std::string HolderName;
    std::optional<std::int64_t> Expires;
};

class DhcpWireBookState : public testing::TestWithParam<TBookCase> {};

TEST_P(DhcpWireBookState, OfTheAddress) {
    const TBookCase& c = GetParam();
    TDhcpWireBook book;
    book.Hear(c.Heard, Now);
    const auto state = book.StateOf(Ip("10.77.0.60"));
    ASSERT_EQ(state.State, c.State);
    // Without a state there is no source or holder to compare.
    if (state.State == TDhcpState::None)
        return;
    EXPECT_EQ(state.Source, "wire");
    EXPECT_EQ(state.Name, c.HolderName);
    EXPECT_EQ(state.Expires, c.Expires);
    if (state.State == TDhcpState::Leased) {
        EXPECT_EQ(state.Mac, Mac5);
    } else {
        EXPECT_EQ(state.Pool.First, 0x0a4d003cu);
        EXPECT_EQ(state.Pool.Last, 0x0a4d003cu);
    }
}

// The order within a row matters. A refusal after a request leaves nothing, but if an
// acknowledgement came earlier, the lease and its end stay. A release from a MAC other than the
// holder's changes nothing. A name from an earlier discover is used when the request has none. A
// request alone gives a lease without an end, since the lease time comes with the acknowledgement.
INSTANTIATE_TEST_SUITE_P(
    Cases, DhcpWireBookState,
    testing::Values(
        TBookCase{"request_leases_it",
                  {Heard(TSaid::Request, Mac5, "printer")},
                  TDhcpState::Leased,
                  "printer",
                  std::nullopt},
        TBookCase{"renewal_leases_its_own_address",
                  {Heard(TSaid::RenewRequest)},
                  TDhcpState::Leased,
                  "",
                  std::nullopt},
        TBookCase{"name_from_an_earlier_discover",
                  {Heard(TSaid::Discover, Mac5, "laptop"), Heard(TSaid::Request)},
                  TDhcpState::Leased,
                  "laptop",
                  std::nullopt},
        TBookCase{"ack_gives_the_end",
                  {Heard(TSaid::Request), Heard(TSaid::Ack)},
                  TDhcpState::Leased,
                  "",
                  Now + 3600},
        TBookCase{
            "offer_is_only_the_pool", {Heard(TSaid::Offer)}, TDhcpState::Pool, "", std::nullopt},
        TBookCase{"offer_taken",
                  {Heard(TSaid::Offer), Heard(TSaid::Request)},
                  TDhcpState::Leased,
                  "",
                  std::nullopt},
        TBookCase{"nak_undoes_the_ask",
                  {Heard(TSaid::Request), Heard(TSaid::Nak)},
                  TDhcpState::None,
                  "",
                  std::nullopt},
        TBookCase{"nak_leaves_an_acknowledged_lease",
                  {Heard(TSaid::Ack), Heard(TSaid::Request), Heard(TSaid::Nak)},
                  TDhcpState::Leased,
                  "",
                  Now + 3600},
        TBookCase{"release_ends_it",
                  {Heard(TSaid::Request), Heard(TSaid::Release)},
                  TDhcpState::None,
                  "",
                  std::nullopt},
        TBookCase{"release_by_another_leaves_it",
                  {Heard(TSaid::Request), Heard(TSaid::Release, Mac6)},
                  TDhcpState::Leased,
                  "",
                  std::nullopt},
        TBookCase{"discover_names_no_address",
                  {Heard(TSaid::Discover, Mac5, "x")},
                  TDhcpState::None,
                  "",
                  std::nullopt},
        TBookCase{
            "inform_is_no_lease", {Heard(TSaid::Inform)}, TDhcpState::None, "", std::nullopt}),
    RowName);

TEST(DhcpWireBook, ANameIsTheAnsweringDevicesOwn) {
    TDhcpWireBook book;
    const std::vector heard{Heard(TSaid::Request, Mac5, "printer"),
                            Heard(TSaid::Discover, Mac6, "camera")};
    book.Hear(heard, Now);
    EXPECT_EQ(book.NameOf(Ip("10.77.0.60"), std::nullopt), "printer");
    EXPECT_EQ(book.NameOf(Ip("10.77.0.60"), Mac5), "printer");
    // Another device answers for the address: the lease holder's name is not its name.
    EXPECT_EQ(book.NameOf(Ip("10.77.0.60"), Mac6), "camera");
    EXPECT_EQ(book.NameOf(Ip("10.77.0.61"), Mac6), "camera");
    EXPECT_EQ(book.NameOf(Ip("10.77.0.61"), std::nullopt), "");
}

} // namespace
