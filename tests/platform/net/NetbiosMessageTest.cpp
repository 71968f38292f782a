/*
 * Checks the parsing of NetBIOS node status responses and the bytes of the request that asks for
 * them. Status() writes a whole response from a list of names, and most refused cases change just
 * one thing about it: a name, the flags, the record type or the count. The parameterised test
 * compares the chosen name; the tests after it cover the server flag, truncated input and the
 * request.
 */
#include "DnsTestBytes.h"

#include "platform/net/NetbiosMessage.h"
#include "tests/RowName.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each byte becomes two letters, one per half, counted from 'A': "*" is 0x2A, so 2 gives 'C' and
// 10 gives 'K'. A zero byte gives "AA", hence 30 letters for 15 bytes.
const std::string Wildcard = "CK" + std::string(30, 'A'); // "*" and 15 zero bytes, encoded

struct TEntry {
    std::string Name; // up to 15 bytes, padded with blanks here
    int Type;
    int Flags;
};

constexpr int Unique = 0x0400; // active
// The active bit of Unique plus 0x8000, which marks a group name.
constexpr int Group = 0x8400;

// A node status response; count overrides the number of names, extra bytes follow the names
// (the statistics block).
TWireBytes Status(std::vector<TEntry> entries, int flags = 0x8400, int type = 0x21, int count = -1,
                  std::size_t statistics = 46) {
    // Built before the message, because the record states the length of this data ahead of it.
    // That length stays true even when count is not.
    TWireBytes rdata;
    rdata.U8(count < 0 ? int(entries.size()) : count);
    for (auto& e : entries) {
        // Also cuts a longer name to 15 bytes. With type and flags each entry takes 15 + 1 + 2 =
        // 18 bytes.
        e.Name.resize(15, ' ');
        rdata.Text(e.Name).U8(e.Type).U16(e.Flags);
    }
    for (std::size_t i = 0; i < statistics; ++i)
        rdata.U8(0);
    TWireBytes m;
    m.Header(0x1234, flags, 0, 1).Name({Wildcard}).U16(type).U16(1).U32(0).U16(int(rdata.Size()));
    return m.Append(rdata);
}

// The wanted name comes last, after a group name and a server name, so taking the first entry
// would not pass.
TWireBytes Windows() {
    return Status(
        {{"WORKGROUP", 0x00, Group}, {"HOST-PC", 0x20, Unique}, {"HOST-PC", 0x00, Unique}});
}

struct TNodeCase {
    const char* Name;
    std::function<TWireBytes()> Message;
    const char* Expected; // nullptr: refused
};

class NodeStatus : public testing::TestWithParam<TNodeCase> {};

TEST_P(NodeStatus, Parses) {
    const auto status = ParseNodeStatusResponse(GetParam().Message().Bytes());
    if (!GetParam().Expected) {
        // The name is read only when the check fails, and then status does hold a value.
        EXPECT_FALSE(status.has_value()) << status->Name;
        return;
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->Name, GetParam().Expected);
    EXPECT_EQ(status->Id, 0x1234);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeStatus,
    testing::Values(
        TNodeCase{"WorkstationAmongGroupAndServer", Windows, "HOST-PC"},
        TNodeCase{"FullFifteenBytes",
                  [] {
                      return Status({{"ABCDEFGHIJKLMNO", 0, Unique}});
                  },
                  "ABCDEFGHIJKLMNO"},
        TNodeCase{"InnerBlankKept",
                  [] {
                      // Only the padding at the end is removed, not a blank within the name.
                      return Status({{"MY NAS", 0, Unique}});
                  },
                  "MY NAS"},
        TNodeCase{"CodePageBytesPassRaw",
                  [] {
                      return Status({{"\xC7\xD1PC", 0, Unique}});
                  },
                  "\xC7\xD1PC"},
        TNodeCase{"NoStatisticsBlock",
                  [] {
                      return Status({{"PC", 0, Unique}}, 0x8400, 0x21, -1, 0);
                  },
                  "PC"},
        TNodeCase{"OnlyAGroupName",
                  [] {
                      return Status({{"WORKGROUP", 0, Group}});
                  },
                  nullptr},
        TNodeCase{"OnlyAServerName",
                  [] {
                      return Status({{"PC", 0x20, Unique}});
                  },
                  nullptr},
        TNodeCase{"NoNames", [] { return Status({}); }, nullptr},
        TNodeCase{"BlankName",
                  [] {
                      // Padded to fifteen blanks, so nothing is left once the padding is removed.
                      return Status({{"", 0, Unique}});
                  },
                  nullptr},
        TNodeCase{"ControlCharacter",
                  [] {
                      return Status({{"PC\x1b[2J", 0, Unique}});
                  },
                  nullptr},
        TNodeCase{"Request",
                  [] {
                      // Without 0x8000 in the flags the message is a request, not a response.
                      return Status({{"PC", 0, Unique}}, 0x0000);
                  },
                  nullptr},
        TNodeCase{"ErrorCode",
                  [] {
                      // The low four bits hold the error code, here 3.
                      return Status({{"PC", 0, Unique}}, 0x8403);
                  },
                  nullptr},
        TNodeCase{"NameQueryAnswer",
                  [] {
                      return Status({{"PC", 0, Unique}}, 0x8400, 0x20);
                  },
                  nullptr},
        TNodeCase{"MoreNamesCountedThanPresent",
                  [] {
                      // 200 names would need 200 * 18 = 3600 bytes, but only 18 follow the count.
                      return Status({{"PC", 0, Unique}}, 0x8400, 0x21, 200, 0);
                  },
                  nullptr},
        TNodeCase{"RecordNameLoops",
                  [] {
                      TWireBytes m;
                      // The header is 12 bytes long, so this name starts at offset 12 and points
                      // to itself. The parser has to give up instead of following it forever.
                      m.Header(0x1234, 0x8400, 0, 1).Pointer(12).U16(0x21).U16(1).U32(0).U16(1);
                      return m.U8(0);
                  },
                  nullptr}),
    RowName);

// Type 0x20 sets Server only on a unique name, and its place before or after the workstation name
// makes no difference.
TEST(NodeStatusServer, OnlyAUniqueServerNameCounts) {
    EXPECT_TRUE(ParseNodeStatusResponse(Windows().Bytes())->Server);
    const auto workstation = Status({{"PC", 0x00, Unique}});
    EXPECT_FALSE(ParseNodeStatusResponse(workstation.Bytes())->Server);
    const auto groupServer = Status({{"PC", 0x00, Unique}, {"TEAM", 0x20, Group}});
    EXPECT_FALSE(ParseNodeStatusResponse(groupServer.Bytes())->Server);
    const auto serverFirst = Status({{"NAS", 0x20, Unique}, {"NAS", 0x00, Unique}});
    EXPECT_TRUE(ParseNodeStatusResponse(serverFirst.Bytes())->Server);
}

TEST(NodeStatusTruncated, EveryShorterCopyIsRefused) {
    // Without the statistics block the last byte belongs to the only name entry, so every cut
    // takes away something the parser needs.
    auto whole = Status({{"HOST-PC", 0, Unique}}, 0x8400, 0x21, -1, 0).Bytes();
    ASSERT_TRUE(ParseNodeStatusResponse(whole).has_value());
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(ParseNodeStatusResponse(std::span(whole).first(length)).has_value()) << length;
}

TEST(NodeStatusRequest, AsksTheWildcardName) {
    TWireBytes expected;
    expected.Header(0x0102, 0, 1, 0).Name({Wildcard}).U16(0x21).U16(1);
    EXPECT_EQ(BuildNodeStatusRequest(0x0102), expected.Bytes());
    // 12 bytes of header, 34 of name (a length byte, 32 letters and the closing zero) and 4 of
    // type and class.
    EXPECT_EQ(expected.Size(), 50u);
}

} // namespace
