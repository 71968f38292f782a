#pragma once

#include "platform/net/SsdpMessage.h"

#include <cstddef>
#include <string>
#include <string_view>

// A bounded HTTP/1.1 GET of one small document (a device description) and its reply.
namespace HttpLimits {
constexpr std::size_t MaxReply = 64 * 1024; // head and body as received, chunk sizes included
} // namespace HttpLimits

// GET of target.Path with Host: ADDRESS:PORT and Connection: close.
std::string BuildHttpGet(const THttpTarget& target);

struct THttpReply {
    enum class TState { More, Done, Refused };
    TState State = TState::More;
    std::string Body;
};

// What the bytes received so far make of a reply. ended: nothing more will be read (the peer
// closed, MaxReply bytes came, or time is up); the body that came by then is taken, cut or
// not, as a device that sends more than fits is read up to the bound. More: the reply is not
// complete yet. Refused: a malformed head, a status other than 200, a length or chunk size
// that is not a number, a coding other than chunked, or no complete head when ended.
THttpReply ReadHttpReply(std::string_view received, bool ended);
