#pragma once

#include "platform/base/Result.h"

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

// Reads one frame after another with receive (a non-blocking read: a length, or -1 with
// errno) and hands each length to take, until none waits or most were read. An error when the
// link has failed: a pending socket error, the interface gone down.
template <typename TReceive, typename TTake>
TResult<void> ReadFrames(std::size_t most, TReceive receive, TTake take) {
    for (std::size_t read = 0; read < most; ++read) {
        const ssize_t got = receive();
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return {};
            if (errno == EINTR)
                continue;
            return SystemError("receive", errno);
        }
        take(static_cast<std::size_t>(got));
    }
    return {};
}
