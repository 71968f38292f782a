/*
 * Words the DHCP state of an address as a phrase for the reader, one form for each state. Holder
 * supplies the client's part, and a state of None gives an empty text.
 */
#include "scan/DhcpReason.h"

#include "scan/ScanTarget.h"
#include "scan/history/ScanHistory.h"

namespace {

// "MAC (NAME)", or either alone; "an unknown client" without both.
std::string Holder(const TDhcpAddressState& state) {
    std::string text = state.Mac ? MacText(*state.Mac) : std::string();
    // A name goes in parentheses only behind a MAC; alone it stands bare.
    if (!state.Name.empty())
        text += text.empty() ? state.Name : " (" + state.Name + ")";
    return text.empty() ? "an unknown client" : text;
}

} // namespace

std::string DhcpReasonText(const TDhcpAddressState& state) {
    switch (state.State) {
    case TDhcpState::Reserved:
        return "reserved for " + Holder(state) + " in " + state.Source;
    case TDhcpState::Leased:
        // A lease without a known end is worded as never expiring.
        return "leased to " + Holder(state) +
               (state.Expires ? " until " + IsoTime(*state.Expires)
                              : std::string(", never expiring"));
    case TDhcpState::Pool:
        return "inside the DHCP pool " + DottedHostOrder(state.Pool.First) + "\u2013" +
               DottedHostOrder(state.Pool.Last) + " of " + state.Source;
    case TDhcpState::None:
        break;
    }
    return {};
}
