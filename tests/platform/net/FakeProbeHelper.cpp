// A stand-in for lumvex-probe in unit tests: it speaks the helper's protocol on descriptor 3
// and sends nothing on any network. What it does follows from the interface it is asked for:
// on "answers" every odd address of the request is in use (for a request with likely
// addresses, exactly those) and the run ends (DHCP: two servers offer, or one client's REQUEST
// is heard); on "failing" the DHCP link fails after one offer; on "silent" it says it is ready
// and then nothing until its caller goes.
#include "DhcpTestBytes.h"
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

TDhcpOffer OfferFrom(std::uint8_t server) {
    const std::uint32_t address = htonl(0x0a4d0000u | server);
    return {address,
            TMacAddress{2, 0, 0, 0, 0, server},
            htonl(0x0a4d0032u + server),
            htonl(0xffffff00),
            {address},
            {address},
            43200};
}

void WaitForTheCallerToGo() {
    pollfd caller{ProbeHelperSocketFd, POLLIN, 0};
    poll(&caller, 1, SilentMs);
}

} // namespace

int main(int argc, char** argv) {
    auto request =
        ParseProbeHelperArguments(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0));
    if (!request || request->Mode == TProbeHelperMode::Check ||
        request->Mode == TProbeHelperMode::Watch) {
        Send(TProbeHelperRefused{TErrorCode::Failed, "the fake helper only scans and asks DHCP"});
        return 2;
    }
    if (!Send(TProbeHelperReady{}))
        return 0;
    if (request->Interface == "silent") {
        WaitForTheCallerToGo();
        return 0;
    }
    switch (request->Mode) {
    case TProbeHelperMode::DhcpServers:
        Send(TProbeHelperDhcpOffer{OfferFrom(2)});
        if (request->Interface == "failing") {
            Send(TProbeHelperLinkDown{"receive: Network is down"});
            return 0;
        }
        Send(TProbeHelperDhcpOffer{OfferFrom(3)});
        break;
    case TProbeHelperMode::DhcpListen:
        Send(TProbeHelperDhcpPacket{
            {DhcpTestBytes::Mac5, false},
            DhcpTestBytes::ClientBroadcast(3, DhcpTestBytes::Mac5, {10, 77, 0, 5}, "cam5")});
        WaitForTheCallerToGo();
        return 0;
    default:
        Send(Answers(*request));
    }
    Send(TProbeHelperRunDone{});
    return 0;
}
