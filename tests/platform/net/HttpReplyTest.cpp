/*
 * Feeds raw bytes to ReadHttpReply, with a flag for whether the connection has ended, and checks
 * the verdict: Done with a body, More when further bytes are needed, or Refused. Each table row
 * runs through the one Reads body. The same bytes can give different verdicts depending on the
 * flag. A separate test compares the request text from BuildHttpGet byte for byte.
 */
#include "platform/net/HttpReply.h"
#include "tests/RowName.h"
#include "tests/platform/net/Ip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TState = THttpReply::TState;

struct TReplyCase {
    const char* Name;
    std::string Received;
    // True once the peer has sent its last byte. Four body bytes under a Content-Length of 9 are
    // More while this is false, and Done once it is true.
    bool Ended;
    TState State;
    const char* Body = "";
};

class HttpReply : public testing::TestWithParam<TReplyCase> {};

TEST_P(HttpReply, Reads) {
    const THttpReply reply = ReadHttpReply(GetParam().Received, GetParam().Ended);
    EXPECT_EQ(reply.State, GetParam().State);
    // Rows expecting More or Refused leave Body at its default; what the reply's body holds then
    // is not pinned.
    if (GetParam().State == TState::Done) {
        EXPECT_EQ(reply.Body, GetParam().Body);
    }
}

// Stops before the blank line that ends the head, so a row adds its headers or a bare line end.
const std::string Ok = "HTTP/1.1 200 OK\r\n";

// Chunk sizes are hexadecimal and text after a semicolon is ignored: 4 takes "<roo", 3;x=1 takes
// "t/>" and 0 ends the body. The end chunk suffices without its closing blank line. Bytes past
// Content-Length are dropped, so a length of 5 leaves out "extra". An unfinished head of over 9000
// bytes is refused instead of waited for.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpReply,
    testing::Values(
        TReplyCase{"LengthComplete", Ok + "Content-Length: 5\r\n\r\n<a/>\nextra", false,
                   TState::Done, "<a/>\n"},
        TReplyCase{"LengthShortStillOpen", Ok + "Content-Length: 9\r\n\r\n<a/>", false,
                   TState::More},
        TReplyCase{"LengthShortEnded", Ok + "Content-Length: 9\r\n\r\n<a/>", true, TState::Done,
                   "<a/>"},
        TReplyCase{"LengthNotANumber", Ok + "Content-Length: 5x\r\n\r\n<a/>\n", false,
                   TState::Refused},
        TReplyCase{"LengthNegative", Ok + "Content-Length: -1\r\n\r\n", false, TState::Refused},
        TReplyCase{"LengthHuge", Ok + "Content-Length: 99999999999999999999\r\n\r\n", false,
                   TState::Refused},
        TReplyCase{"ToCloseOpen", Ok + "\r\n<root>", false, TState::More},
        TReplyCase{"ToCloseEnded", Ok + "\r\n<root/>", true, TState::Done, "<root/>"},
        TReplyCase{"Http10", "HTTP/1.0 200 OK\n\n<r/>", true, TState::Done, "<r/>"},
        TReplyCase{"Chunked",
                   Ok + "Transfer-Encoding: chunked\r\n\r\n4\r\n<roo\r\n3;x=1\r\nt/>\r\n0\r\n\r\n",
                   false, TState::Done, "<root/>"},
        TReplyCase{"ChunkedUpperCase", Ok + "transfer-encoding: Chunked\r\n\r\n2\r\nab\r\n0\r\n",
                   false, TState::Done, "ab"},
        TReplyCase{"ChunkedCutEnded", Ok + "Transfer-Encoding: chunked\r\n\r\n8\r\n<root", true,
                   TState::Done, "<root"},
        TReplyCase{"ChunkedCutOpen", Ok + "Transfer-Encoding: chunked\r\n\r\n8\r\n<root", false,
                   TState::More},
        TReplyCase{"ChunkSizeNotHex", Ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n", false,
                   TState::Refused},
        TReplyCase{"ChunkSizeHuge", Ok + "Transfer-Encoding: chunked\r\n\r\nffffffffffff\r\n",
                   false, TState::Refused},
        TReplyCase{"ChunkWithoutItsLineEnd",
                   Ok + "Transfer-Encoding: chunked\r\n\r\n2\r\nabXY0\r\n\r\n", false,
                   TState::Refused},
        TReplyCase{"OtherCoding", Ok + "Transfer-Encoding: gzip\r\n\r\nxx", true, TState::Refused},
        TReplyCase{"NotFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false,
                   TState::Refused},
        TReplyCase{"Redirect", "HTTP/1.1 302 Found\r\nLocation: http://192.0.2.1/\r\n\r\n", false,
                   TState::Refused},
        TReplyCase{"HeadIncomplete", Ok + "Content-Le", false, TState::More},
        TReplyCase{"HeadIncompleteEnded", Ok + "Content-Le", true, TState::Refused},
        TReplyCase{"HeadTooLong", Ok + "X: " + std::string(9000, 'a'), false, TState::Refused},
        TReplyCase{"NotHttp", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, TState::Refused},
        TReplyCase{"Nothing", "", true, TState::Refused}),
    RowName);

TEST(HttpGet, AsksTheAddressItselfAndCloses) {
    // Connection: close lets the end of the connection delimit a reply that states no length, as
    // in the ToCloseEnded row.
    EXPECT_EQ(BuildHttpGet(THttpTarget{Ip("10.77.0.5"), 8200, "/rootDesc.xml"}),
              "GET /rootDesc.xml HTTP/1.1\r\nHost: 10.77.0.5:8200\r\nConnection: close\r\n"
              "Accept: text/xml, application/xml\r\n\r\n");
}

} // namespace
