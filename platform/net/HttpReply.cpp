/*
 * Writes a GET request and judges the bytes received so far in answer to it. ReadHttpReply keeps
 * nothing between calls: it needs everything received from the start, and whether the stream has
 * ended, and parses anew each time. After a complete head with status 200, the body's end comes
 * from the chunked coding, the content length or the end of the stream, in that order of
 * preference.
 */
#include "platform/net/HttpReply.h"

#include "platform/net/AsciiText.h"
#include "platform/net/HttpHead.h"
#include "platform/net/IPv4Text.h"

#include <algorithm>
#include <charconv>

namespace {

using TState = THttpReply::TState;

THttpReply Refused() {
    return {TState::Refused, {}};
}

bool HeadEnded(std::string_view received) {
    return received.find("\n\r\n") != std::string_view::npos ||
           received.find("\n\n") != std::string_view::npos;
}

// A number of at most 7 digits in base 10 or 16, the whole text.
std::optional<std::size_t> SizeOf(std::string_view text, int base) {
    // Seven hex digits stay below 2^28, so the value fits even a 32-bit size_t; "1a" in base 16
    // gives 26.
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The chunked coding (RFC 9112, 7.1): a hexadecimal size, maybe extensions, CRLF, the data,
// CRLF; a size of 0 ends the body (trailer fields are not needed and not read).
THttpReply Unchunk(std::string_view body, bool ended) {
    THttpReply reply;
    while (true) {
        const std::size_t lineEnd = body.find('\n');
        if (lineEnd == std::string_view::npos)
            break;
        std::string_view line = body.substr(0, lineEnd);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto size = SizeOf(line.substr(0, line.find(';')), 16);
        if (!size)
            return Refused();
        if (*size == 0) {
            reply.State = TState::Done;
            return reply;
        }
        body.remove_prefix(lineEnd + 1);
        reply.Body.append(body.substr(0, *size));
        if (body.size() < *size)
            break;
        body.remove_prefix(*size);
        // The line break after the data may not have arrived yet: with fewer than 2 bytes left the
        // loop stops, with 2 or more and no break the reply is refused.
        if (body.starts_with("\r\n"))
            body.remove_prefix(2);
        else if (body.starts_with("\n"))
            body.remove_prefix(1);
        else if (body.size() >= 2)
            return Refused();
        else
            break;
    }
    reply.State = ended ? TState::Done : TState::More;
    return reply;
}

} // namespace

// "Connection: close" asks the server to end the stream after its answer, which is how
// ReadHttpReply knows the end of a body without a length.
std::string BuildHttpGet(const THttpTarget& target) {
    return "GET " + target.Path +
           " HTTP/1.1\r\n"
           "Host: " +
           DottedIPv4(target.Address) + ":" + std::to_string(target.Port) +
           "\r\n"
           "Connection: close\r\n"
           "Accept: text/xml, application/xml\r\n"
           "\r\n";
}

THttpReply ReadHttpReply(std::string_view received, bool ended) {
    // ParseHttpHead gives nullopt for an unfinished head and a malformed one alike; testing for
    // the end first keeps a head that is still arriving from being refused.
    if (!HeadEnded(received.substr(0, HttpLimits::MaxHead)))
        return ended || received.size() >= HttpLimits::MaxHead ? Refused() : THttpReply{};
    const auto head = ParseHttpHead(received);
    if (!head || head->Status != 200)
        return Refused();
    const std::string_view body = received.substr(head->Length);
    if (const auto coding = head->Field("transfer-encoding")) {
        if (!SameLetters(*coding, "chunked"))
            return Refused();
        return Unchunk(body, ended);
    }
    if (const auto length = head->Field("content-length")) {
        const auto size = SizeOf(*length, 10);
        if (!size)
            return Refused();
        // With a length of 5, 7 bytes are cut to 5; 3 bytes become the body only once the stream
        // has ended.
        if (body.size() >= *size)
            return {TState::Done, std::string(body.substr(0, *size))};
    }
    if (!ended)
        return {};
    return {TState::Done, std::string(body)};
}
