/*
 * Compares a report's IPv6 addresses with the history to mark those that took another's place, and
 * lists the report's pairs for recording.
 */
#include "scan/IPv6Memory.h"

#include "platform/net/IPv6Address.h"
#include "scan/HostIPv6.h"

#include <algorithm>

void MarkReplacedIPv6(TReport& report, const std::vector<TSeenIPv6>& before, THistoryTime now) {
    for (TReportRow& row : report.Rows) {
        const auto mac = ParseMac(row.Mac);
        if (!mac)
            continue;
        const auto heardNow = [&](const std::string& address) {
            // An older address still heard in this row was not replaced, so it marks nothing.
            return std::any_of(row.IPv6.begin(), row.IPv6.end(),
                               [&](const TReportIPv6& item) { return item.Address == address; });
        };
        for (TReportIPv6& item : row.IPv6) {
            if (item.Kind == KindText(TIPv6Kind::LinkLocal))
                continue;
            // Suppose the history holds A since 100, not heard now, and S since 50. At now = 500
            // an unknown B is marked, as 100 < 500, but S is not, as 100 < 50 fails.
            THistoryTime first = now;
            for (const TSeenIPv6& seen : before)
                if (seen.Mac == *mac && seen.Address == item.Address)
                    first = seen.First;
            item.Temporary = std::any_of(before.begin(), before.end(), [&](const TSeenIPv6& old) {
                return old.Mac == *mac && old.First < first && !heardNow(old.Address) &&
                       SameAutoconfPrefix(old.Address, item.Address);
            });
        }
    }
}

std::vector<std::pair<TMacAddress, std::string>> ReportedIPv6(const TReport& report) {
    std::vector<std::pair<TMacAddress, std::string>> heard;
    // Rows without a readable MAC contribute nothing, and repeated pairs are kept.
    for (const TReportRow& row : report.Rows)
        if (const auto mac = ParseMac(row.Mac))
            for (const TReportIPv6& item : row.IPv6)
                heard.emplace_back(*mac, item.Address);
    return heard;
}
