// Kea's control socket: its answers to lease4-get-all and config-get read into leases, pools
// and reservations, and both asked of a socket.
#include "scan/dhcp/KeaControl.h"

#include "DhcpSamples.h"
#include "tests/RowName.h"
#include "tests/ScratchDir.h"
#include "tests/UnixSocketServer.h"

#include <gtest/gtest.h>

namespace {

// Lease 105 ends at cltt plus valid-lft: 1799046000 + 600 = 1799046600. 106 is in state 1 and must
// drop out; 107 has the largest 32-bit lifetime, read as no expiry, and an empty hw-address, read
// as no MAC.
const char* const LeasesAnswer =
    R"({"arguments": {"leases": [)"
    R"({"cltt": 1799046000, "hostname": "host5", "hw-address": "02:6c:76:00:00:05",)"
    R"( "ip-address": "10.77.0.105", "state": 0, "subnet-id": 1, "valid-lft": 600},)"
    R"({"cltt": 1799046000, "hostname": "", "hw-address": "02:6c:76:00:00:06",)"
    R"( "ip-address": "10.77.0.106", "state": 1, "subnet-id": 1, "valid-lft": 600},)"
    R"({"cltt": 1799046000, "hostname": "", "hw-address": "",)"
    R"( "ip-address": "10.77.0.107", "state": 0, "subnet-id": 1, "valid-lft": 4294967295}]},)"
    R"( "result": 0, "text": "3 IPv4 lease(s) found."})";

const char* const ConfigAnswer =
    R"({"arguments": {"Dhcp4": {"subnet4": [{"id": 1, "subnet": "10.77.0.0/24",)"
    R"( "pools": [{"pool": "10.77.0.100 - 10.77.0.150"}, {"pool": "10.77.0.192/28"}],)"
    R"( "reservations": [{"hw-address": "02:6c:76:00:00:09", "ip-address": "10.77.0.9",)"
    R"( "hostname": "printer"}, {"hw-address": "02:6c:76:00:00:0a", "hostname": "x"}]}],)"
    R"( "shared-networks": [{"name": "s", "subnet4": [{"subnet": "10.77.1.0/24",)"
    R"( "pools": [{"pool": "10.77.1.5-10.77.1.6"}]}]}],)"
    R"( "reservations": [{"ip-address": "10.77.2.1", "hostname": "global"}]}, "hash": "ab"},)"
    R"( "result": 0})";

const char* const ExpectedLeases = "10.77.0.105 02:6c:76:00:00:05 host5 until 1799046600\n"
                                   "10.77.0.107 - - until never\n";
const char* const ExpectedConfig =
    "pool 10.77.0.100-10.77.0.150\npool 10.77.0.192-10.77.0.207\npool 10.77.1.5-10.77.1.6\n"
    "host 10.77.0.9 02:6c:76:00:00:09 printer\nhost 10.77.2.1 - global\n";

TEST(KeaAnswers, LeasesInTheDefaultStateAreLeases) {
    const auto leases = ParseKeaLeasesAnswer(LeasesAnswer);
    ASSERT_TRUE(leases) << leases.Reason();
    EXPECT_EQ(LeaseSummary(*leases), ExpectedLeases);
}

TEST(KeaAnswers, PoolsAndReservationsOfEverySubnet) {
    const auto config = ParseKeaConfigAnswer(ConfigAnswer);
    ASSERT_TRUE(config) << config.Reason();
    EXPECT_EQ(ConfigSummary(*config), ExpectedConfig);
}

struct TAnswerCase {
    const char* Name;
    const char* Answer;
    const char* Outcome; // the leases, or "error: " and the reason
};

class KeaLeasesAnswer : public testing::TestWithParam<TAnswerCase> {};

TEST_P(KeaLeasesAnswer, ReadsTo) {
    const auto leases = ParseKeaLeasesAnswer(GetParam().Answer);
    // A failure becomes text as well, so one comparison covers both outcomes; an answer with no
    // leases gives an empty string.
    EXPECT_EQ(leases ? LeaseSummary(*leases) : "error: " + leases.Reason(), GetParam().Outcome);
}

// Result 3 without arguments means no leases and is no error, while result 2 passes on the
// server's text. An answer wrapped in a list is read from its element, where 5 + 10 gives the
// expiry 15; an empty list has no element to read and fails.
INSTANTIATE_TEST_SUITE_P(
    Answers, KeaLeasesAnswer,
    testing::Values(
        TAnswerCase{"EmptyIsNoLease", R"({"result": 3, "text": "0 IPv4 lease(s) found."})", ""},
        TAnswerCase{"ThroughTheControlAgentAList",
                    R"([{"result": 0, "arguments": {"leases": [{"ip-address": "10.0.0.1",)"
                    R"( "cltt": 5, "valid-lft": 10}]}}])",
                    "10.0.0.1 - - until 15\n"},
        TAnswerCase{"WithoutTheHook",
                    R"({"result": 2, "text": "'lease4-get-all' command not supported."})",
                    "error: the server said: 'lease4-get-all' command not supported."},
        TAnswerCase{"Cut", R"({"result": 0, "arguments": {"leases": [{"ip-addr)",
                    "error: not JSON: unterminated string"},
        TAnswerCase{"NoResult", R"({"arguments": {}})", "error: an answer without a result"},
        TAnswerCase{"EmptyList", "[]", "error: an empty answer"},
        TAnswerCase{"LeaseOfNoAddress",
                    R"({"result": 0, "arguments": {"leases": [{"ip-address": "fe80::1"}]}})",
                    "error: a lease of no IPv4 address"}),
    RowName);

// Brackets inside strings do not count. The first object below ends in a brace that is text, and
// the second closes just its inner object; in the third an escaped quote keeps the string open, so
// the brace after it is text too and only the last one closes the object.
TEST(KeaAnswers, CompleteOnceTheOuterValueCloses) {
    EXPECT_FALSE(KeaAnswerComplete(""));
    EXPECT_FALSE(KeaAnswerComplete(R"({"text": "}")"));
    EXPECT_FALSE(KeaAnswerComplete(R"({"a": {"b": 1})"));
    EXPECT_TRUE(KeaAnswerComplete(R"({"text": "\"}", "a": [1]})"));
    EXPECT_TRUE(KeaAnswerComplete(R"([{"result": 0}])"));
}

class KeaSocket : public ScratchDir {};

TEST_F(KeaSocket, AsksForLeasesAndConfigurationEachOnAConnection) {
    const std::string path = PathOf("kea4-ctrl-socket");
    // Compares the whole request, so a command sent in any other form gets result 2 instead of the
    // data expected below.
    TUnixSocketServer kea(path, [](const std::string& request) -> std::string {
        if (request == KeaLeasesCommand)
            return LeasesAnswer;
        if (request == KeaConfigCommand)
            return ConfigAnswer;
        return R"({"result": 2, "text": "unknown"})";
    });
    // A socket that could not be set up ends the test here instead of looking like a failure of
    // AskKea.
    ASSERT_TRUE(kea.Listening());
    const auto known = AskKea(path);
    ASSERT_TRUE(known) << known.Reason();
    EXPECT_EQ(LeaseSummary(known->Leases), ExpectedLeases);
    EXPECT_EQ(ConfigSummary(known->Config), ExpectedConfig);
    // Sending both commands over one connection would leave this at 1.
    EXPECT_EQ(kea.Connections(), 2);
}

TEST_F(KeaSocket, FailedCommandNamesTheSocketAndTheCommand) {
    const std::string path = PathOf("kea4-ctrl-socket");
    // Every command gets this error; the reason expected below is that of the leases command,
    // after the socket's path.
    TUnixSocketServer kea(
        path, [](const std::string&) -> std::string { return R"({"result": 1, "text": "busy"})"; });
    const auto known = AskKea(path);
    ASSERT_FALSE(known);
    EXPECT_EQ(known.Reason(), path + ": lease4-get-all: the server said: busy");
}

} // namespace
