/*
 * Checks how UPnP devices are found by SSDP, working on text and addresses made in memory: the
 * search datagram, the LOCATION taken out of a reply, and the split of that URL into address, port
 * and path. The first two suites are tables that pair an input with its result, where nullptr or
 * nullopt means refusal. The last fixture joins these steps by handing datagrams, together with
 * their sender's address, to one TUpnpAnswers. That object remembers which hosts have answered, so
 * the order of the calls in its test matters.
 */
#include "platform/net/SsdpMessage.h"
#include "platform/net/UpnpNames.h"
#include "tests/RowName.h"
#include "tests/platform/net/Ip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the characters without a terminating zero, so the parser sees the datagram's exact
// length. The braces pick the iterator-range constructor, because pointers do not convert to
// std::byte.
std::vector<std::byte> Bytes(const std::string& text) {
    const auto* data = reinterpret_cast<const std::byte*>(text.data());
    return {data, data + text.size()};
}

// A search answer as minidlna sends it, with LOCATION given.
std::string Answer(const std::string& location) {
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1810\r\nDATE: Thu, 24 Dec 2026 10:00:00 "
           "GMT\r\n"
           "ST: upnp:rootdevice\r\nUSN: "
           "uuid:4d696e69-444c-164e-9d41-001122334455::upnp:rootdevice\r\n"
           "EXT:\r\nSERVER: Debian DLNADOC/1.50 UPnP/1.0 MiniDLNA/1.3.0\r\nLOCATION: " +
           location + "\r\nContent-Length: 0\r\n\r\n";
}

struct TSsdpCase {
    const char* Name;
    std::string Datagram;
    const char* Location; // nullptr: refused
};

class SsdpAnswer : public testing::TestWithParam<TSsdpCase> {};

TEST_P(SsdpAnswer, GivesItsLocation) {
    const auto location = ParseSsdpLocation(Bytes(GetParam().Datagram));
    // The streamed *location is evaluated only if the expectation fails, which is just when there
    // is a value to print.
    if (!GetParam().Location) {
        EXPECT_FALSE(location.has_value()) << *location;
        return;
    }
    // Has to stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(*location, GetParam().Location);
}

// The first two rows show what is tolerated: any case in the field name, bare \n line ends, and
// blanks or tabs around the value. Most of the others hold a usable LOCATION and break one thing
// elsewhere, so they show that one bad line refuses the whole datagram. HeadNeverEnds lacks just
// the closing blank line. OverLong carries a URL of 17 + 2048 = 2065 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, SsdpAnswer,
    testing::Values(
        TSsdpCase{"MiniDlna", Answer("http://10.77.0.5:8200/rootDesc.xml"),
                  "http://10.77.0.5:8200/rootDesc.xml"},
        TSsdpCase{"LowerCaseFieldBareLineEnds",
                  "HTTP/1.1 200 OK\nlocation:   http://10.77.0.5/d.xml \t\n\n",
                  "http://10.77.0.5/d.xml"},
        TSsdpCase{"Notify", "NOTIFY * HTTP/1.1\r\nLOCATION: http://10.77.0.5/d.xml\r\n\r\n",
                  nullptr},
        TSsdpCase{"Search", "M-SEARCH * HTTP/1.1\r\nLOCATION: http://10.77.0.5/\r\n\r\n", nullptr},
        TSsdpCase{"NotOk", "HTTP/1.1 404 Not Found\r\nLOCATION: http://10.77.0.5/\r\n\r\n",
                  nullptr},
        TSsdpCase{"NoLocation", "HTTP/1.1 200 OK\r\nST: upnp:rootdevice\r\n\r\n", nullptr},
        TSsdpCase{"EmptyLocation", "HTTP/1.1 200 OK\r\nLOCATION:\r\n\r\n", nullptr},
        TSsdpCase{"HeadNeverEnds", "HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.5/\r\n", nullptr},
        TSsdpCase{"ControlInField", "HTTP/1.1 200 OK\r\nLOCATION: http://10.77.0.5/\x1b[2J\r\n\r\n",
                  nullptr},
        TSsdpCase{"FieldWithoutName",
                  "HTTP/1.1 200 OK\r\n: x\r\nLOCATION: http://10.77.0.5/\r\n\r\n", nullptr},
        TSsdpCase{"SpaceInFieldName", "HTTP/1.1 200 OK\r\nLOCA TION: http://10.77.0.5/\r\n\r\n",
                  nullptr},
        TSsdpCase{"StatusNotDigits", "HTTP/1.1 2x0 OK\r\nLOCATION: http://10.77.0.5/\r\n\r\n",
                  nullptr},
        TSsdpCase{"OverLong", Answer("http://10.77.0.5/" + std::string(2048, 'a')), nullptr},
        TSsdpCase{"Empty", "", nullptr}),
    RowName);

struct TUrlCase {
    const char* Name;
    std::string Location;
    std::optional<THttpTarget> Target;
};

class DescriptionUrl : public testing::TestWithParam<TUrlCase> {};

TEST_P(DescriptionUrl, IsAnAddressPortAndPath) {
    // Compares two optionals, so a refusal row passes when both are empty and needs no branch of
    // its own.
    EXPECT_EQ(ParseDescriptionUrl(GetParam().Location), GetParam().Target);
}

const std::uint32_t Host5 = Ip("10.77.0.5");

// A missing port becomes 80 and a missing path "/". For ":80?a=1#top" the fragment is cut and a
// slash is put before the query, giving "/?a=1". Ports run from 1 to 65535, in plain digits
// without a sign. The host has to be four decimal octets up to 255 without leading zeros, so names
// and IPv6 are refused. A blank or line break in the path is refused because the path is meant for
// a request line. PathTooLong has a path of 1 + 1024 = 1025 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionUrl,
    testing::Values(
        TUrlCase{"PortAndPath", "http://10.77.0.5:8200/rootDesc.xml",
                 THttpTarget{Host5, 8200, "/rootDesc.xml"}},
        TUrlCase{"DefaultPort", "http://10.77.0.5/desc", THttpTarget{Host5, 80, "/desc"}},
        TUrlCase{"NoPath", "HTTP://10.77.0.5:49152", THttpTarget{Host5, 49152, "/"}},
        TUrlCase{"QueryKeptFragmentDropped", "http://10.77.0.5:80?a=1#top",
                 THttpTarget{Host5, 80, "/?a=1"}},
        TUrlCase{"HighestPort", "http://10.77.0.5:65535/", THttpTarget{Host5, 65535, "/"}},
        TUrlCase{"PortZero", "http://10.77.0.5:0/", std::nullopt},
        TUrlCase{"PortTooHigh", "http://10.77.0.5:65536/", std::nullopt},
        TUrlCase{"PortEmpty", "http://10.77.0.5:/", std::nullopt},
        TUrlCase{"PortSigned", "http://10.77.0.5:+80/", std::nullopt},
        TUrlCase{"HostName", "http://tv.local:8200/desc.xml", std::nullopt},
        TUrlCase{"UserName", "http://admin@10.77.0.5/", std::nullopt},
        TUrlCase{"Ipv6", "http://[fe80::1]:80/", std::nullopt},
        TUrlCase{"OctetTooHigh", "http://10.77.0.256/", std::nullopt},
        TUrlCase{"LeadingZero", "http://10.77.0.05/", std::nullopt},
        TUrlCase{"ThreeOctets", "http://10.77.5/", std::nullopt},
        TUrlCase{"FiveOctets", "http://10.77.0.5.1/", std::nullopt},
        TUrlCase{"Https", "https://10.77.0.5/", std::nullopt},
        TUrlCase{"File", "file:///etc/passwd", std::nullopt},
        TUrlCase{"BlankInPath", "http://10.77.0.5/a b", std::nullopt},
        TUrlCase{"LineBreakInPath", "http://10.77.0.5/a\r\nHost: x", std::nullopt},
        TUrlCase{"PathTooLong", "http://10.77.0.5/" + std::string(1024, 'a'), std::nullopt}),
    RowName);

TEST(SsdpSearch, AsksForRootDevicesWithTheLeastWait) {
    // The whole text is compared, which pins the order of the fields, the quotes around
    // ssdp:discover, the decimal port in HOST and the blank line that ends the request.
    const std::string search = BuildSsdpSearch(Ip("239.255.255.250"), 1900);
    EXPECT_EQ(search, "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"
                      "MAN: \"ssdp:discover\"\r\nMX: 1\r\nST: upnp:rootdevice\r\n\r\n");
}

class UpnpAnswers : public testing::Test {
protected:
    TDeviceQueryPlan Plan{
        2, Ip("10.77.0.100"), {Ip("10.77.0.5"), Ip("10.77.0.9")}, {Ip("10.77.0.5")}};
    // Declared after Plan because members are initialised in declaration order and this one is
    // built from it.
    TUpnpAnswers Answers{Plan};
};

TEST_F(UpnpAnswers, FetchesOnlyFromTheAnsweringHostInUseOnce) {
    const auto target = Answers.Take(Host5, Bytes(Answer("http://10.77.0.5:8200/rootDesc.xml")));
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(*target, (THttpTarget{Host5, 8200, "/rootDesc.xml"}));
    EXPECT_TRUE(Answers.Answered(Host5));
    // The second search's answer, and one from a device that points elsewhere.
    EXPECT_FALSE(Answers.Take(Host5, Bytes(Answer("http://10.77.0.5:8200/rootDesc.xml"))));
    EXPECT_FALSE(Answers.Take(Ip("10.77.0.9"), Bytes(Answer("http://10.77.0.5:8200/x.xml"))));
    EXPECT_FALSE(Answers.Take(Ip("10.77.0.9"), Bytes(Answer("http://192.0.2.1:80/x.xml"))));
    EXPECT_FALSE(Answers.Answered(Ip("10.77.0.9")));
    // An address not in use, even naming itself.
    EXPECT_FALSE(Answers.Take(Ip("10.77.0.7"), Bytes(Answer("http://10.77.0.7/x.xml"))));
    // A malformed answer does not use up the host's one fetch.
    EXPECT_FALSE(Answers.Take(Ip("10.77.0.9"), Bytes("HTTP/1.1 200 OK\r\n\r\n")));
    // Succeeds after three refused answers from the same host, so refusals for a foreign URL leave
    // its fetch open too.
    EXPECT_TRUE(Answers.Take(Ip("10.77.0.9"), Bytes(Answer("http://10.77.0.9/x.xml"))));
}

} // namespace
