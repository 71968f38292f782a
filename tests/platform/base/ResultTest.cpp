#include "platform/base/Result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

TResult<int> Half(int value) {
    if (value % 2 != 0)
        return Error(std::to_string(value) + " is odd");
    return value / 2;
}

TEST(Result, SuccessCarriesItsValue) {
    const auto half = Half(8);
    ASSERT_TRUE(half.Ok());
    EXPECT_TRUE(static_cast<bool>(half));
    EXPECT_EQ(*half, 4);
}

TEST(Result, FailureCarriesItsReasonAndKind) {
    const auto half = Half(7);
    ASSERT_FALSE(half.Ok());
    EXPECT_EQ(half.Reason(), "7 is odd");
    EXPECT_EQ(half.Err().Code, TErrorCode::Failed);
    EXPECT_EQ(half.Err().Errno, 0);
}

TEST(Result, KindTravelsWithTheErrorToAnotherResult) {
    const TResult<void> refused =
        Error("10.9.8.0/24 is not directly connected to this machine", TErrorCode::NotConnected);
    const TResult<std::string> passedOn = refused.Err();
    ASSERT_FALSE(passedOn.Ok());
    EXPECT_EQ(passedOn.Err().Code, TErrorCode::NotConnected);
    EXPECT_EQ(passedOn.Reason(), "10.9.8.0/24 is not directly connected to this machine");
}

// The user reads the call and the system's words; a caller can still tell the errno apart.
TEST(Result, SystemErrorReadsAsASentenceAndKeepsTheErrno) {
    const TResult<void> failed = SystemError("packet socket", EPERM);
    ASSERT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Err().Code, TErrorCode::System);
    EXPECT_EQ(failed.Err().Errno, EPERM);
    EXPECT_EQ(failed.Reason(), std::string("packet socket: ") + std::strerror(EPERM));
}

TEST(Result, MoveOnlyValueIsTakenOut) {
    TResult<std::unique_ptr<int>> made = std::make_unique<int>(3);
    ASSERT_TRUE(made.Ok());
    const std::unique_ptr<int> taken = std::move(made).Value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 3);
}

TEST(Result, VoidSuccessHasNoError) {
    const TResult<void> done;
    EXPECT_TRUE(done.Ok());
    EXPECT_TRUE(static_cast<bool>(done));
}

// Asking a success for its error is a mistake the assertion catches; where assertions are
// off it must not throw (std::get on the wrong alternative does) but give an empty error.
TEST(Result, ErrOnASuccessAssertsAndNeverThrows) {
    const TResult<int> value = 5;
    const TResult<void> done;
    EXPECT_DEBUG_DEATH((void)value.Err(), "Ok");
    EXPECT_DEBUG_DEATH((void)done.Err(), "Ok");
    EXPECT_DEBUG_DEATH((void)value.Reason(), "Ok");
#ifdef NDEBUG
    EXPECT_EQ(value.Err().Reason, "");
    EXPECT_EQ(value.Reason(), "");
    EXPECT_EQ(done.Err().Reason, "");
    EXPECT_EQ(done.Err().Code, TErrorCode::Failed);
#endif
}

} // namespace
