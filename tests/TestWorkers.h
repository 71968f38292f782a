#pragma once

#include "platform/system/Workers.h"

#include <gtest/gtest.h>

#include <chrono>

// The workers of a test's run, waited for when the test ends: what they use lives in the test.
class TTestWorkers : public TWorkers {
public:
    ~TTestWorkers() {
        RequestStop();
        EXPECT_TRUE(WaitUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
            << "a worker of the test still runs";
    }
};
