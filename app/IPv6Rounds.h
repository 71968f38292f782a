#pragma once

#include "platform/net/IPv6Finder.h"

#include <map>
#include <memory>
#include <string>
#include <thread>

// The IPv6 rounds of one run: one per interface its networks are on, each on a thread of its
// own beside the probes and the names. The run owns them: each is joined when its finding is
// asked for, and the destructor joins any still under way.
class TIPv6Rounds {
public:
    TIPv6Rounds() = default;
    ~TIPv6Rounds();
    TIPv6Rounds(const TIPv6Rounds&) = delete;
    TIPv6Rounds& operator=(const TIPv6Rounds&) = delete;

    // A round on interface, unless one was started there already.
    void Start(const std::string& interface);
    // What the round on interface found, once it has ended; null when none was started there.
    const TIPv6Finding* Finding(const std::string& interface);

private:
    struct TRound {
        std::thread Thread;
        TIPv6Finding Found; // written by the thread, read once it was joined
    };
    std::map<std::string, std::unique_ptr<TRound>> FRounds;
};
