/*
 * Turns the text of a watch list into entries and stops at the first line that breaks a rule. The
 * file reader loads everything and hands it to the parser, which cuts it into lines, drops
 * comments, splits the rest into words and has each line's words made into an entry. A failure
 * gains context on its way out: the line's own reason, then its number, then the path. Nothing is
 * kept between calls.
 */
#include "scan/WatchList.h"

#include "scan/ScanTarget.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

// The words are views into the caller's text and last only as long as it does.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    // The carriage return counts as a blank, so a line ending in CRLF leaves none on its last
    // word.
    const char* const blanks = " \t\r";
    for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;
         at = line.find_first_not_of(blanks, at)) {
        const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// grace=SECONDS: decimal digits only, 1 up to a week.
std::optional<std::chrono::seconds> ReadGrace(std::string_view text) {
    // The bound of seven digits keeps std::stoi from overflowing: at most 9999999 reaches it, and
    // a week is 604800. Leading zeros count too, so 0000300 passes as 300 and 00000300 is refused.
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int seconds = std::stoi(std::string(text));
    if (seconds < 1 || seconds > WatchListLimits::MaxGraceSeconds)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

// Needs at least one word, as words[0] is read unchecked; ParseWatchList skips lines without any.
TResult<TWatchListEntry> ReadLine(const std::vector<std::string_view>& words) {
    TWatchListEntry entry;
    entry.Mac = ParseMac(words[0]);
    if (!entry.Mac) {
        // Tried only when the word is no MAC, so an entry has exactly one of Mac and Address.
        const auto address = ParseHostAddress(words[0], TAddressSpelling::DottedDecimal);
        if (!address)
            return Error("'" + std::string(words[0]) + "' is neither a MAC nor an IPv4 address");
        entry.Address = *address;
    }
    std::string name;
    bool graceGiven = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i].starts_with("grace=")) {
            const auto grace = ReadGrace(words[i].substr(6));
            if (!grace || graceGiven)
                return Error("grace= takes seconds, 1 to " +
                             std::to_string(WatchListLimits::MaxGraceSeconds) + ", once");
            entry.Grace = *grace;
            graceGiven = true;
            continue;
        }
        // Joined by single blanks, with grace= allowed anywhere after the key: "Front  door
        // grace=60 cam" gives the name "Front door cam" and 60 seconds.
        name += (name.empty() ? "" : " ") + std::string(words[i]);
    }
    entry.Name =
        name.empty() ? (entry.Mac ? MacText(*entry.Mac) : DottedHostOrder(*entry.Address)) : name;
    return entry;
}

// Compares the keys alone, so another name or grace does not make a second device. An entry by MAC
// and one by address never match.
bool SameDevice(const TWatchListEntry& a, const TWatchListEntry& b) {
    return a.Mac == b.Mac && a.Address == b.Address;
}

} // namespace

TResult<std::vector<TWatchListEntry>> ParseWatchList(std::string_view text) {
    std::vector<TWatchListEntry> entries;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // A last line without a newline has end equal to the size: for "ab", min(3, 2) removes
        // both characters and the loop ends.
        text.remove_prefix(std::min(end + 1, text.size()));
        line = line.substr(0, line.find('#'));
        const auto words = Words(line);
        if (words.empty())
            continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        auto entry = ReadLine(words);
        if (!entry)
            return Error(where + entry.Reason());
        if (std::any_of(entries.begin(), entries.end(),
                        [&](const TWatchListEntry& other) { return SameDevice(other, *entry); }))
            return Error(where + std::string(words[0]) + " is listed twice");
        // Tested before adding: the 1024th device is still taken and the next refused. Blank and
        // comment lines do not count.
        if (entries.size() == WatchListLimits::MaxEntries)
            return Error(where + "more than " + std::to_string(WatchListLimits::MaxEntries) +
                         " devices");
        entries.push_back(std::move(*entry));
    }
    return entries;
}

TResult<std::vector<TWatchListEntry>> ReadWatchList(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return SystemError("cannot read the watch list " + path, errno);
    std::ostringstream text;
    text << file.rdbuf();
    auto entries = ParseWatchList(text.str());
    if (!entries)
        return Error(path + ": " + entries.Reason());
    return entries;
}
