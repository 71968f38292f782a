// One request and its answer over a local stream socket: read to the server's close or to the
// caller's end, bounded in time and size.
#include "platform/net/UnixStreamExchange.h"

#include "tests/ScratchDir.h"
#include "tests/UnixSocketServer.h"

#include <gtest/gtest.h>

namespace {

class UnixStreamExchange : public ScratchDir {};

// With empty options there is no test for completeness, so the server's close is what ends the
// answer.
TEST_F(UnixStreamExchange, ReadsTheAnswerToTheServersClose) {
    const std::string path = PathOf("socket");
    TUnixSocketServer server(path, [](const std::string& request) { return "got " + request; });
    ASSERT_TRUE(server.Listening());
    const auto answer = ExchangeOverUnixSocket(path, "{ask}", {});
    ASSERT_TRUE(answer) << answer.Reason();
    EXPECT_EQ(*answer, "got {ask}");
}

TEST_F(UnixStreamExchange, EndsWhereTheCallerFindsTheAnswerComplete) {
    const std::string path = PathOf("socket");
    // The answer has to be ended by the caller's check here: it looks at the text received and is
    // satisfied by the closing brace.
    TUnixSocketServer server(
        path, [](const std::string&) { return "{done}"; }, true);
    const auto answer = ExchangeOverUnixSocket(
        path, "{ask}", {.Complete = [](std::string_view text) { return text.ends_with('}'); }});
    ASSERT_TRUE(answer) << answer.Reason();
    EXPECT_EQ(*answer, "{done}");
}

TEST_F(UnixStreamExchange, ServerThatHoldsItsAnswerIsATimeOut) {
    const std::string path = PathOf("socket");
    TUnixSocketServer server(
        path, [](const std::string&) { return ""; }, true);
    // The server's answer is empty, so nothing arrives to complete the exchange and the 200 ms run
    // out. The short limit also keeps the test quick.
    const auto answer =
        ExchangeOverUnixSocket(path, "{ask}", {.Timeout = std::chrono::milliseconds(200)});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.Reason(), path + ": no answer in time");
}

TEST_F(UnixStreamExchange, AnswerAboveTheBoundIsRefused) {
    const std::string path = PathOf("socket");
    TUnixSocketServer server(path, [](const std::string&) { return std::string(3 << 20, 'x'); });
    // The server sends 3 MiB against a bound of 1 MiB. The expected reason names the bound, so the
    // two have to change together.
    const auto answer = ExchangeOverUnixSocket(path, "{ask}", {.MaxAnswer = 1 << 20});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.Reason(), path + ": an answer larger than 1 MiB");
}

TEST_F(UnixStreamExchange, NoServerIsTheSystemsReason) {
    // Nothing was created at this path, so connecting fails with ENOENT. The error number is
    // compared rather than the text.
    const auto answer = ExchangeOverUnixSocket(PathOf("none"), "{ask}", {});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.Err().Errno, ENOENT);
}

} // namespace
