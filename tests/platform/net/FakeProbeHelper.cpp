// A stand-in for lumvex-probe in unit tests: it speaks the helper's protocol on descriptor 3
// and sends nothing on any network. What it does follows from the interface it is asked for:
// on "answers" every odd address of the request is in use (for a request with likely
// addresses, exactly those) and the run ends; on "silent" it says it is ready and then nothing
// until its caller goes.
#include "platform/net/ProbeHelper.h"
#include "platform/net/ProbeHelperMessages.h"
#include "platform/net/ProbeHelperRequest.h"

#include <algorithm>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Long enough for any test, short enough that a stray one goes away by itself.
constexpr int SilentMs = 30000;

bool Send(const TProbeHelperMessage& message) {
    const auto frame = EncodeProbeHelperMessage(message);
    return send(ProbeHelperSocketFd, frame.data(), frame.size(), MSG_NOSIGNAL) >= 0;
}

TProbeHelperResults Answers(const TProbeHelperRequest& request) {
    TProbeHelperResults results;
    const std::uint32_t first = ntohl(request.Network);
    const std::uint32_t count = std::uint32_t{1} << (32 - request.PrefixLength);
    for (std::uint32_t host = first; host < first + count; ++host) {
        const auto last = static_cast<std::uint8_t>(host & 0xff);
        TProbeResult result{TProbeOutcome::NotAnswered, std::nullopt};
        const bool likely = std::find(request.Likely.begin(), request.Likely.end(), htonl(host)) !=
                            request.Likely.end();
        if (request.Likely.empty() ? last % 2 : likely)
            result = {TProbeOutcome::Answered, TMacAddress{2, 0, 0, 0, 0, last}};
        results.Results.emplace_back(htonl(host), result);
    }
    return results;
}

} // namespace

int main(int argc, char** argv) {
    auto request =
        ParseProbeHelperArguments(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!request || request->Mode != TProbeHelperMode::Scan) {
        Send(TProbeHelperRefused{TErrorCode::Failed, "the fake helper only scans"});
        return 2;
    }
    if (!Send(TProbeHelperReady{}))
        return 0;
    if (request->Interface == "silent") {
        pollfd caller{ProbeHelperSocketFd, POLLIN, 0};
        poll(&caller, 1, SilentMs);
        return 0;
    }
    Send(Answers(*request));
    Send(TProbeHelperRunDone{});
    return 0;
}
