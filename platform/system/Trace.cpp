#include "platform/system/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Opened once, at the first event; line-buffered writes of one line each keep lines whole
// whichever thread writes.
std::FILE* TraceFile() {
    static std::FILE* const file = [] {
        const char* path = std::getenv("LUMVEX_TRACE");
        std::FILE* opened = path && *path ? std::fopen(path, "ae") : nullptr;
        if (opened)
            std::setvbuf(opened, nullptr, _IOLBF, 0);
        return opened;
    }();
    return file;
}

} // namespace

bool Tracing() {
    return TraceFile() != nullptr;
}

void Trace(std::string_view event, std::string_view detail) {
    std::FILE* file = TraceFile();
    if (!file)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(file, "%lld.%06ld %.*s%s%.*s\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000, static_cast<int>(event.size()), event.data(),
                 detail.empty() ? "" : " ", static_cast<int>(detail.size()), detail.data());
}
