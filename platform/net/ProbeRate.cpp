/*
 * Turns a probe rate's text into a TProbeRate and back, so that a rate within the limits survives
 * the round trip.
 */
#include "platform/net/ProbeRate.h"

#include "platform/net/PlainNumber.h"

std::optional<TProbeRate> ParseProbeRate(std::string_view text) {
    const std::size_t slash = text.find('/');
    // Without a slash the whole text is the count, since substr accepts npos; "20/5s" gives "20"
    // here and "5s" below.
    const auto requests = ReadPlainNumber(text.substr(0, slash), 0, ProbeRateLimits::MaxRequests);
    if (!requests)
        return std::nullopt;
    if (slash == std::string_view::npos)
        return TProbeRate{*requests};
    std::string_view window = text.substr(slash + 1);
    if (window.ends_with('s'))
        window.remove_suffix(1);
    const auto seconds = ReadPlainNumber(window, 1, ProbeRateLimits::MaxWindowSeconds);
    if (!seconds)
        return std::nullopt;
    return TProbeRate{*requests, std::chrono::seconds(*seconds)};
}

std::string ProbeRateText(const TProbeRate& rate) {
    std::string text = std::to_string(rate.Requests);
    if (rate.Window != std::chrono::seconds(1))
        text += "/" + std::to_string(rate.Window.count()) + "s";
    return text;
}
