/*
 * Tests how a device that announces itself under a machine-like host name gets a readable one from
 * its own mDNS services. TMdnsInstances holds the device, hands out questions and takes the
 * answers step by step: service types, then instances of a type, then the server behind an
 * instance. An instance name is given out once its server proves to be the held host; otherwise
 * Leftovers returns the host name. The helpers build single records, which Message joins into one
 * response.
 */
#include "DnsTestBytes.h"

#include "platform/net/MdnsServices.h"
#include "tests/RowName.h"
#include "tests/platform/net/Ip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TMachineCase {
    const char* Name;
    const char* HostName;
    bool MachineLike;
};

class MachineLikeName : public testing::TestWithParam<TMachineCase> {};

TEST_P(MachineLikeName, Classifies) {
    EXPECT_EQ(IsMachineLikeName(GetParam().HostName), GetParam().MachineLike);
}

// Twelve hex digits in a row in the first label are enough: 1c2d3e4f5a6b counts, while 1c2d3e4f5a6
// with eleven does not. The g in 1c2d3e4f5g6b7c8d9e splits it into runs of nine and eight. A long
// run after the first dot is ignored, and so is a name made of hex letters without a decimal
// digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, MachineLikeName,
    testing::Values(TMachineCase{"Uuid", "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b.local", true},
                    TMachineCase{"UpperCaseUuid", "3F2A9C1E-5B7D-4E8F-9A0B-1C2D3E4F5A6B", true},
                    TMachineCase{"WordThenSerial", "Android-1c2d3e4f5a6b.local", true},
                    TMachineCase{"MacWithoutColons", "001122334455.local", true},
                    TMachineCase{"ElevenDigits", "tv-1c2d3e4f5a6.local", false},
                    TMachineCase{"HexLettersOnly", "deadbeef-cafe-face.local", false},
                    TMachineCase{"PersonsName", "living-room-tv.local", false},
                    TMachineCase{"ShortNumber", "nas100.local", false},
                    TMachineCase{"OnlyInALaterLabel", "tv.1c2d3e4f5a6b7c8d", false},
                    TMachineCase{"RunBrokenByALetter", "1c2d3e4f5g6b7c8d9e", false},
                    TMachineCase{"Empty", "", false}),
    RowName);

constexpr int Response = 0x8400;
constexpr int CacheFlushIn = 0x8001;

// One record: owner, type, TTL and a name as the data (an SRV's with its priority, weight and
// port before it).
TWireBytes Record(std::initializer_list<std::string> owner, int type,
                  std::initializer_list<std::string> target, std::uint32_t ttl = 120) {
    // Encoded before the record itself, whose length field precedes the data.
    TWireBytes data;
    if (type == 33)
        data.U16(0).U16(0).U16(80);
    data.Name(target);
    TWireBytes r;
    r.Name(owner).U16(type).U16(CacheFlushIn).U32(ttl).U16(int(data.Size()));
    return r.Append(data);
}

std::vector<std::byte> Message(std::initializer_list<TWireBytes> records) {
    TWireBytes m;
    // Takes the answer count from the list, so the header agrees with the records that follow.
    m.Header(0, Response, 0, int(records.size()));
    for (const auto& record : records)
        m.Append(record);
    return m.Bytes();
}

const std::string Uuid = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";
const std::uint32_t Tv = Ip("10.77.0.9");

// Answers the DNS-SD question for all service types with one type, _http._tcp.local. Instances are
// taken up only for types listed like this.
TWireBytes Types() {
    return Record({"_services", "_dns-sd", "_udp", "local"}, 12, {"_http", "_tcp", "local"});
}
// Leads from the service type to one instance of it. A ttl of 0 withdraws the instance.
TWireBytes Instance(const std::string& label, std::uint32_t ttl = 120) {
    return Record({"_http", "_tcp", "local"}, 12, {label, "_http", "_tcp", "local"}, ttl);
}
// Leads from an instance to the host that serves it; this is the link that is compared with the
// held host name.
TWireBytes Server(const std::string& label, const std::string& host) {
    return Record({label, "_http", "_tcp", "local"}, 33, {host, "local"});
}

class MdnsInstances : public testing::Test {
protected:
    // Each test starts with the device held under its UUID host name, so the first question is
    // already waiting.
    MdnsInstances() { Instances.Hold(Tv, Uuid + ".local"); }

    // The question names asked of the device since the last call, as their first label.
    std::vector<std::string> Asked() {
        std::vector<std::string> firsts;
        for (const auto& [address, question] : Instances.Questions()) {
            EXPECT_EQ(address, Tv);
            // The DNS header takes 12 bytes, so byte 12 is the length of the first label and its
            // text starts at 13.
            const auto length = std::to_integer<std::size_t>(question.at(12));
            firsts.emplace_back(reinterpret_cast<const char*>(question.data() + 13), length);
        }
        return firsts;
    }

    TMdnsInstances Instances;
};

TEST_F(MdnsInstances, AsksTypesThenInstancesThenServersAndTakesTheDevicesOwn) {
    EXPECT_EQ(Asked(), std::vector<std::string>{"_services"});
    EXPECT_FALSE(Instances.Take(Tv, Message({Types()})));
    // The listed type leads to a question for its instances.
    EXPECT_EQ(Asked(), std::vector<std::string>{"_http"});
    // Another host's service first, then the device's own, whose server comes later.
    EXPECT_FALSE(Instances.Take(Tv, Message({Instance("Proxied"), Server("Proxied", "other"),
                                             Instance("Living Room TV")})));
    // "Proxied" needs no question, because its server came in the same message and is another
    // host. The device's own instance is still without one.
    EXPECT_EQ(Asked(), std::vector<std::string>{"Living Room TV"});
    // The server's host is the held name, which settles the device: the instance label is returned
    // and nothing is left over.
    EXPECT_EQ(Instances.Take(Tv, Message({Server("Living Room TV", Uuid)})), "Living Room TV");
    EXPECT_TRUE(Instances.Leftovers().empty());
    EXPECT_FALSE(Instances.Take(Tv, Message({Server("Living Room TV", Uuid)}))) << "given twice";
}

TEST_F(MdnsInstances, TakesAnInstanceWhoseServerCameAlong) {
    EXPECT_FALSE(Instances.Take(Tv, Message({Types()})));
    EXPECT_EQ(Instances.Take(Tv, Message({Instance("Den"), Server("Den", Uuid)})), "Den");
}

struct TRefusedCase {
    const char* Name;
    std::vector<std::byte> Message;
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
class MdnsInstancesRefused : public MdnsInstances,
                             public testing::WithParamInterface<TRefusedCase> {};

TEST_P(MdnsInstancesRefused, KeepsTheHostName) {
    // Makes _http a known type first, so a row is refused for its own reason and not for an
    // unlisted type; TypeNeverListed uses _ipp to get exactly that.
    ASSERT_FALSE(Instances.Take(Tv, Message({Types()})));
    EXPECT_FALSE(Instances.Take(Tv, GetParam().Message));
    const auto left = Instances.Leftovers();
    ASSERT_EQ(left.size(), 1u);
    // A refusal does not lose the device: it comes back with the host name it was held under.
    EXPECT_EQ(left[0], std::pair(Tv, Uuid + ".local"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MdnsInstancesRefused,
    testing::Values(
        TRefusedCase{"ServedByAnotherHost", Message({Instance("TV"), Server("TV", "other")})},
        TRefusedCase{"MachineLikeInstance", Message({Instance("Chromecast-1c2d3e4f5a6b"),
                                                     Server("Chromecast-1c2d3e4f5a6b", Uuid)})},
        TRefusedCase{"ControlInInstance",
                     Message({Instance("a\x1b[2Jb"), Server("a\x1b[2Jb", Uuid)})},
        TRefusedCase{"Goodbye", Message({Instance("TV", 0), Server("TV", Uuid)})},
        TRefusedCase{"TypeNeverListed",
                     Message({Record({"_ipp", "_tcp", "local"}, 12, {"P", "_ipp", "_tcp", "local"}),
                              Record({"P", "_ipp", "_tcp", "local"}, 33, {Uuid, "local"})})},
        TRefusedCase{"Truncated",
                     [] {
                         auto bytes = Message({Instance("TV"), Server("TV", Uuid)});
                         // Cuts into the host name at the end of the SRV record, so its stated
                         // data length runs past the message.
                         bytes.resize(bytes.size() - 3);
                         return bytes;
                     }()}),
    RowName);

TEST_F(MdnsInstances, AsksNoMoreThanItsBoundOfOneDevice) {
    TWireBytes m;
    m.Header(0, Response, 0, 20);
    for (int i = 0; i < 20; ++i)
        m.Append(Record({"_services", "_dns-sd", "_udp", "local"}, 12,
                        {"_t" + std::to_string(i), "_tcp", "local"}));
    // Draws the opening _services question, so that the next count covers the type questions
    // alone.
    Asked();
    EXPECT_FALSE(Instances.Take(Tv, m.Bytes()));
    // Of 20 listed types, 8 are asked about.
    EXPECT_EQ(Asked().size(), 8u);
    TWireBytes many;
    many.Header(0, Response, 0, 40);
    for (int i = 0; i < 40; ++i)
        many.Append(Record({"_t0", "_tcp", "local"}, 12,
                           {"I" + std::to_string(i), "_t0", "_tcp", "local"}));
    // The instances arrive without servers, so each would need a question of its own; 16 of the 40
    // get one. They belong to _t0, the first type listed.
    EXPECT_FALSE(Instances.Take(Tv, many.Bytes()));
    EXPECT_EQ(Asked().size(), 16u);
}

TEST_F(MdnsInstances, AnswersOfOtherDevicesAndUnheldDevicesAreNotTaken) {
    Instances.Take(Tv, Message({Types()}));
    // The records would settle the held device, but they come from another address, and the sender
    // decides whose answer it is.
    EXPECT_FALSE(Instances.Take(Ip("10.77.0.5"), Message({Instance("TV"), Server("TV", Uuid)})));
    EXPECT_FALSE(Instances.Holds(Ip("10.77.0.5")));
    EXPECT_TRUE(Instances.Holds(Tv));
}

} // namespace
