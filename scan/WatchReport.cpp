/*
 * Turns watch events and flood summaries into text: tab-separated or JSON lines, key=value
 * messages for the system log, and one sentence for a summary. The two event formatters share the
 * helpers for the address and the previous MAC, so an event reads alike in each. Nothing is
 * written or remembered here; the functions only return values made from their arguments.
 */
#include "scan/WatchReport.h"

#include "platform/base/MacAddress.h"
#include "scan/NameText.h"
#include "scan/ScanReport.h"
#include "scan/ScanTarget.h"
#include "scan/history/ScanHistory.h"

#include <syslog.h>

#include <chrono>

namespace {

// Fractions of a second are cut, not rounded.
std::string TimeText(const TWatchEvent& event) {
    return IsoTime(
        std::chrono::duration_cast<std::chrono::seconds>(event.Time.time_since_epoch()).count());
}

// Empty without a previous MAC, which keeps the tab-separated field in place; the JSON and log
// forms test for the MAC themselves.
std::string PreviousText(const TWatchEvent& event) {
    return event.PreviousMac ? MacText(*event.PreviousMac) : std::string();
}

} // namespace

std::string WatchEventAddress(const TWatchEvent& event) {
    return event.Address6 ? IPv6Text(*event.Address6) : DottedHostOrder(event.Address);
}

// The match is exact, case included; refusing an unknown name is left to the caller.
std::optional<TWatchFormat> ParseWatchFormat(std::string_view name) {
    if (name == "tsv")
        return TWatchFormat::Tsv;
    if (name == "json")
        return TWatchFormat::Json;
    return std::nullopt;
}

std::string FormatWatchEvent(const TWatchEvent& event, TWatchFormat format,
                             const std::string& network) {
    const std::string address = WatchEventAddress(event);
    // A vendor name comes from a file of this system, but is shown as a name from outside.
    const std::string vendor = EscapeName(event.Vendor.value_or(""));
    // Seven fields, or eight with a network. Empty ones keep their tabs, so a column's position
    // does not depend on the event. The watch list's device is not part of this format.
    if (format == TWatchFormat::Tsv)
        return TimeText(event) + "\t" + WatchEventName(event.Kind) + "\t" + address + "\t" +
               MacText(event.Mac) + "\t" + PreviousText(event) + "\t" + vendor + "\t" +
               (event.Known ? "known" : "unknown") + (network.empty() ? "" : "\t" + network) + "\n";
    // The vendor goes raw through JsonString, not as the EscapeName text, so it is not escaped
    // twice. A missing previous MAC or vendor is written as null, while device and network are
    // left out when they are not set.
    return "{\"time\":" + JsonString(TimeText(event)) +
           ",\"event\":" + JsonString(WatchEventName(event.Kind)) +
           ",\"address\":" + JsonString(address) + ",\"mac\":" + JsonString(MacText(event.Mac)) +
           ",\"previous_mac\":" +
           (event.PreviousMac ? JsonString(PreviousText(event)) : std::string("null")) +
           ",\"vendor\":" + (event.Vendor ? JsonString(*event.Vendor) : std::string("null")) +
           ",\"known\":" + (event.Known ? "true" : "false") +
           (event.Device ? ",\"device\":" + JsonString(*event.Device) : std::string()) +
           (network.empty() ? "" : ",\"network\":" + JsonString(network)) + "}\n";
}

int WatchLogPriority(TWatchEventKind kind) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point at
    // a kind added later; the return after the switch serves a value no case lists.
    switch (kind) {
    case TWatchEventKind::Conflict:
    case TWatchEventKind::FlipFlop:
    case TWatchEventKind::Offline:
        return LOG_WARNING;
    case TWatchEventKind::Gone:
    case TWatchEventKind::Test:
        return LOG_INFO;
    case TWatchEventKind::New:
    case TWatchEventKind::Changed:
    case TWatchEventKind::Online:
        return LOG_NOTICE;
    }
    return LOG_NOTICE;
}

std::string WatchLogMessage(const TWatchEvent& event, const std::string& network) {
    std::string text = std::string(WatchLogTag) + " event=" + WatchEventName(event.Kind) +
                       " address=" + WatchEventAddress(event);
    if (!network.empty())
        text += " network=" + network;
    text += " mac=" + MacText(event.Mac);
    if (event.PreviousMac)
        text += " previous=" + PreviousText(event);
    text += event.Known ? " known=yes" : " known=no";
    // Last, as they may hold blanks.
    if (event.Vendor)
        text += " vendor=" + EscapeName(*event.Vendor);
    if (event.Device)
        text += " device=" + EscapeName(*event.Device);
    return text;
}

std::string WatchSummaryText(const TWatchSummary& summary) {
    // Rounded to the nearest second: a period of 4.6 s is told as 5, where a plain cast would say
    // 4.
    const auto seconds = std::chrono::round<std::chrono::seconds>(summary.Period).count();
    return std::to_string(summary.Events) + " events of " + std::to_string(summary.Macs) +
           " MACs heard for the first time in " + std::to_string(seconds) +
           " s summarised (forged ARP?)";
}
