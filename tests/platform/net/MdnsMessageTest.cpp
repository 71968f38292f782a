/*
 * Builds mDNS messages byte by byte and checks what ParseMdnsReverseAnswer makes of them when
 * asked about 10.77.0.5. Simple messages come from Ptr, while those needing several records, name
 * compression or broken structure are assembled in their own lambda. One fixture runs the whole
 * table, where a row expects either an exact host name or a refusal. Two further tests cut a good
 * message at every length and compare the query builder's output with hand-built bytes.
 */
#include "DnsTestBytes.h"

#include "platform/net/MdnsMessage.h"
#include "tests/RowName.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int Response = 0x8400; // QR and AA, as responders send
// Class IN (1) with the top bit set, which in an mDNS record is the cache-flush flag. Rows with a
// plain 1 show that the flag is not required.
constexpr int CacheFlushIn = 0x8001;

// A response with one PTR record: owner, type, class, TTL, then the target name.
TWireBytes Ptr(std::initializer_list<std::string> owner, std::initializer_list<std::string> target,
               int flags = Response, std::uint32_t ttl = 120, int cls = CacheFlushIn) {
    // The target is encoded on its own first, because its length has to be written in front of it.
    TWireBytes rdata;
    rdata.Name(target);
    TWireBytes m;
    m.Header(0, flags, 0, 1).Name(owner).U16(12).U16(cls).U32(ttl).U16(int(rdata.Size()));
    return m.Append(rdata);
}

TWireBytes Good() {
    return Ptr({"5", "0", "77", "10", "in-addr", "arpa"}, {"host05", "local"});
}

// The address every message is asked about.
const std::uint32_t Host05 = inet_addr("10.77.0.5");

struct TMdnsCase {
    const char* Name;
    std::function<TWireBytes()> Message;
    const char* Expected; // nullptr: refused
};

class MdnsAnswer : public testing::TestWithParam<TMdnsCase> {};

TEST_P(MdnsAnswer, Parses) {
    const auto name = ParseMdnsReverseAnswer(GetParam().Message().Bytes(), Host05);
    if (!GetParam().Expected) {
        // The streamed *name is evaluated only when the expectation fails, which is when there is
        // a value to print.
        EXPECT_FALSE(name.has_value()) << *name;
        return;
    }
    // Has to stop the test here, as the next line dereferences the optional.
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, GetParam().Expected);
}

// 63 bytes is the longest label DNS allows. Four of them take 4 * 64 + 1 = 257 bytes with their
// length bytes and the closing zero, over the limit of 255 for a name, so OversizeTarget fails on
// the total and not on one label.
const std::string Label63(63, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, MdnsAnswer,
    testing::Values(
        TMdnsCase{"Plain", Good, "host05.local"},
        TMdnsCase{"UpperCaseArpa",
                  [] {
                      return Ptr({"5", "0", "77", "10", "IN-ADDR", "ARPA"}, {"h", "local"});
                  },
                  "h.local"},
        TMdnsCase{"EchoedQuestionAndCompressedNames",
                  [] {
                      TWireBytes m;
                      m.Header(0, Response, 1, 1)
                          .Name({"5", "0", "77", "10", "in-addr", "arpa"}) // at 12
                          .U16(12)
                          .U16(1);
                      // The owner is a pointer to the question's name, right after the 12-byte
                      // header. The data length of 5 is the label "pc" with its length byte (3)
                      // and a pointer (2).
                      m.Pointer(12).U16(12).U16(CacheFlushIn).U32(120).U16(5);
                      // Skips the labels "5" (2 bytes), "0" (2) and "77" (3) from offset 12, so
                      // the pointer lands at 19, in the middle of the name.
                      return m.U8(2).Text("pc").Pointer(12 + 2 + 2 + 3); // "10.in-addr.arpa"
                  },
                  "pc.10.in-addr.arpa"},
        TMdnsCase{"ServicePtrThenTheReversePtr",
                  [] {
                      TWireBytes m;
                      // Both records are PTRs, so the type alone cannot select the answer: the
                      // first is owned by a service name and has to be passed over.
                      m.Header(0, Response, 0, 2).Name({"_http", "_tcp", "local"});
                      m.U16(12).U16(1).U32(120).U16(7).Name({"web", "x"});
                      m.Name({"5", "0", "77", "10", "in-addr", "arpa"});
                      return m.U16(12).U16(1).U32(120).U16(11).Name({"nas", "local"});
                  },
                  "nas.local"},
        TMdnsCase{"OwnNameAfterAPtrAboutAnotherAddress",
                  [] {
                      TWireBytes m;
                      // The first record is a well-formed reverse PTR for 10.77.0.9. Taking the
                      // first reverse answer without comparing its address would give this host
                      // the name other.local.
                      m.Header(0, Response, 0, 2).Name({"9", "0", "77", "10", "in-addr", "arpa"});
                      m.U16(12).U16(CacheFlushIn).U32(120).U16(13).Name({"other", "local"});
                      m.Name({"5", "0", "77", "10", "in-addr", "arpa"});
                      return m.U16(12).U16(CacheFlushIn).U32(120).U16(14).Name({"host05", "local"});
                  },
                  "host05.local"},
        TMdnsCase{"OnlyAnotherAddress",
                  [] {
                      return Ptr({"9", "0", "77", "10", "in-addr", "arpa"}, {"h", "local"});
                  },
                  nullptr},
        TMdnsCase{"Query",
                  [] {
                      // Flags of 0 leave the QR bit clear, so the message is a query even though
                      // it carries an answer record.
                      return Ptr({"5", "0", "77", "10", "in-addr", "arpa"}, {"h"}, 0);
                  },
                  nullptr},
        TMdnsCase{"ErrorCode",
                  [] {
                      // The low four bits of the flags are the response code; 3 means that the
                      // name does not exist.
                      return Ptr({"5", "0", "77", "10", "in-addr", "arpa"}, {"h"}, Response | 3);
                  },
                  nullptr},
        TMdnsCase{"Goodbye",
                  [] {
                      // A TTL of 0 is how a responder withdraws a record, so the name no longer
                      // counts.
                      return Ptr({"5", "0", "77", "10", "in-addr", "arpa"}, {"h"}, Response, 0);
                  },
                  nullptr},
        TMdnsCase{"OtherClass",
                  [] {
                      return Ptr({"5", "0", "77", "10", "in-addr", "arpa"}, {"h"}, Response, 1, 3);
                  },
                  nullptr},
        TMdnsCase{"OwnerNotReverse",
                  [] {
                      return Ptr({"host05", "local"}, {"h", "local"});
                  },
                  nullptr},
        TMdnsCase{"OwnerOctetWithLeadingZero",
                  [] {
                      // "05" has the value 5 but is not how the octet is written in a reverse
                      // name, so the owner does not match.
                      return Ptr({"05", "0", "77", "10", "in-addr", "arpa"}, {"h"});
                  },
                  nullptr},
        TMdnsCase{"OwnerOctetTooBig",
                  [] {
                      return Ptr({"256", "0", "77", "10", "in-addr", "arpa"}, {"h"});
                  },
                  nullptr},
        TMdnsCase{"OwnerIPv6Reverse",
                  [] {
                      return Ptr({"5", "ip6", "arpa"}, {"h"});
                  },
                  nullptr},
        TMdnsCase{"ControlCharacterInName",
                  [] {
                      // Carries the escape byte 0x1b; one control character is enough to refuse
                      // the whole name.
                      return Ptr({"5", "0", "77", "10", "in-addr", "arpa"}, {"a\x1b[2J", "local"});
                  },
                  nullptr},
        TMdnsCase{"DotInsideALabel",
                  [] {
                      // Joined with dots, this two-label name would read evil.com.x and look like
                      // three labels.
                      return Ptr({"5", "0", "77", "10", "in-addr", "arpa"}, {"evil.com", "x"});
                  },
                  nullptr},
        TMdnsCase{"EmptyTarget",
                  [] {
                      // With no labels, the data is just the zero byte that ends a name.
                      return Ptr({"5", "0", "77", "10", "in-addr", "arpa"}, {});
                  },
                  nullptr},
        TMdnsCase{"OversizeTarget",
                  [] {
                      return Ptr({"5", "0", "77", "10", "in-addr", "arpa"},
                                 {Label63, Label63, Label63, Label63});
                  },
                  nullptr},
        TMdnsCase{"PointerToItself",
                  [] {
                      TWireBytes m;
                      // The owner starts at offset 12 and points to 12, so following it makes no
                      // progress.
                      m.Header(0, Response, 0, 1).Pointer(12);
                      return m.U16(12).U16(1).U32(120).U16(3).Name({"h"});
                  },
                  nullptr},
        TMdnsCase{"PointerLoopThroughALabel",
                  [] {
                      TWireBytes m;
                      // The label "a" is at 12 and the pointer at 14 leads back to 12. Each jump
                      // goes backwards, yet the name would grow as a.a.a without end, so checking
                      // that a pointer leads back from its own position is not enough to stop it.
                      m.Header(0, Response, 1, 1).U8(1).Text("a").Pointer(12).U16(12).U16(1);
                      return m.Pointer(12).U16(12).U16(1).U32(120).U16(3).Name({"h"});
                  },
                  nullptr},
        TMdnsCase{"ForwardPointer",
                  [] {
                      TWireBytes m;
                      // Offset 40 lies after the pointer and also past the message's end, which is
                      // at 30 bytes.
                      m.Header(0, Response, 0, 1).Pointer(40);
                      return m.U16(12).U16(1).U32(120).U16(3).Name({"h"}).Name({"x"});
                  },
                  nullptr},
        TMdnsCase{"ReservedLabelType",
                  [] {
                      TWireBytes m;
                      // The top two bits of 0x41 are 01, neither a plain label (00) nor a pointer
                      // (11).
                      m.Header(0, Response, 0, 1).U8(0x41).Text("x");
                      return m;
                  },
                  nullptr},
        TMdnsCase{"TrailingBytesInRecordData",
                  [] {
                      TWireBytes m;
                      m.Header(0, Response, 0, 1).Name({"5", "0", "77", "10", "in-addr", "arpa"});
                      // The name "h" takes 3 of the 5 data bytes; the data has to end where the
                      // name does.
                      return m.U16(12).U16(1).U32(120).U16(5).Name({"h"}).U16(0);
                  },
                  nullptr},
        TMdnsCase{"MoreAnswersCountedThanPresent",
                  [] {
                      TWireBytes m;
                      m.Header(0, Response, 0, 2).Name({"_x", "local"});
                      m.U16(12).U16(1).U32(120).U16(3).Name({"h"});
                      return m;
                  },
                  nullptr}),
    RowName);

TEST(MdnsAnswerTruncated, EveryShorterCopyIsRefused) {
    const auto whole = Good().Bytes();
    // Shows that the full message is accepted; without this, the loop would also pass if every
    // message were refused.
    ASSERT_TRUE(ParseMdnsReverseAnswer(whole, Host05).has_value());
    for (std::size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(ParseMdnsReverseAnswer(std::span(whole).first(length), Host05).has_value())
            << length;
}

TEST(MdnsQuery, AsksForThePtrOfTheReverseName) {
    TWireBytes expected;
    // Id 7, no flags, one question and no answers. In a question the top class bit asks for a
    // unicast reply, which is what the true argument turns on.
    expected.Header(7, 0, 1, 0).Name({"5", "0", "77", "10", "in-addr", "arpa"}).U16(12).U16(0x8001);
    EXPECT_EQ(BuildMdnsReverseQuery(inet_addr("10.77.0.5"), 7, true), expected.Bytes());
    const auto plain = BuildMdnsReverseQuery(inet_addr("10.77.0.5"), 7, false);
    EXPECT_EQ(std::to_integer<int>(plain.back()), 1); // class IN without the QU bit
}

} // namespace
