#include "platform/net/NameService.h"
#include "tests/RowName.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// getnameinfo as glibc behaves: the name and its zero when they fit, else EAI_OVERFLOW.
TNameInfoCall Giving(std::string name, std::vector<socklen_t>* sizes = nullptr) {
    // The name is captured by copy and outlives the call to Giving; sizes is a bare pointer, so
    // its vector has to outlive the lambda.
    return [name, sizes](const sockaddr*, socklen_t, char* host, socklen_t size) {
        if (sizes)
            sizes->push_back(size);
        if (name.size() + 1 > size)
            return EAI_OVERFLOW;
        std::memcpy(host, name.c_str(), name.size() + 1);
        return 0;
    };
}

struct TLongNameCase {
    const char* Name;
    std::size_t Length;
    bool Whole;
};

class ReverseLookupLength : public testing::TestWithParam<TLongNameCase> {};

TEST_P(ReverseLookupLength, TakesTheNameWholeUpToTheLimit) {
    const std::string name(GetParam().Length, 'n');
    const auto got = ReverseLookup(inet_addr("10.77.0.5"), Giving(name));
    if (GetParam().Whole)
        EXPECT_EQ(got, name);
    else
        EXPECT_FALSE(got.has_value());
}

// The ending zero needs a byte too: 1024 characters fill the first buffer of 1025, and 1025 force
// a retry. At 4096 the largest buffer of 4097 is exactly full; one more character is given up on,
// not cut short.
INSTANTIATE_TEST_SUITE_P(Cases, ReverseLookupLength,
                         testing::Values(TLongNameCase{"Short", 7, true},
                                         TLongNameCase{"FillsTheFirstBuffer", 1024, true},
                                         TLongNameCase{"OneByteLonger", 1025, true},
                                         TLongNameCase{"AtTheLimit", 4096, true},
                                         TLongNameCase{"PastTheLimit", 4097, false},
                                         TLongNameCase{"Huge", 1 << 20, false}),
                         RowName);

TEST(ReverseLookup, AsksWithTheAddressAndStopsGrowingAtTheLimit) {
    std::vector<socklen_t> sizes;
    std::uint32_t asked = 0;
    const auto probe = [&](const sockaddr* sa, socklen_t length, char* host, socklen_t size) {
        EXPECT_EQ(length, sizeof(sockaddr_in));
        asked = reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr;
        // No permitted buffer holds 100000 characters, so each call overflows and the sizes show
        // the whole growth.
        return Giving(std::string(100000, 'x'), &sizes)(sa, length, host, size);
    };
    EXPECT_FALSE(ReverseLookup(inet_addr("10.77.0.9"), probe).has_value());
    EXPECT_EQ(asked, inet_addr("10.77.0.9"));
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), 1025u);
    EXPECT_EQ(sizes.back(), 4097u);
    // Bounds the number of attempts, so the buffer has to grow in large steps from 1025 to 4097.
    EXPECT_LE(sizes.size(), 4u);
}

TEST(ReverseLookup, OtherFailuresAreNotRetried) {
    int calls = 0;
    const auto failing = [&](const sockaddr*, socklen_t, char*, socklen_t) {
        ++calls;
        return EAI_NONAME;
    };
    EXPECT_FALSE(ReverseLookup(inet_addr("10.77.0.9"), failing).has_value());
    // A larger buffer cannot help when there is no name, so one call is all that is made.
    EXPECT_EQ(calls, 1);
}

} // namespace
