#pragma once

// One request and its answer over a local (UNIX) stream socket, as a server's control socket
// takes them: the request written whole, the answer read until the server closes, or until the
// caller finds it complete, within one deadline and a size bound.
#include "platform/base/Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct TUnixExchange {
    std::chrono::milliseconds Timeout{5000}; // from the connect to the last byte of the answer
    std::size_t MaxAnswer = 64 * 1024 * 1024;
    // Whether the answer read so far is all of it, for a server that keeps the connection open.
    std::function<bool(std::string_view answer)> Complete;
};

TResult<std::string> ExchangeOverUnixSocket(const std::string& path, std::string_view request,
                                            const TUnixExchange& exchange);
