#pragma once

// Kea's DHCPv4 server asked over its control socket (no control agent between): the leases of
// lease4-get-all (the lease_cmds hook) and the pools and reservations of config-get.
#include "platform/base/Result.h"
#include "scan/dhcp/DhcpState.h"
#include "scan/dhcp/ServerConfig.h"

#include <string>
#include <string_view>
#include <vector>

extern const char* const KeaLeasesCommand;
extern const char* const KeaConfigCommand;

// Whether text is one whole JSON value (an object or an array): the end of an answer.
bool KeaAnswerComplete(std::string_view text);

// The answers (one object, or a list of them as the control agent gives them). An answer
// with a result other than success is a failure with the server's text; "empty" (3) is none.
TResult<std::vector<TDhcpLease>> ParseKeaLeasesAnswer(std::string_view text);
TResult<TDhcpConfig> ParseKeaConfigAnswer(std::string_view text);

// What the socket at path knows: both commands, each on a connection of its own.
struct TKeaKnowledge {
    std::vector<TDhcpLease> Leases;
    TDhcpConfig Config;
};
TResult<TKeaKnowledge> AskKea(const std::string& path);
