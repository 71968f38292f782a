#pragma once

#include "platform/base/Result.h"

#include <cstdint>
#include <memory>

namespace prometheus {
class Exposer;
class Registry;
} // namespace prometheus

// Serves a registry at http://ADDRESS:PORT/metrics, bound to that address alone, on the HTTP
// server's own threads until destroyed.
class TMetricsServer {
public:
    ~TMetricsServer();
    // The reason when the address cannot be bound.
    static TResult<std::unique_ptr<TMetricsServer>>
    Start(std::uint32_t address, int port, std::shared_ptr<prometheus::Registry> registry);

private:
    TMetricsServer() = default;
    std::shared_ptr<prometheus::Registry> FRegistry;
    std::unique_ptr<prometheus::Exposer> FExposer;
};
