#pragma once

#include "platform/base/Result.h"

#include <functional>
#include <stop_token>

// What a worker is told of its stop: the token, and for a worker that waits in poll a
// descriptor (an eventfd) that turns readable once the stop is requested. Nobody reads the
// descriptor, so it stays readable for every worker that polls it.
struct TWorkerStop {
    std::stop_token Token;
    int Wake = -1;
};

using TWorkerBody = std::function<void(const TWorkerStop& stop)>;

// Starts a worker that belongs to the run which handed this out: the run tells it to stop and
// waits for it. The reason when no thread could be made, or the run is stopping already.
using TStartWorker = std::function<TResult<void>(TWorkerBody body)>;
