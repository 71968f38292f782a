/*
 * Asks a Kea DHCPv4 server for its leases and configuration and converts the JSON answers into the
 * types the other DHCP readers fill. Each command goes out over the socket with a test that tells
 * when the answer is whole; the text then passes through one shared check of the envelope before
 * its arguments are read. The parsers work on text alone and need no socket. An unreadable address
 * or pool fails the whole answer, so a caller gets full results or a reason.
 */
#include "scan/dhcp/KeaControl.h"

#include "platform/net/UnixStreamExchange.h"
#include "scan/dhcp/DhcpText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const char* const KeaLeasesCommand = R"({"command": "lease4-get-all"})";
const char* const KeaConfigCommand = R"({"command": "config-get"})";

namespace {

// Kea's result codes.
constexpr int KeaSuccess = 0;
// The command worked but found nothing, for example no leases; treated as a success without
// arguments.
constexpr int KeaEmpty = 3;
// A lifetime of 2^32 - 1 seconds never ends.
constexpr qint64 InfiniteLifetime = 0xFFFFFFFF;

// A missing or non-string value becomes an empty string here, so callers need no type check of
// their own.
std::optional<std::uint32_t> AddressOf(const QJsonValue& value) {
    return ParseDottedQuad(value.toString().trimmed().toStdString());
}

// The arguments of a successful answer; none for an empty one.
TResult<std::optional<QJsonObject>> ArgumentsOf(std::string_view text) {
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(text.data(), qsizetype(text.size())), &error);
    // Qt gives a null document when parsing fails, with the cause in error.
    if (document.isNull())
        return Error("not JSON: " + error.errorString().toStdString());
    if (document.isArray() && document.array().isEmpty())
        return Error("an empty answer");
    // For a list, only the first answer is read. If it is not an object, toObject gives an empty
    // one and the check for "result" rejects it.
    const QJsonObject answer =
        document.isArray() ? document.array().first().toObject() : document.object();
    if (!answer.contains("result"))
        return Error("an answer without a result");
    // A result that is not an integer becomes -1, which is neither success nor empty, and so ends
    // as a failure.
    const int result = answer.value("result").toInt(-1);
    if (result == KeaEmpty)
        return std::optional<QJsonObject>{};
    if (result != KeaSuccess)
        return Error("the server said: " + answer.value("text").toString().toStdString());
    // Missing arguments become an empty object, which the callers read as empty lists.
    return std::optional<QJsonObject>{answer.value("arguments").toObject()};
}

// "FIRST - LAST" or "NETWORK/LENGTH".
std::optional<TDhcpPool> PoolOf(const QString& text) {
    // The dash is looked for first, as neither a dotted address nor a prefix length contains one.
    const qsizetype dash = text.indexOf('-');
    if (dash >= 0) {
        const auto first = ParseDottedQuad(text.left(dash).trimmed().toStdString());
        const auto last = ParseDottedQuad(text.mid(dash + 1).trimmed().toStdString());
        if (first && last && *first <= *last)
            return TDhcpPool{*first, *last};
        return std::nullopt;
    }
    const qsizetype slash = text.indexOf('/');
    // Without a slash the index is -1, for which left returns the whole string; the text is then a
    // single address of length 32.
    const auto network = ParseDottedQuad(text.left(slash).trimmed().toStdString());
    bool ok = false;
    const int length = slash < 0 ? 32 : text.mid(slash + 1).trimmed().toInt(&ok);
    if (!network || (slash >= 0 && !ok) || length < 0 || length > 32)
        return std::nullopt;
    // Length 0 is set apart because shifting a 32-bit value by 32 is undefined. Length 24 gives (1
    // << 8) - 1 = 255, and length 32 gives 0.
    const std::uint32_t hostBits = length == 0 ? 0xFFFFFFFFu : (1u << (32 - length)) - 1;
    return TDhcpPool{*network & ~hostBits, *network | hostBits};
}

TResult<void> ReadReservations(const QJsonArray& reservations, TDhcpConfig& config) {
    for (const QJsonValue& entry : reservations) {
        const QJsonObject reservation = entry.toObject();
        if (!reservation.contains("ip-address"))
            continue; // a reservation of options or a host name only
        const auto address = AddressOf(reservation.value("ip-address"));
        if (!address)
            return Error("a reservation of no IPv4 address");
        config.Reservations.push_back(
            {*address, ParseMac(reservation.value("hw-address").toString().toStdString()),
             reservation.value("hostname").toString().toStdString()});
    }
    return {};
}

// Appends to config, so it can run once for the top-level subnets and again for each shared
// network. On failure config may be partly filled, and the caller drops it.
TResult<void> ReadSubnets(const QJsonArray& subnets, TDhcpConfig& config) {
    for (const QJsonValue& entry : subnets) {
        const QJsonObject subnet = entry.toObject();
        for (const QJsonValue& pool : subnet.value("pools").toArray()) {
            const auto range = PoolOf(pool.toObject().value("pool").toString());
            if (!range)
                return Error("a pool that is not an IPv4 range");
            config.Pools.push_back(*range);
        }
        if (auto read = ReadReservations(subnet.value("reservations").toArray(), config); !read)
            return read;
    }
    return {};
}

// Kept in one place so that both commands use the same test for the end of an answer.
TResult<std::string> Ask(const std::string& path, const char* command) {
    return ExchangeOverUnixSocket(path, command, {.Complete = KeaAnswerComplete});
}

} // namespace

bool KeaAnswerComplete(std::string_view text) {
    // Counts brackets without checking that their kinds match; malformed JSON is left for the
    // parser to report. Each call scans from the start and keeps no state, so it can be repeated
    // as text grows.
    int depth = 0;
    bool inString = false, started = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not close the string. Brackets inside
            // strings are not counted: {"a": "}"} is whole only at its last character.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
            started = true;
        } else if (c == '}' || c == ']') {
            if (--depth == 0 && started)
                return true;
        }
    }
    return false;
}

TResult<std::vector<TDhcpLease>> ParseKeaLeasesAnswer(std::string_view text) {
    const auto arguments = ArgumentsOf(text);
    if (!arguments)
        return arguments.Err();
    std::vector<TDhcpLease> leases;
    if (!*arguments)
        return leases;
    for (const QJsonValue& entry : (*arguments)->value("leases").toArray()) {
        const QJsonObject lease = entry.toObject();
        const auto address = AddressOf(lease.value("ip-address"));
        if (!address)
            return Error("a lease of no IPv4 address");
        // Only the default state (0) holds the address; declined and reclaimed ones do not.
        if (lease.value("state").toInt(0) != 0)
            continue;
        TDhcpLease held{*address, ParseMac(lease.value("hw-address").toString().toStdString()),
                        lease.value("hostname").toString().toStdString()};
        // Read as 64 bits, since the value for an endless lifetime does not fit a 32-bit int.
        const qint64 lifetime = lease.value("valid-lft").toInteger();
        // cltt is the time of the client's last transaction, from which the lifetime runs:
        // 1700000000 + 3600 expires at 1700003600. An endless lease keeps Expires unset.
        if (lifetime != InfiniteLifetime)
            held.Expires = lease.value("cltt").toInteger() + lifetime;
        leases.push_back(std::move(held));
    }
    return leases;
}

TResult<TDhcpConfig> ParseKeaConfigAnswer(std::string_view text) {
    const auto arguments = ArgumentsOf(text);
    if (!arguments)
        return arguments.Err();
    TDhcpConfig config;
    if (!*arguments)
        return config;
    const QJsonObject dhcp4 = (*arguments)->value("Dhcp4").toObject();
    if (auto read = ReadSubnets(dhcp4.value("subnet4").toArray(), config); !read)
        return read.Err();
    // Subnets inside a shared network are listed there and not in the top-level subnet4, so both
    // places are read.
    for (const QJsonValue& network : dhcp4.value("shared-networks").toArray())
        if (auto read = ReadSubnets(network.toObject().value("subnet4").toArray(), config); !read)
            return read.Err();
    // Reservations can also stand at the global level, outside any subnet.
    if (auto read = ReadReservations(dhcp4.value("reservations").toArray(), config); !read)
        return read.Err();
    return config;
}

TResult<TKeaKnowledge> AskKea(const std::string& path) {
    const auto leases = Ask(path, KeaLeasesCommand);
    if (!leases)
        return leases.Err();
    // Parsed before the second command is sent, so a bad lease answer ends the exchange early. The
    // reason names the path and the command, as both answers can fail in the same words.
    auto parsedLeases = ParseKeaLeasesAnswer(*leases);
    if (!parsedLeases)
        return Error(path + ": lease4-get-all: " + parsedLeases.Reason());
    const auto config = Ask(path, KeaConfigCommand);
    if (!config)
        return config.Err();
    auto parsedConfig = ParseKeaConfigAnswer(*config);
    if (!parsedConfig)
        return Error(path + ": config-get: " + parsedConfig.Reason());
    // The two answers come from separate moments, so a change on the server between them can show
    // in one and not in the other.
    return TKeaKnowledge{std::move(*parsedLeases), std::move(*parsedConfig)};
}
