/*
 * Builds the two DNS-SD questions and picks the service types and the model out of a response.
 * Parsing keeps nothing between calls: each message yields its own facts, drawn from the records
 * LiveMdnsRecords lets through. PTR records under the type enumeration name add service types, and
 * a TXT record one label below the device info name gives the model. Names are lowered before they
 * are compared, since DNS ignores ASCII case.
 */
#include "platform/net/MdnsFacts.h"

#include "platform/net/AsciiText.h"
#include "platform/net/DnsWire.h"
#include "platform/net/MdnsMessage.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::uint16_t TypeTxt = 16;

using TLabels = std::vector<std::string>;

const TLabels& TypeEnumeration() {
    static const TLabels name = {"_services", "_dns-sd", "_udp", "local"};
    return name;
}

const TLabels& DeviceInfo() {
    static const TLabels name = {"_device-info", "_tcp", "local"};
    return name;
}

TLabels Lower(TLabels labels) {
    for (auto& label : labels)
        label = AsciiLower(label);
    return labels;
}

bool Printable(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

// "_ipp._tcp" of the PTR target "_ipp._tcp.local".
std::optional<std::string> ServiceType(const TLabels& lower) {
    // The comparisons are exact, so the labels must come in lower case; the size check refuses a
    // bare "_".
    if (lower.size() != 3 || lower[0].size() < 2 || lower[0][0] != '_' ||
        (lower[1] != "_tcp" && lower[1] != "_udp") || lower[2] != "local" || !Printable(lower[0]))
        return std::nullopt;
    return lower[0] + "." + lower[1];
}

// The value of model= among the strings of a TXT record's data.
std::string ModelOf(std::span<const std::byte> data) {
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t length = std::to_integer<std::size_t>(data[at]);
        // A string is a length byte and that many bytes: with length 9 at 0 the text is bytes 1 to
        // 9 and the next string starts at 10. A length running past the data ends the walk.
        if (at + 1 + length > data.size())
            break;
        const std::string entry(reinterpret_cast<const char*>(data.data() + at + 1), length);
        at += 1 + length;
        if (AsciiLower(entry.substr(0, 6)) != "model=")
            continue;
        const std::string model = entry.substr(6);
        if (!model.empty() && model.size() <= MdnsFactsLimits::MaxModel && Printable(model))
            return model;
    }
    return {};
}

std::vector<std::byte> Question(const TLabels& name) {
    std::vector<std::byte> out;
    DnsWire::PutHeader(out, {.Questions = 1});
    DnsWire::PutName(out, name);
    DnsWire::PutU16(out, MdnsProtocol::TypePtr);
    DnsWire::PutU16(out, MdnsProtocol::ClassIn);
    return out;
}

} // namespace

std::vector<std::vector<std::byte>> BuildMdnsFactsQueries() {
    return {Question(TypeEnumeration()), Question(DeviceInfo())};
}

TDeviceFacts ParseMdnsFacts(std::span<const std::byte> message) {
    TDeviceFacts facts;
    for (const DnsWire::TRecord& record : LiveMdnsRecords(message)) {
        const TLabels owner = Lower(record.Owner.Labels);
        if (record.Type == MdnsProtocol::TypePtr && owner == TypeEnumeration()) {
            // Read from the whole message, not just the record's data, because a compressed name
            // points back to earlier bytes. It must also end exactly where the record does.
            const auto target = DnsWire::ReadName(message, record.DataOffset);
            const auto type = target && target->Next == record.Next
                                  ? ServiceType(Lower(target->Labels))
                                  : std::nullopt;
            if (type && facts.MdnsServices.size() < MdnsFactsLimits::MaxServices &&
                std::find(facts.MdnsServices.begin(), facts.MdnsServices.end(), *type) ==
                    facts.MdnsServices.end())
                facts.MdnsServices.push_back(*type);
        } else if (record.Type == TypeTxt && facts.MdnsModel.empty() &&
                   owner.size() == DeviceInfo().size() + 1 &&
                   std::equal(DeviceInfo().begin(), DeviceInfo().end(), owner.begin() + 1)) {
            // Reached only while no model is held, so the first usable one wins.
            facts.MdnsModel = ModelOf(message.subspan(record.DataOffset, record.DataLength));
        }
    }
    return facts;
}
