/*
 * Reads the file once to tell its syntax from the first statement, then hands the path, not the
 * text, to the matching parser.
 */
#include "scan/dhcp/ServerConfig.h"

#include "scan/dhcp/DhcpText.h"

namespace {

bool IsIscConfig(std::string_view text) {
    while (!text.empty()) {
        const auto line = TrimBlanks(NextLine(text));
        if (line.empty() || line.front() == '#')
            continue;
        return line.back() == ';' || line.find('{') != std::string_view::npos;
    }
    return false;
}

} // namespace

TResult<TDhcpConfig> ParseServerConfig(const std::string& path, const TConfigFiles& files) {
    const auto text = files.Read(path);
    if (!text)
        return text.Err();
    return IsIscConfig(*text) ? ParseIscConfig(path, files) : ParseDnsmasqConfig(path, files);
}
