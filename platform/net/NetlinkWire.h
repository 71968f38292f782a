#pragma once

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

// Walking netlink datagrams and their attributes without casting the buffer.
namespace netlink {

// Netlink headers and attributes are padded to 4 bytes.
constexpr std::size_t Align(std::size_t length) {
    return (length + 3) & ~std::size_t(3);
}

// The caller has checked that bytes holds a whole T.
template <typename T> T ReadStruct(std::span<const std::byte> bytes) {
    T value{};
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

// visit(header, body) per message; stops at the first message whose length does not fit.
template <typename F> void ForEachMessage(std::span<const std::byte> bytes, F visit) {
    while (bytes.size() >= sizeof(nlmsghdr)) {
        const auto header = ReadStruct<nlmsghdr>(bytes);
        if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > bytes.size())
            return;
        visit(header, bytes.subspan(sizeof(nlmsghdr), header.nlmsg_len - sizeof(nlmsghdr)));
        bytes = bytes.subspan(std::min(Align(header.nlmsg_len), bytes.size()));
    }
}

// visit(type, payload) per attribute; stops at the first one whose length does not fit.
template <typename F> void ForEachAttribute(std::span<const std::byte> bytes, F visit) {
    while (bytes.size() >= sizeof(rtattr)) {
        const auto attribute = ReadStruct<rtattr>(bytes);
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > bytes.size())
            return;
        visit(attribute.rta_type,
              bytes.subspan(sizeof(rtattr), attribute.rta_len - sizeof(rtattr)));
        bytes = bytes.subspan(std::min(Align(attribute.rta_len), bytes.size()));
    }
}

} // namespace netlink
