#pragma once

#include "platform/base/FileDescriptor.h"
#include "platform/base/Result.h"
#include "platform/net/ProbeHelperMessages.h"
#include "platform/net/ProbeHelperRequest.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

// The probe helper, lumvex-probe, is the only file that carries cap_net_raw+p: the programs
// start it for the fast method and hold no capability themselves. It is looked for beside the
// running program first (a build tree, or the programs copied into one folder together), then
// where the installation puts it, LUMVEX_PROBE_HELPER (libexec/lumvex/lumvex-probe).
namespace ProbeHelperTimings {
using namespace std::chrono_literals;
// From its start to its first message: it lists the interfaces and opens one socket, so a
// helper silent for this long is taken as broken.
inline constexpr auto StartWait = 5000ms;
} // namespace ProbeHelperTimings

// The descriptor the helper finds its socket on.
inline constexpr int ProbeHelperSocketFd = 3;

// The helper's path, when there is one.
std::optional<std::string> FindProbeHelper();

// The helper's path when it can probe: it is found, it gets CAP_NET_RAW when started (its file
// carries it and nothing here keeps a file's capability from counting: no_new_privs, a nosuid
// mount, a bounding set without it; or this process is root, or holds CAP_NET_RAW ambient).
// The reason otherwise.
TResult<std::string> UsableProbeHelper();

// One running helper and this process's end of its socket. Dropping it ends the helper: it
// leaves when its socket hangs up, and is killed and reaped besides.
class TProbeHelper {
public:
    // Starts the helper at path for request with an empty environment, and waits for its first
    // message: ready, or the reason it refused (its kind kept). The wait ends early, with an
    // error, once stop (an eventfd, or -1 for none) turns readable.
    static TResult<std::unique_ptr<TProbeHelper>>
    Start(const std::string& path, const TProbeHelperRequest& request, int stop = -1);
    ~TProbeHelper();
    TProbeHelper(const TProbeHelper&) = delete;
    TProbeHelper& operator=(const TProbeHelper&) = delete;

    // Readable (POLLIN) when a message waits or the helper has gone.
    int Fd() const { return FSocket.Get(); }
    // The next message without waiting; none when none waits. An error once the helper has
    // gone or sent a malformed frame: nothing it says after that is taken.
    TResult<std::optional<TProbeHelperMessage>> Receive();
    // The next message (always one on success), waiting for it until timeout; an error when
    // none came by then, or stop (as for Start) turned readable first.
    TResult<std::optional<TProbeHelperMessage>> ReceiveWithin(std::chrono::milliseconds timeout,
                                                              int stop = -1);
    // The next packet the helper forwards (a TPacket message), without waiting, copied into
    // buffer as a packet socket's receive would copy it: its length, or -1 with errno EAGAIN
    // when none waits, ENETDOWN once the helper's link failed, ECONNRESET once it has gone.
    template <typename TPacket, typename TOrigin>
    ssize_t ReceivePacket(std::span<std::byte> buffer, TOrigin& origin) {
        for (;;) {
            auto got = Receive();
            if (!got || !*got) {
                errno = got ? EAGAIN : ECONNRESET;
                return -1;
            }
            if (std::holds_alternative<TProbeHelperLinkDown>(**got)) {
                errno = ENETDOWN;
                return -1;
            }
            if (const auto* packet = std::get_if<TPacket>(&**got)) {
                const std::size_t size = std::min(buffer.size(), packet->Bytes.size());
                std::memcpy(buffer.data(), packet->Bytes.data(), size);
                origin = packet->Origin;
                return static_cast<ssize_t>(size);
            }
        }
    }

private:
    TProbeHelper(pid_t pid, TFileDescriptor socket) : FPid(pid), FSocket(std::move(socket)) {}
    pid_t FPid;
    TFileDescriptor FSocket;
};
