#pragma once

#include "platform/base/Result.h"
#include "platform/net/ArpService.h"

#include <memory>

// Fast method when the process holds CAP_NET_RAW, the unprivileged one otherwise; the reason
// when neither can work here. The service reads the interfaces once, when it opens: open one
// per run.
TResult<std::unique_ptr<IArpService>> OpenArpService(const TArpServiceScope& scope = {});

// The given method only.
TResult<std::unique_ptr<IArpService>> OpenArpService(TProbeMethod method,
                                                     const TArpServiceScope& scope = {});
