#include "platform/net/NetRawCapability.h"

#include <sys/capability.h>
#include <sys/prctl.h>

#include <cerrno>
#include <cstring>

namespace {

// cap_set_proc without libpsx sets the calling thread's capabilities only.
void SetEffective(cap_flag_value_t value) {
    cap_t caps = cap_get_proc();
    if (!caps)
        return;
    const cap_value_t netRaw[] = {CAP_NET_RAW};
    if (cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, value) == 0)
        cap_set_proc(caps); // raising fails when not permitted; the socket call then says so
    cap_free(caps);
}

} // namespace

bool NetRawCapability::Permitted(std::string& errorText) {
    cap_t caps = cap_get_proc();
    if (!caps) {
        errorText = std::string("capabilities: ") + std::strerror(errno);
        return false;
    }
    cap_flag_value_t permitted = CAP_CLEAR;
    const bool read = cap_get_flag(caps, CAP_NET_RAW, CAP_PERMITTED, &permitted) == 0;
    cap_free(caps);
    if (!read || permitted != CAP_SET) {
        errorText = "CAP_NET_RAW is not permitted";
        return false;
    }
    return true;
}

bool NetRawCapability::Ambient() {
    return prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, CAP_NET_RAW, 0, 0) == 1;
}

void NetRawCapability::DropEffective() {
    SetEffective(CAP_CLEAR);
}

bool NetRawCapability::DropPermitted() {
    if (cap_t caps = cap_get_proc()) {
        const cap_value_t netRaw[] = {CAP_NET_RAW};
        for (const cap_flag_t set : {CAP_EFFECTIVE, CAP_PERMITTED, CAP_INHERITABLE})
            cap_set_flag(caps, set, 1, netRaw, CAP_CLEAR);
        cap_set_proc(caps);
        cap_free(caps);
    }
    std::string ignored;
    return !Permitted(ignored);
}

TNetRawRaised::TNetRawRaised() {
    SetEffective(CAP_SET);
}

// Clears the flag rather than restoring its earlier state, so an inner guard that ends also drops
// it for an outer one on the same thread.
TNetRawRaised::~TNetRawRaised() {
    SetEffective(CAP_CLEAR);
}
