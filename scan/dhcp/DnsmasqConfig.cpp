/*
 * Reads a dnsmasq configuration, with the files it includes, into pools and reservations. ReadFile
 * passes each line from ReadLines to ReadRange or ReadOption, and ReadOption comes back to
 * ReadFile for included files, one level deeper. All levels share one TConfigIncludes and one
 * Config, so a file reached twice adds its facts once, and facts stand in the order read. The
 * first error ends the whole reading, and what was gathered by then is dropped.
 */
#include "scan/dhcp/ConfigIncludes.h"
#include "scan/dhcp/DhcpText.h"
#include "scan/dhcp/ServerConfig.h"

#include <algorithm>
#include <functional>

namespace {

// Always gives at least one field, so callers may take the front unchecked: an empty value gives
// one empty field, and "a,,b" gives "a", "" and "b".
std::vector<std::string_view> SplitCommas(std::string_view value) {
    std::vector<std::string_view> fields;
    for (bool more = true; more;) {
        const auto comma = value.find(',');
        fields.push_back(TrimBlanks(value.substr(0, comma)));
        more = comma != std::string_view::npos;
        value.remove_prefix(more ? comma + 1 : value.size());
    }
    return fields;
}

// Tags hold a colon themselves, so they must be told apart before a colon is taken as the sign of
// an IPv6 address.
bool IsTag(std::string_view field) {
    return field.starts_with("tag:") || field.starts_with("set:") || field.starts_with("net:") ||
           field.starts_with("id:");
}

// "12h", "45m", "3600", "infinite": a lease time.
bool IsLeaseTime(std::string_view field) {
    if (field == "infinite")
        return true;
    // One unit letter is dropped and the rest must be digits: "45m" leaves "45", while "m" leaves
    // nothing, which ParseDecimal refuses, so a host named "m" keeps its name.
    if (!field.empty() && std::string_view("smhdw").find(field.back()) != std::string_view::npos)
        field.remove_suffix(1);
    return ParseDecimal(field).has_value();
}

class TDnsmasqReader {
public:
    explicit TDnsmasqReader(const TConfigFiles& files) : FIncludes(files) {}

    TResult<void> ReadFile(const std::string& path, int depth);
    TDhcpConfig Config;

private:
    // Any option but dhcp-range, which ReadFile reads itself to say where it failed.
    TResult<void> ReadOption(std::string_view key, std::string_view value, int depth);
    TResult<void> ReadFolder(std::string_view value, int depth);
    TResult<void> ReadHostsFile(const std::string& path, int depth);
    // Each line of the file at path that is not blank or a comment, and its number.
    TResult<void> ReadLines(const std::string& path, int depth,
                            const std::function<TResult<void>(std::string_view, int)>& take);
    TResult<void> ReadRange(std::string_view value);
    void ReadHost(std::string_view value);

    TConfigIncludes FIncludes;
};

// The lines handed to take are views into text, valid only during the call.
TResult<void>
TDnsmasqReader::ReadLines(const std::string& path, int depth,
                          const std::function<TResult<void>(std::string_view, int)>& take) {
    const auto text = FIncludes.Read(path, depth);
    if (!text)
        return text.Err();
    // Read before: no lines and no error, which is also how a loop of includes ends quietly.
    if (!*text)
        return {};
    std::string_view rest = **text;
    // Skipped lines are counted too, so the number in an error is the line's place in the file.
    for (int lineNo = 1; !rest.empty(); ++lineNo) {
        const std::string_view line = TrimBlanks(NextLine(rest));
        if (line.empty() || line.front() == '#')
            continue;
        if (auto taken = take(line, lineNo); !taken)
            return taken;
    }
    return {};
}

TResult<void> TDnsmasqReader::ReadFile(const std::string& path, int depth) {
    return ReadLines(path, depth, [&](std::string_view line, int lineNo) -> TResult<void> {
        // A comment may follow an option after a blank.
        if (const auto comment = line.find_first_of("#");
            comment != std::string_view::npos &&
            (line[comment - 1] == ' ' || line[comment - 1] == '\t'))
            line = TrimBlanks(line.substr(0, comment));
        const auto equals = line.find('=');
        const auto key = TrimBlanks(line.substr(0, equals));
        const auto value = equals == std::string_view::npos ? std::string_view{}
                                                            : TrimBlanks(line.substr(equals + 1));
        // An error from an included file goes up as it is, since it was already given that file's
        // path and line; only a bad range on this very line gets them here.
        if (key != "dhcp-range")
            return ReadOption(key, value, depth);
        if (auto range = ReadRange(value); !range)
            return Error(path + " line " + std::to_string(lineNo) + ": " + range.Reason());
        return {};
    });
}

// Options not named here are accepted and ignored. The level is raised here for a folder too, so
// ReadFolder passes its depth on unchanged.
TResult<void> TDnsmasqReader::ReadOption(std::string_view key, std::string_view value, int depth) {
    if (key == "dhcp-host")
        ReadHost(value);
    else if (key == "conf-file")
        return ReadFile(std::string(value), depth + 1);
    else if (key == "conf-dir")
        return ReadFolder(value, depth + 1);
    else if (key == "dhcp-hostsfile")
        return ReadHostsFile(std::string(value), depth + 1);
    return {};
}

// "FOLDER[,.EXT...][,*.EXT...]": the files of FOLDER in name order, without those ending in a
// plain .EXT, and with a *.EXT given only those ending in one; never hidden, backup or
// editor files.
TResult<void> TDnsmasqReader::ReadFolder(std::string_view value, int depth) {
    const auto fields = SplitCommas(value);
    const std::string folder(fields.front());
    // For "/etc/dnsmasq.d,.bak,*.conf", without holds ".bak" and only holds ".conf", its star
    // removed so that both compare as plain endings.
    std::vector<std::string_view> only, without;
    for (std::size_t i = 1; i < fields.size(); ++i)
        (fields[i].starts_with('*') ? only : without)
            .push_back(fields[i].substr(fields[i].starts_with('*')));
    auto names = FIncludes.List(folder);
    if (!names)
        return names.Err();
    // The listing has no order of its own; sorting makes the order of the pools, and so which of
    // two overlapping ones is told, the same on each run.
    std::sort(names->begin(), names->end());
    const auto endsWithAny = [](std::string_view name, const std::vector<std::string_view>& ends) {
        return std::any_of(ends.begin(), ends.end(),
                           [&](std::string_view end) { return name.ends_with(end); });
    };
    for (const std::string& name : *names) {
        if (name.starts_with('.') || name.ends_with('~') ||
            (name.starts_with('#') && name.ends_with('#')) || endsWithAny(name, without) ||
            (!only.empty() && !endsWithAny(name, only)))
            continue;
        if (auto read = ReadFile(folder + "/" + name, depth); !read)
            return read;
    }
    return {};
}

// A file of dhcp-host values, one a line.
TResult<void> TDnsmasqReader::ReadHostsFile(const std::string& path, int depth) {
    // ReadHost cannot fail, so the line number is not needed.
    return ReadLines(path, depth, [&](std::string_view line, int) -> TResult<void> {
        ReadHost(line);
        return {};
    });
}

// "[tag:T,][set:T,]START[,END|,static|,proxy][,MASK[,BROADCAST]][,LEASE-TIME]": the IPv4 ranges
// that hand addresses out; an IPv6 range ("::" in it, or a constructor) is not read.
TResult<void> TDnsmasqReader::ReadRange(std::string_view value) {
    const auto fields = SplitCommas(value);
    // The first field that is an IPv4 address is the start, whatever stands before it.
    const auto start = std::find_if(fields.begin(), fields.end(), [](std::string_view field) {
        return ParseDottedQuad(field).has_value();
    });
    if (start == fields.end()) {
        // Without an IPv4 address, a colon outside a tag marks an IPv6 range, which adds no pool
        // and is no error. "set:lab,1h" has its colon only in the tag, so it is refused.
        if (std::any_of(fields.begin(), fields.end(), [](std::string_view field) {
                return !IsTag(field) && field.find(':') != std::string_view::npos;
            }))
            return {};
        return Error("dhcp-range without an IPv4 address");
    }
    if (std::any_of(start, fields.end(),
                    [](std::string_view field) { return field == "static" || field == "proxy"; }))
        return {};
    const auto end = start + 1 == fields.end() ? std::nullopt : ParseDottedQuad(*(start + 1));
    if (!end)
        return Error("dhcp-range without its end address");
    const std::uint32_t first = *ParseDottedQuad(*start);
    // Equal ends pass and make a pool of one address.
    if (*end < first)
        return Error("dhcp-range ends before it starts");
    Config.Pools.push_back({first, *end});
    return {};
}

// "[MAC...][,id:CLIENT-ID][,set:TAG][,ADDRESS][,NAME][,LEASE-TIME][,ignore]": a reservation
// when it has an IPv4 address and is not ignored.
void TDnsmasqReader::ReadHost(std::string_view value) {
    TDhcpReservation reservation;
    bool address = false;
    for (const std::string_view field : SplitCommas(value)) {
        if (field == "ignore")
            return;
        // Lease times must be skipped before names are considered, or "12h" would become the
        // host's name.
        if (field.empty() || field == "*" || IsTag(field) || IsLeaseTime(field) ||
            field.starts_with('['))
            continue;
        if (const auto ip = ParseDottedQuad(field)) {
            reservation.Address = *ip;
            address = true;
        } else if (const auto mac = ParseMac(field)) {
            // A reservation holds one MAC, so of several the first is kept.
            if (!reservation.Mac)
                reservation.Mac = mac;
        } else if (field.find(':') == std::string_view::npos) {
            // Of several names the last stays; a field with a colon that is no MAC is dropped.
            reservation.Name = field;
        }
    }
    // A host line with just a MAC and a name fixes no address, so it adds nothing.
    if (address)
        Config.Reservations.push_back(std::move(reservation));
}

} // namespace

TResult<TDhcpConfig> ParseDnsmasqConfig(const std::string& path, const TConfigFiles& files) {
    TDnsmasqReader reader(files);
    if (auto read = reader.ReadFile(path, 0); !read)
        return read.Err();
    // A member is not moved out by a plain return, so without the move the lists would be copied.
    return std::move(reader.Config);
}
