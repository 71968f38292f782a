/*
 * Finds a friendly name for each held device by a chain of questions: its service types, the
 * instances of each type, then the server of each instance. Hold queues the first question,
 * Questions hands over what is due, and Take feeds a response back in, which either settles the
 * device or queues the next step. The state of each device lives in its FHosts entry, keyed by
 * address. Names are compared in lower case, while questions and results keep the device's own
 * spelling.
 */
#include "platform/net/MdnsServices.h"

#include "platform/net/AsciiText.h"
#include "platform/net/DnsWire.h"
#include "platform/net/MdnsMessage.h"

#include <algorithm>

namespace {

constexpr std::uint16_t TypeSrv = 33;
constexpr std::size_t SrvFixedLength = 6; // priority, weight, port before the target
constexpr std::size_t MinMachineRun = 12;

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::vector<std::string> Lower(std::vector<std::string> labels) {
    for (auto& label : labels)
        label = AsciiLower(label);
    return labels;
}

// _services._dns-sd._udp.local: the service types a device offers.
const std::vector<std::string>& TypeEnumeration() {
    static const std::vector<std::string> name = {"_services", "_dns-sd", "_udp", "local"};
    return name;
}

// "_name._tcp.local" or "_name._udp.local".
bool IsServiceType(const std::vector<std::string>& labels) {
    return labels.size() == 3 && labels[0].size() > 1 && labels[0][0] == '_' &&
           (labels[1] == "_tcp" || labels[1] == "_udp") && labels[2] == "local";
}

bool UsableInstance(const std::string& label) {
    return !label.empty() && !IsMachineLikeName(label) &&
           std::none_of(label.begin(), label.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7F;
           });
}

std::vector<std::byte> Question(const std::vector<std::string>& name, std::uint16_t type) {
    std::vector<std::byte> out;
    DnsWire::PutHeader(out, {.Questions = 1});
    DnsWire::PutName(out, name);
    DnsWire::PutU16(out, type);
    DnsWire::PutU16(out, MdnsProtocol::ClassIn);
    return out;
}

// Dotted text as labels, lower case.
std::vector<std::string> TextLabels(const std::string& text) {
    std::vector<std::string> labels;
    // For "tv.local", of 8 characters, the first dot is at 2 and gives "tv"; from 3 no dot is
    // found, so the end, 8, stands in for it and gives "local". Then at is 9 and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t dot = std::min(text.find('.', at), text.size());
        labels.push_back(text.substr(at, dot - at));
        at = dot + 1;
    }
    return Lower(std::move(labels));
}

} // namespace

bool IsMachineLikeName(std::string_view name) {
    const std::string_view label = name.substr(0, name.find('.'));
    std::size_t run = 0;
    bool decimal = false;
    for (const char c : label) {
        if (IsHex(c)) {
            ++run;
            decimal = decimal || (c >= '0' && c <= '9');
            // "a1b2-c3d4-e5f6" reaches a run of 12 at its last digit and counts as machine-like.
            // "decadefacade" also reaches 12 but has no decimal digit, so it does not.
            if (run >= MinMachineRun && decimal)
                return true;
        } else if (!(c == '-' && run > 0)) {
            // A dash within a run leaves the count as it is; any other character that is not
            // hexadecimal starts it afresh, and the decimal digit must then be found again.
            run = 0;
            decimal = false;
        }
    }
    return false;
}

void TMdnsInstances::Hold(std::uint32_t address, const std::string& hostName) {
    THost& host = FHosts[address];
    host.HostName = TextLabels(hostName);
    host.Name = hostName;
    host.Due.push_back(Question(TypeEnumeration(), MdnsProtocol::TypePtr));
}

// Sorts one record into the host's state by type and owner. Types and instances are accepted only
// as a chain: a type must come from the enumeration, and an instance must belong to a type already
// known. Records that fit nowhere are ignored.
void TMdnsInstances::Learn(THost& host, std::span<const std::byte> message,
                           const DnsWire::TRecord& record) {
    const TLabels owner = Lower(record.Owner.Labels);
    const bool isPtr = record.Type == MdnsProtocol::TypePtr;
    const std::size_t at = record.DataOffset + (isPtr ? 0 : SrvFixedLength);
    // A server record shorter than its fixed part has no target to read.
    if ((!isPtr && record.Type != TypeSrv) || record.DataLength < at - record.DataOffset)
        return;
    const auto target = DnsWire::ReadName(message, at);
    if (!target || target->Next != record.Next)
        return;
    const TLabels lower = Lower(target->Labels);
    const auto known = [&](const TLabels& type) {
        return std::find(host.Types.begin(), host.Types.end(), type) != host.Types.end();
    };
    // The instance is the target of a PTR record but the owner of a server record.
    const auto instance =
        std::find_if(host.Instances.begin(), host.Instances.end(),
                     [&](const TInstance& i) { return i.Name == (isPtr ? lower : owner); });
    if (!isPtr) {
        // A server record that precedes its instance's PTR is dropped here; Take then asks for it,
        // as the instance has no server yet.
        if (instance != host.Instances.end())
            instance->Server = lower;
    } else if (owner == TypeEnumeration()) {
        // The limit bounds the questions too, since each accepted type queues exactly one.
        if (IsServiceType(lower) && !known(lower) && host.Types.size() < MaxTypes) {
            host.Types.push_back(lower);
            host.Due.push_back(Question(target->Labels, MdnsProtocol::TypePtr));
        }
    } else if (known(owner) && lower.size() == owner.size() + 1 &&
               std::equal(owner.begin(), owner.end(), lower.begin() + 1) &&
               instance == host.Instances.end() && host.Instances.size() < MaxInstances) {
        host.Instances.push_back({lower, target->Labels, std::nullopt, false});
    }
}

std::optional<std::string> TMdnsInstances::Take(std::uint32_t address,
                                                std::span<const std::byte> message) {
    const auto found = FHosts.find(address);
    if (found == FHosts.end() || found->second.Settled || !DnsWire::ReadResponseStart(message))
        return std::nullopt;
    THost& host = found->second;
    // All records are taken in before any instance is judged, so a server that follows its
    // instance in the message is seen.
    for (const DnsWire::TRecord& record : LiveMdnsRecords(message))
        Learn(host, message, record);
    for (TInstance& instance : host.Instances) {
        // An instance without a known server never equals the host name. Among several that
        // qualify, the first listed wins.
        if (instance.Server == host.HostName && UsableInstance(instance.Spelt.front())) {
            host.Settled = true;
            // Questions still queued for a settled device would serve no purpose, so they are
            // never sent.
            host.Due.clear();
            return instance.Spelt.front();
        }
        // The server may have come in the same response; only those still unknown are asked.
        if (!instance.Server && !instance.Asked) {
            host.Due.push_back(Question(instance.Spelt, TypeSrv));
            instance.Asked = true;
        }
    }
    return std::nullopt;
}

std::vector<std::pair<std::uint32_t, std::vector<std::byte>>> TMdnsInstances::Questions() {
    std::vector<std::pair<std::uint32_t, std::vector<std::byte>>> due;
    for (auto& [address, host] : FHosts) {
        for (auto& question : host.Due)
            due.emplace_back(address, std::move(question));
        // The messages were moved out above; clearing the list keeps their emptied remains from
        // being handed out by the next call.
        host.Due.clear();
    }
    return due;
}

std::vector<std::pair<std::uint32_t, std::string>> TMdnsInstances::Leftovers() const {
    std::vector<std::pair<std::uint32_t, std::string>> left;
    for (const auto& [address, host] : FHosts)
        if (!host.Settled)
            left.emplace_back(address, host.Name);
    return left;
}
