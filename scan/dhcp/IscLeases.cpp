/*
 * Reads the lease blocks of an ISC dhcpd.leases file and passes them, in file order, to a lease
 * log that yields the final list. The top loop takes statements one by one, skips those that are
 * not leases, and gives each lease block to a reader that picks out its end, state, MAC and client
 * name. All of this shares one statement cursor, so each block must be consumed up to its '}'
 * before the loop goes on.
 */
#include "scan/dhcp/DhcpText.h"
#include "scan/dhcp/IscTokens.h"
#include "scan/dhcp/LeaseFile.h"
#include "scan/dhcp/LeaseLog.h"

#include <chrono>

namespace {

// "W YYYY/MM/DD HH:MM:SS" (UTC, W the weekday), "epoch SECONDS" or "never": the words after
// "ends".
std::optional<std::optional<TDhcpTime>> ReadIscTime(const std::vector<TIscWord>& words) {
    // The result has two layers: an empty outer optional means the words are not a time, while an
    // empty inner one means the lease never ends.
    if (words.size() == 2 && words[1].Text == "never")
        return std::optional<TDhcpTime>{};
    if (words.size() == 3 && words[1].Text == "epoch") {
        if (const auto seconds = ParseDecimal(words[2].Text))
            return std::optional<TDhcpTime>{*seconds};
        return std::nullopt;
    }
    if (words.size() != 4)
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char slash1 = 0, slash2 = 0, colon1 = 0, colon2 = 0;
    // sscanf needs terminated strings, which the views into the file are not, hence the copies.
    const std::string date(words[2].Text), time(words[3].Text);
    if (std::sscanf(date.c_str(), "%4d%c%2d%c%2d", &year, &slash1, &month, &slash2, &day) != 5 ||
        std::sscanf(time.c_str(), "%2d%c%2d%c%2d", &hour, &colon1, &minute, &colon2, &second) !=
            5 ||
        slash1 != '/' || slash2 != '/' || colon1 != ':' || colon2 != ':' || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(month),
                                          std::chrono::day(day)};
    // Rejects days the calendar lacks, such as 2023/02/30, before the conversion to a day count.
    if (!ymd.ok())
        return std::nullopt;
    const auto days = std::chrono::sys_days(ymd).time_since_epoch();
    // Days since 1970 as seconds, plus the time of day: 1970/01/02 00:01:05 is 86400 + 0 + 60 + 5
    // = 86465.
    return std::optional<TDhcpTime>{std::chrono::duration_cast<std::chrono::seconds>(days).count() +
                                    hour * 3600 + minute * 60 + second};
}

struct TIscBinding {
    TDhcpLease Lease;
    bool Active = true; // a declaration without a binding state is one of old servers: a lease
};

// The statements of one "lease ADDRESS {" block.
TResult<TIscBinding> ReadLeaseBlock(TIscStatements& statements, std::uint32_t address) {
    TIscBinding binding{{.Address = address}};
    // 0 means no bad time yet, as lines count from 1. The callback cannot return a failure, so the
    // first bad line is kept and reported after the block.
    int badTimeLine = 0;
    auto read = statements.ReadBlock("a lease", [&](const std::vector<TIscWord>& words) {
        const std::string_view keyword = words[0].Text;
        if (keyword == "ends") {
            const auto ends = ReadIscTime(words);
            if (!ends && !badTimeLine)
                badTimeLine = statements.Line();
            binding.Lease.Expires = ends.value_or(std::nullopt);
        } else if (keyword == "binding" && words.size() == 3 && words[1].Text == "state") {
            // "next binding state" and "rewind binding state" start with another keyword, so they
            // do not reach this branch and only the current state counts.
            binding.Active = words[2].Text == "active";
        } else if (keyword == "hardware" && words.size() == 3 && words[1].Text == "ethernet") {
            binding.Lease.Mac = ParseMac(words[2].Text);
        } else if (keyword == "client-hostname" && words.size() == 2 && words[1].Quoted) {
            binding.Lease.Name = IscStringText(words[1].Text);
        }
    });
    if (!read)
        return read.Err();
    if (badTimeLine)
        return Error("a lease's end is not a time at line " + std::to_string(badTimeLine));
    return binding;
}

} // namespace

TResult<std::vector<TDhcpLease>> ParseIscLeases(std::string_view text) {
    TIscStatements statements(text);
    TLeaseLog log;
    std::vector<TIscWord> words;
    for (;;) {
        const auto end = statements.Next(words);
        if (!end)
            return end.Err();
        if (*end == TIscEnd::End)
            break;
        if (*end == TIscEnd::BlockEnd)
            return Error("a '}' without its block at line " + std::to_string(statements.Line()));
        // Other simple statements need no more than continue, since Next has consumed them; other
        // blocks must be skipped whole, or their contents would be read as top-level statements.
        const bool lease = !words.empty() && words[0].Text == "lease";
        if (*end != TIscEnd::Block || !lease) {
            if (*end == TIscEnd::Block)
                if (auto skipped = statements.SkipBlock(); !skipped)
                    return skipped.Err();
            continue;
        }
        const auto address = words.size() == 2 ? ParseDottedQuad(words[1].Text) : std::nullopt;
        if (!address)
            return Error("a lease of no IPv4 address at line " + std::to_string(statements.Line()));
        auto binding = ReadLeaseBlock(statements, *address);
        if (!binding)
            return binding.Err();
        // Inactive bindings are recorded as well, with their flag, rather than dropped here.
        log.Record(std::move(binding->Lease), binding->Active);
    }
    // Leases is called on an rvalue; the log is not used again.
    return std::move(log).Leases();
}
