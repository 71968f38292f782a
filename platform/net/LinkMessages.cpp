/*
 * Decodes rtnetlink link notices into one report per interface message. The fixed ifinfomsg gives
 * the index and flags, and the attributes after it then fill in what the notice happens to carry.
 * An absent attribute leaves the report's default, so callers must allow for an empty name or a
 * missing carrier count.
 */
#include "platform/net/LinkMessages.h"

#include "platform/net/NetlinkWire.h"

#include <linux/if_link.h>
#include <net/if.h>

#include <algorithm>

bool InterfaceRunning(unsigned flags) {
    return (flags & IFF_UP) && (flags & IFF_RUNNING);
}

std::vector<TLinkReport> ParseLinkMessages(std::span<const std::byte> bytes) {
    std::vector<TLinkReport> reports;
    netlink::ForEachMessage(bytes, [&](const nlmsghdr& header, std::span<const std::byte> body) {
        if ((header.nlmsg_type != RTM_NEWLINK && header.nlmsg_type != RTM_DELLINK) ||
            body.size() < sizeof(ifinfomsg))
            return;
        const auto info = netlink::ReadStruct<ifinfomsg>(body);
        TLinkReport report;
        report.IfIndex = static_cast<unsigned>(info.ifi_index);
        // A deletion notice can still carry flags, so the message type decides first.
        report.Running = header.nlmsg_type == RTM_NEWLINK && InterfaceRunning(info.ifi_flags);
        report.Flags = info.ifi_flags;
        // The aligned offset is capped at the body's size, because subspan must not start past the
        // end.
        const auto attributes = body.subspan(std::min(netlink::Align(sizeof info), body.size()));
        netlink::ForEachAttribute(attributes, [&](unsigned short type, auto payload) {
            // The size is tested before the read; a payload too short is ignored like an absent
            // one.
            if (type == IFLA_OPERSTATE && payload.size() >= sizeof(std::uint8_t))
                report.OperState = netlink::ReadStruct<std::uint8_t>(payload);
            if (type == IFLA_CARRIER_CHANGES && payload.size() >= sizeof(std::uint32_t))
                report.CarrierChanges = netlink::ReadStruct<std::uint32_t>(payload);
            if (type != IFLA_IFNAME)
                return;
            // NUL-terminated by the kernel; a name without the NUL is taken whole.
            const auto* text = reinterpret_cast<const char*>(payload.data());
            report.Name.assign(text, std::find(text, text + payload.size(), '\0'));
        });
        reports.push_back(std::move(report));
    });
    return reports;
}
