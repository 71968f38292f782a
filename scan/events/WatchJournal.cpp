/*
 * Builds an event's fields as name and value pairs, and sends such pairs to the journal as one
 * entry. Building and sending are separate, so the fields can be looked at without a journal. The
 * message id depends on the kind alone, while the previous MAC and the device appear only when the
 * event has them.
 */
#include "WatchJournal.h"

#include "platform/base/MacAddress.h"
#include "scan/ScanTarget.h"
#include "scan/WatchReport.h"

#include <sys/uio.h>
// The fields are the event's; where in this program it was sent says nothing.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <cstdlib>

std::string_view WatchMessageId(TWatchEventKind kind) {
    // Made once for this program; never change one, alerts match them.
    switch (kind) {
    case TWatchEventKind::New:
        return "e42710b2b82e4b43b40e30af466f1e59";
    case TWatchEventKind::Changed:
        return "bb938b6523694c389480727e322090ec";
    case TWatchEventKind::FlipFlop:
        return "71710a15d2674431b73d07dd8b595b2e";
    case TWatchEventKind::Conflict:
        return "edab710d609a4dc8ba65d36a3ec779c2";
    case TWatchEventKind::Gone:
        return "079b488261964c8ca92edd064f391018";
    case TWatchEventKind::Online:
        return "23d2e0e6acc44019917165d87ce6c369";
    case TWatchEventKind::Offline:
        return "7ef134c24147435c9a58dfbf0e20d8a7";
    case TWatchEventKind::Test:
        return "56800bd13d33484cae2fd1cc82df6e51";
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new kind has no id.
    return {};
}

std::vector<std::pair<std::string, std::string>> WatchJournalFields(const TWatchEvent& event,
                                                                    const std::string& network) {
    std::vector<std::pair<std::string, std::string>> fields{
        {"MESSAGE", WatchLogMessage(event)},
        {"MESSAGE_ID", std::string(WatchMessageId(event.Kind))},
        {"PRIORITY", std::to_string(WatchLogPriority(event.Kind))},
        {"SYSLOG_IDENTIFIER", "lumvex-scan"},
        {"LUMVEX_EVENT", WatchEventName(event.Kind)},
        {"LUMVEX_NETWORK", network},
        {"LUMVEX_ADDRESS", WatchEventAddress(event)},
        {"LUMVEX_MAC", MacText(event.Mac)},
        // The journal keeps any bytes in a field: the vendor's name as its file has it.
        {"LUMVEX_VENDOR", event.Vendor.value_or("")}};
    if (event.PreviousMac)
        fields.emplace_back("LUMVEX_PREVIOUS_MAC", MacText(*event.PreviousMac));
    if (event.Device)
        fields.emplace_back("LUMVEX_DEVICE", *event.Device);
    return fields;
}

TResult<void> SendToJournal(const std::vector<std::pair<std::string, std::string>>& fields) {
    // Owns the "NAME=value" texts while the vectors below point into them. It must be complete
    // before the first pointer is taken, since growing it could move the strings, and must live
    // until the send returns.
    std::vector<std::string> items;
    items.reserve(fields.size());
    for (const auto& [name, value] : fields)
        items.push_back(name + "=" + value);
    std::vector<iovec> vectors;
    // The length goes along with the pointer, so a value may hold line breaks or zero bytes. The
    // journal ends the name at the first "=", so later ones belong to the value.
    for (std::string& item : items)
        vectors.push_back({item.data(), item.size()});
    const int sent = sd_journal_sendv(vectors.data(), static_cast<int>(vectors.size()));
    // The call returns a negative errno value on failure, so the sign is turned for SystemError.
    if (sent < 0)
        return SystemError("the journal did not take the event", -sent);
    return {};
}

bool UnderJournal() {
    // systemd sets this variable when it connects standard output or error to the journal. An
    // empty value counts as unset.
    const char* stream = std::getenv("JOURNAL_STREAM");
    return stream && *stream;
}
