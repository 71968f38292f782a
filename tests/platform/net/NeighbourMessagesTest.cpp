/*
 * Checks the code that reads and writes rtnetlink neighbour messages, without a kernel or a
 * socket. Tables of cases build datagrams, sound and damaged, and compare the parsed reports with
 * expected ones; a further table maps kernel states to verdicts. The IPv4 and IPv6 parsers are
 * tested apart, since the first returns reports for entries, deletions and errors, and the second
 * returns entries with a flag for the end of a dump. Queries go the other way: the built bytes are
 * copied back into kernel structs and checked field by field.
 */
#include "platform/net/NeighbourMessages.h"
#include "NeighbourReplay.h"
#include "tests/RowName.h"

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using TKind = TNeighbourReport::TKind;
using replay::Concat;
using replay::Message;
using replay::TBytes;

// inet_addr gives network byte order, which is also how the address stands in a message, so the
// tests compare it without conversion.
const std::uint32_t Target = inet_addr("10.77.0.5");
const TMacAddress Mac{0x02, 0x4c, 0x56, 0x00, 0x00, 0x05};

// Builds the IPv4 parser's usual input. The sequence number 3 is repeated in Entry, so the two
// must change together. Both length errors stay 0 for a sound message; a case sets one of them to
// make a declared length disagree with the bytes present.
TBytes NeighbourMessage(int family, std::uint16_t state, std::size_t macLength = 6,
                        int dstLengthError = 0, unsigned short type = RTM_NEWNEIGH,
                        int lengthError = 0) {
    return replay::Neighbour({.Type = type,
                              .Seq = 3,
                              .Family = family,
                              .State = state,
                              .Address = Target,
                              .MacLength = macLength,
                              .DstLengthError = dstLengthError,
                              .LengthError = lengthError});
}

// Datagram is called in the test body, so a case's bytes are built only when it runs. An empty
// Expected means that the parser must return no report at all, not even an error.
struct TParseCase {
    const char* Name;
    std::function<TBytes()> Datagram;
    std::vector<TNeighbourReport> Expected;
};

// The report expected for a NeighbourMessage. Turning off withMac or withAddress leaves that field
// at its default, which is what the parser must do when the attribute can't be used.
TNeighbourReport Entry(TKind kind, std::uint16_t state, bool withMac = true,
                       bool withAddress = true) {
    TNeighbourReport report;
    report.Kind = kind;
    report.Seq = 3;
    report.IfIndex = 7;
    report.State = state;
    if (withAddress)
        report.Address = Target;
    if (withMac)
        report.Mac = Mac;
    return report;
}

// The error is expected as a positive errno, and the fields not set here must keep their defaults
// in the parsed report too.
TNeighbourReport Error(int error, std::uint32_t seq) {
    TNeighbourReport report;
    report.Kind = TKind::Error;
    report.Error = error;
    report.Seq = seq;
    return report;
}

class NeighbourParse : public testing::TestWithParam<TParseCase> {};

TEST_P(NeighbourParse, ReadsReportsWithLengthChecks) {
    const auto reports = ParseNeighbourMessages(GetParam().Datagram());
    const auto& expected = GetParam().Expected;
    // Stops the test on a wrong count, as the loop indexes both lists by the same position.
    ASSERT_EQ(reports.size(), expected.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // Adds the report's position to a failure message, which matters for datagrams with
        // several messages.
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].Kind, expected[i].Kind);
        EXPECT_EQ(reports[i].Seq, expected[i].Seq);
        EXPECT_EQ(reports[i].Error, expected[i].Error);
        EXPECT_EQ(reports[i].IfIndex, expected[i].IfIndex);
        EXPECT_EQ(reports[i].State, expected[i].State);
        EXPECT_EQ(reports[i].Address, expected[i].Address);
        EXPECT_EQ(reports[i].Mac, expected[i].Mac);
        // Only the cache info case sets an age; in the others the parsed report must keep the
        // default.
        EXPECT_EQ(reports[i].ConfirmedAge, expected[i].ConfirmedAge);
    }
}

// The cases separate two kinds of damage. A message whose own length is wrong, or whose body is
// too short, gives no report. A bad attribute costs only its own field: with a broken address
// length the MAC is still reported, and with an 8-byte link address the IP address is.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourParse,
    testing::Values(
        TParseCase{"Reachable",
                   [] { return NeighbourMessage(AF_INET, NUD_REACHABLE); },
                   {Entry(TKind::Entry, NUD_REACHABLE)}},
        TParseCase{
            "CacheInfoGivesTheConfirmationAge",
            [] {
                // 250 ticks at 100 a second are 2.5 s, hence the 2500 ms expected below.
                return replay::Neighbour(
                    {.Seq = 3, .State = NUD_REACHABLE, .Address = Target, .ConfirmedTicks = 250});
            },
            {[] {
                auto entry = Entry(TKind::Entry, NUD_REACHABLE);
                entry.ConfirmedAge = std::chrono::milliseconds(2500); // 100 ticks a second
                return entry;
            }()}},
        TParseCase{"Deleted",
                   [] { return NeighbourMessage(AF_INET, NUD_STALE, 6, 0, RTM_DELNEIGH); },
                   {Entry(TKind::Deleted, NUD_STALE)}},
        TParseCase{"NoEntryError", [] { return replay::Error(ENOENT, 41); }, {Error(ENOENT, 41)}},
        TParseCase{"ShortErrorBody", [] { return Message(NLMSG_ERROR, 0, TBytes(8)); }, {}},
        TParseCase{
            "Ipv6EntrySkipped", [] { return NeighbourMessage(AF_INET6, NUD_REACHABLE); }, {}},
        TParseCase{"BodyShorterThanHeader", [] { return Message(RTM_NEWNEIGH, 3, TBytes(8)); }, {}},
        TParseCase{"MessageLongerThanDatagram",
                   [] { return NeighbourMessage(AF_INET, NUD_REACHABLE, 6, 0, RTM_NEWNEIGH, 4); },
                   {}},
        TParseCase{"MessageLengthBelowHeader", [] { return Message(RTM_NEWNEIGH, 3, {}, -4); }, {}},
        TParseCase{"AttributeRunningPastMessage",
                   [] { return NeighbourMessage(AF_INET, NUD_REACHABLE, 6, 64); },
                   {Entry(TKind::Entry, NUD_REACHABLE, true, false)}},
        TParseCase{"AttributeLengthBelowHeader",
                   [] { return NeighbourMessage(AF_INET, NUD_REACHABLE, 6, -8); },
                   {Entry(TKind::Entry, NUD_REACHABLE, true, false)}},
        TParseCase{"NonEthernetLinkAddress",
                   [] { return NeighbourMessage(AF_INET, NUD_REACHABLE, 8); },
                   {Entry(TKind::Entry, NUD_REACHABLE, false, true)}},
        TParseCase{"SeveralMessagesOtherTypesSkipped",
                   [] {
                       // The link message stands between two neighbour entries to show that an
                       // unwanted type is stepped over and doesn't end the reading. The reports
                       // keep the order of the datagram.
                       return Concat(Concat(NeighbourMessage(AF_INET, NUD_INCOMPLETE),
                                            Message(RTM_NEWLINK, 3, TBytes(16))),
                                     NeighbourMessage(AF_INET, NUD_FAILED));
                   },
                   {Entry(TKind::Entry, NUD_INCOMPLETE), Entry(TKind::Entry, NUD_FAILED)}}),
    RowName);

TEST(NeighbourQuery, AsksForOneAddressOnOneInterface) {
    const auto query = BuildNeighbourQuery(77, 9, Target);
    // Guards the copies below, which read at fixed offsets: 16 bytes of netlink header, 12 of
    // ndmsg, 4 of attribute header and 4 of address, 36 in all.
    ASSERT_GE(query.size(), sizeof(nlmsghdr) + sizeof(ndmsg) + sizeof(rtattr) + 4);
    nlmsghdr header{};
    // Copied rather than cast, since a byte buffer promises no alignment for the struct.
    std::memcpy(&header, query.data(), sizeof header);
    // The declared length covers the whole buffer, so nothing may trail after the message.
    EXPECT_EQ(header.nlmsg_len, query.size());
    EXPECT_EQ(header.nlmsg_type, RTM_GETNEIGH);
    // An exact match: with a dump flag added, the kernel would be asked for the table instead of
    // one entry.
    EXPECT_EQ(header.nlmsg_flags, NLM_F_REQUEST);
    EXPECT_EQ(header.nlmsg_seq, 77u);
    ndmsg entry{};
    std::memcpy(&entry, query.data() + sizeof header, sizeof entry);
    EXPECT_EQ(entry.ndm_family, AF_INET);
    EXPECT_EQ(entry.ndm_ifindex, 9);
    // The kernel refuses a single-entry query with state, flags or type set.
    EXPECT_EQ(entry.ndm_state, 0);
    EXPECT_EQ(entry.ndm_flags, 0);
    EXPECT_EQ(entry.ndm_type, 0);
    rtattr attribute{};
    // The attribute starts right after the ndmsg at byte 28, already a multiple of 4, so there is
    // no padding to skip.
    std::memcpy(&attribute, query.data() + sizeof header + sizeof entry, sizeof attribute);
    EXPECT_EQ(attribute.rta_type, NDA_DST);
    // The attribute's length counts its own header: 4 + 4 = 8.
    EXPECT_EQ(attribute.rta_len, sizeof(rtattr) + 4);
    std::uint32_t address = 0;
    std::memcpy(&address, query.data() + sizeof header + sizeof entry + sizeof attribute, 4);
    EXPECT_EQ(address, Target);
}

struct TStateCase {
    const char* Name;
    std::uint16_t State;
    TNeighbourVerdict Verdict;
};

class NeighbourState : public testing::TestWithParam<TStateCase> {};

TEST_P(NeighbourState, ClassifiesKernelStates) {
    EXPECT_EQ(ClassifyNeighbourState(GetParam().State), GetParam().Verdict);
}

// Permanent and NoArp entries need no resolution, so they count as answered like Reachable.
// Incomplete and None have no outcome yet. Stale, Delay and Probe keep a MAC learnt earlier that
// isn't confirmed now, so they get a verdict apart from both.
INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourState,
    testing::Values(TStateCase{"Reachable", NUD_REACHABLE, TNeighbourVerdict::Answered},
                    TStateCase{"Permanent", NUD_PERMANENT, TNeighbourVerdict::Answered},
                    TStateCase{"NoArp", NUD_NOARP, TNeighbourVerdict::Answered},
                    TStateCase{"Failed", NUD_FAILED, TNeighbourVerdict::Failed},
                    TStateCase{"Incomplete", NUD_INCOMPLETE, TNeighbourVerdict::Pending},
                    TStateCase{"None", NUD_NONE, TNeighbourVerdict::Pending},
                    TStateCase{"Stale", NUD_STALE, TNeighbourVerdict::Probing},
                    TStateCase{"Delay", NUD_DELAY, TNeighbourVerdict::Probing},
                    TStateCase{"Probe", NUD_PROBE, TNeighbourVerdict::Probing}),
    RowName);

// An IPv6 entry as the kernel dumps it: fe80::1 at the test MAC, addressLength bytes of it.
TBytes Neighbour6Message(int family, std::size_t addressLength = 16) {
    ndmsg header{};
    header.ndm_family = static_cast<unsigned char>(family);
    // The index, state, address and MAC set here are repeated in the entry that Neighbour6Parse
    // expects; change them together.
    header.ndm_ifindex = 4;
    header.ndm_state = NUD_STALE;
    const TIPv6Address address = ParseIPv6("fe80::1").value();
    TBytes body;
    replay::Put(body, &header, sizeof header);
    // A length below 16 sends only the first bytes of the address, under an attribute that is
    // otherwise well formed.
    replay::PutAttribute(body, NDA_DST, address.data(), addressLength);
    replay::PutAttribute(body, NDA_LLADDR, Mac.data(), Mac.size());
    return Message(RTM_NEWNEIGH, 9, body);
}

// A count is enough for Entries, because each entry that gets through must equal the same fixed
// one.
struct TNeighbour6Case {
    const char* Name;
    std::function<TBytes()> Datagram;
    std::size_t Entries;
    bool Done;
};

class Neighbour6Parse : public testing::TestWithParam<TNeighbour6Case> {};

TEST_P(Neighbour6Parse, ReadsIPv6EntriesAndTheDumpsEnd) {
    const auto parsed = ParseNeighbour6Messages(GetParam().Datagram());
    ASSERT_EQ(parsed.Entries.size(), GetParam().Entries);
    EXPECT_EQ(parsed.Done, GetParam().Done);
    // Has nothing to compare in the skipped cases; there the count of 0 above is the whole check.
    for (const TNeighbour6Entry& entry : parsed.Entries)
        EXPECT_EQ(entry, (TNeighbour6Entry{4, NUD_STALE, ParseIPv6("fe80::1").value(), Mac}));
}

// The two skipped cases differ in one thing. Both carry a 4-byte address, but the first is of the
// IPv4 family, while the second claims IPv6 and so must be dropped for its length.
INSTANTIATE_TEST_SUITE_P(
    Cases, Neighbour6Parse,
    testing::Values(TNeighbour6Case{"Entry", [] { return Neighbour6Message(AF_INET6); }, 1, false},
                    TNeighbour6Case{"IPv4Skipped", [] { return Neighbour6Message(AF_INET, 4); }, 0,
                                    false},
                    TNeighbour6Case{"ShortAddressSkipped",
                                    [] { return Neighbour6Message(AF_INET6, 4); }, 0, false},
                    TNeighbour6Case{"EntryThenDone",
                                    [] {
                                        // The same entry twice must give two entries, as the
                                        // parser doesn't merge repeats. The closing message adds
                                        // no entry and only sets Done.
                                        return Concat(Concat(Neighbour6Message(AF_INET6),
                                                             Neighbour6Message(AF_INET6)),
                                                      Message(NLMSG_DONE, 9, TBytes(4)));
                                    },
                                    2, true}),
    RowName);

// Checks the family alone, the field that limits the dump to IPv6 neighbours.
TEST(Neighbour6Dump, AsksForTheIPv6Family) {
    const auto dump = BuildNeighbour6Dump(5);
    ndmsg entry{};
    ASSERT_GE(dump.size(), sizeof(nlmsghdr) + sizeof entry);
    std::memcpy(&entry, dump.data() + sizeof(nlmsghdr), sizeof entry);
    EXPECT_EQ(entry.ndm_family, AF_INET6);
}

} // namespace
