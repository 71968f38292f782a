#include "platform/net/NetRawCapability.h"

#include <sys/capability.h>

#include <gtest/gtest.h>

#include <future>

namespace {

bool NetRawIn(cap_flag_t set) {
    cap_t caps = cap_get_proc();
    cap_flag_value_t value = CAP_CLEAR;
    cap_get_flag(caps, CAP_NET_RAW, set, &value);
    cap_free(caps);
    return value == CAP_SET;
}

// Run as root or as a user, with or without the capability: only the effective set moves.
TEST(NetRawCapability, EffectiveOnlyWhileRaisedAndOnlyInThatThread) {
    std::string error;
    const bool permitted = NetRawCapability::Permitted(error);
    EXPECT_EQ(permitted, NetRawIn(CAP_PERMITTED));
    EXPECT_EQ(permitted, error.empty()) << error;
    NetRawCapability::DropEffective();
    EXPECT_FALSE(NetRawIn(CAP_EFFECTIVE));
    std::promise<void> raisedHere;
    std::future<bool> otherThread = std::async(std::launch::async, [&] {
        raisedHere.get_future().wait();
        return NetRawIn(CAP_EFFECTIVE);
    });
    {
        TNetRawRaised raised;
        EXPECT_EQ(NetRawIn(CAP_EFFECTIVE), permitted);
        raisedHere.set_value();
        EXPECT_FALSE(otherThread.get()); // a thread that existed before keeps its own set
    }
    EXPECT_FALSE(NetRawIn(CAP_EFFECTIVE));
    EXPECT_EQ(NetRawIn(CAP_PERMITTED), permitted);
}

} // namespace
