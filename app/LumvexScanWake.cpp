#include "LumvexScanWake.h"

#include "scan/ScanTarget.h"

#include <cstdio>

int RunWake(const TWakeCommand& command) {
    const std::string mac = MacText(command.Mac);
    const TWakeHooks hooks{
        .DatagramFailed =
            [](const std::string& reason) {
                std::fprintf(stderr, "lumvex-scan: the magic packet's datagram: %s\n",
                             reason.c_str());
            },
        .Waiting =
            [&](const std::string& interface) {
                std::fprintf(stderr, "lumvex-scan: waking %s on %s, waiting up to %lld s\n",
                             mac.c_str(), interface.c_str(),
                             static_cast<long long>(command.Wait.count()));
            }};
    const auto outcome = WakeDevice(command, hooks);
    if (!outcome) {
        std::fprintf(stderr, "lumvex-scan: %s\n", outcome.Reason().c_str());
        return 1;
    }
    const std::string address = outcome->Address ? DottedHostOrder(*outcome->Address) : "-";
    if (outcome->Awake) {
        std::printf("%s\t%s\tawake after %.1f s\n", address.c_str(), mac.c_str(),
                    outcome->Took.count());
        return 0;
    }
    std::printf("%s\t%s\tno answer within %lld s\n", address.c_str(), mac.c_str(),
                static_cast<long long>(command.Wait.count()));
    return 1;
}
