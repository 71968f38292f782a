/*
 * Collects the address pools and host reservations of an ISC dhcpd configuration, following its
 * includes. One reader serves the whole parse: files and blocks are read recursively, and whatever
 * depth a range or host is found at, it lands in the same flat Config. Two depths are tracked
 * apart, one for includes and one for blocks within a file. The first failure stops everything,
 * and each file on the way out puts its path in front of the reason.
 */
#include "scan/dhcp/ConfigIncludes.h"
#include "scan/dhcp/DhcpText.h"
#include "scan/dhcp/IscTokens.h"
#include "scan/dhcp/ServerConfig.h"

namespace {

class TIscConfigReader {
public:
    explicit TIscConfigReader(const TConfigFiles& files) : FIncludes(files) {}

    TResult<void> ReadFile(const std::string& path, int depth);
    // Filled in reading order across all files; complete only once the outermost ReadFile has
    // succeeded.
    TDhcpConfig Config;

private:
    // The statements up to the end of the block (or of the file at depth 0 of blocks).
    TResult<void> ReadBlock(TIscStatements& statements, int blockDepth, int fileDepth);
    TResult<void> ReadHost(TIscStatements& statements, std::string_view name);
    TResult<void> ReadRange(const std::vector<TIscWord>& words);

    TConfigIncludes FIncludes;
};

TResult<void> TIscConfigReader::ReadFile(const std::string& path, int depth) {
    const auto text = FIncludes.Read(path, depth);
    if (!text)
        return text.Err();
    // The include reader can succeed with no text to give; such a file adds nothing and is no
    // failure.
    if (!*text)
        return {};
    // The statements and their words are views into text, which therefore has to live until
    // ReadBlock returns.
    TIscStatements statements(**text);
    if (auto read = ReadBlock(statements, 0, depth); !read)
        return Error(path + ": " + read.Reason());
    return {};
}

// Calls itself for a nested block and ReadFile for an include. An included file starts again at
// block depth 0, so its braces must balance within that file, even when the include stands inside
// a block.
TResult<void> TIscConfigReader::ReadBlock(TIscStatements& statements, int blockDepth,
                                          int fileDepth) {
    if (blockDepth > IscMostBlockDepth)
        return Error("blocks nested too deep at line " + std::to_string(statements.Line()));
    std::vector<TIscWord> words;
    for (;;) {
        const auto end = statements.Next(words);
        if (!end)
            return end.Err();
        if (*end == TIscEnd::End)
            return blockDepth == 0 ? TResult<void>()
                                   : Error("a block without its '}' at the end of the file");
        // At depth 0 no block is open, so a '}' is an error there; deeper, it hands control back
        // to the enclosing block's loop.
        if (*end == TIscEnd::BlockEnd) {
            if (blockDepth == 0)
                return Error("a '}' without its block at line " +
                             std::to_string(statements.Line()));
            return {};
        }
        // A lone ";" or a bare "{" gives no words, so words[0] may not exist.
        const std::string_view keyword = words.empty() ? "" : words[0].Text;
        TResult<void> read;
        // Blocks other than hosts, such as subnet, pool or group, are entered for the ranges and
        // hosts inside them; simple statements that match no case are passed over.
        if (*end == TIscEnd::Block && keyword == "host" && words.size() == 2)
            read = ReadHost(statements, words[1].Text);
        else if (*end == TIscEnd::Block)
            read = ReadBlock(statements, blockDepth + 1, fileDepth);
        else if (keyword == "range")
            read = ReadRange(words);
        else if (keyword == "include" && words.size() == 2 && words[1].Quoted)
            read = ReadFile(IscStringText(words[1].Text), fileDepth + 1);
        if (!read)
            return read;
    }
}

// "range [dynamic-bootp] FIRST [LAST];"
TResult<void> TIscConfigReader::ReadRange(const std::vector<TIscWord>& words) {
    std::size_t at = 1;
    if (at < words.size() && words[at].Text == "dynamic-bootp")
        ++at;
    const auto first = at < words.size() ? ParseDottedQuad(words[at].Text) : std::nullopt;
    const auto last = at + 1 < words.size() ? ParseDottedQuad(words[at + 1].Text) : first;
    if (!first || !last || words.size() > at + 2)
        return Error("a range that is not one of IPv4 addresses");
    if (*last < *first)
        return Error("a range that ends before it starts");
    Config.Pools.push_back({*first, *last});
    return {};
}

// "host NAME { hardware ethernet MAC; fixed-address ADDRESS[, ADDRESS...]; }": a reservation
// of each IPv4 address (a DNS name there is not resolved), named by its option host-name or
// else by the declaration.
TResult<void> TIscConfigReader::ReadHost(TIscStatements& statements, std::string_view name) {
    // Gathered first and turned into reservations after the block, because the hardware and
    // host-name statements may come after fixed-address.
    std::optional<TMacAddress> mac;
    std::vector<std::uint32_t> addresses;
    std::string hostName(name);
    auto read = statements.ReadBlock("a host", [&](const std::vector<TIscWord>& words) {
        const std::string_view keyword = words[0].Text;
        if (keyword == "hardware" && words.size() == 3 && words[1].Text == "ethernet")
            mac = ParseMac(words[2].Text);
        else if (keyword == "fixed-address")
            for (std::size_t i = 1; i < words.size(); ++i)
                if (const auto address = ParseDottedQuad(words[i].Text))
                    addresses.push_back(*address);
        if (keyword == "option" && words.size() == 3 && words[1].Text == "host-name" &&
            words[2].Quoted)
            hostName = IscStringText(words[2].Text);
    });
    if (!read)
        return read;
    // Every address shares the same MAC and name; a host without an IPv4 fixed-address leaves no
    // reservation.
    for (const std::uint32_t address : addresses)
        Config.Reservations.push_back({address, mac, hostName});
    return {};
}

} // namespace

TResult<TDhcpConfig> ParseIscConfig(const std::string& path, const TConfigFiles& files) {
    TIscConfigReader reader(files);
    if (auto read = reader.ReadFile(path, 0); !read)
        return read.Err();
    // A member is not moved implicitly on return, hence the explicit move; the reader is finished
    // by then.
    return std::move(reader.Config);
}
