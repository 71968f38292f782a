#include "MetricsServer.h"

#include "scan/ScanTarget.h"

#include <prometheus/exposer.h>
#include <prometheus/registry.h>

#include <exception>
#include <string>

TMetricsServer::~TMetricsServer() = default;

TResult<std::unique_ptr<TMetricsServer>>
TMetricsServer::Start(std::uint32_t address, int port,
                      std::shared_ptr<prometheus::Registry> registry) {
    const std::string where = DottedHostOrder(address) + ":" + std::to_string(port);
    std::unique_ptr<TMetricsServer> server(new TMetricsServer);
    server->FRegistry = std::move(registry);
    // The server's failures to bind come as exceptions.
    try {
        // One thread: a scrape is small, and a second scraper waits its turn.
        server->FExposer = std::make_unique<prometheus::Exposer>(where, 1);
    } catch (const std::exception& error) {
        return Error("cannot serve the metrics at " + where + ": " + error.what());
    }
    server->FExposer->RegisterCollectable(server->FRegistry);
    return server;
}
