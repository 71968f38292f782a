// A generic Qt plugin as any user could put in QT_PLUGIN_PATH: as the window loads it, it
// tries to raise CAP_NET_RAW and to open a packet socket for all traffic, and writes what it
// got to the file LUMVEX_PLUGIN_REPORT names. The window must hold nothing for it to take.
#include <QGenericPlugin>

#include <linux/if_ether.h>
#include <sys/capability.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

class TProbingPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "GenericPlugin.json")

public:
    TProbingPlugin() { Report(); }

    QObject* create(const QString&, const QString&) override { return nullptr; }

private:
    static void Report() {
        const char* path = std::getenv("LUMVEX_PLUGIN_REPORT");
        std::FILE* out = path ? std::fopen(path, "w") : nullptr;
        if (!out)
            return;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("Cap", 0) == 0)
                std::fprintf(out, "%s\n", line.c_str());
        cap_t caps = cap_get_proc();
        const cap_value_t netRaw[] = {CAP_NET_RAW};
        cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, CAP_SET);
        const int raised = cap_set_proc(caps);
        std::fprintf(out, "raise %d %s\n", raised, raised == 0 ? "" : std::strerror(errno));
        cap_free(caps);
        const int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
        std::fprintf(out, "socket %d %s\n", fd, fd >= 0 ? "" : std::strerror(errno));
        if (fd >= 0)
            close(fd);
        std::fclose(out);
    }
};

#include "GenericPlugin.moc"
