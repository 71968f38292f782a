/*
 * Drives message windows and the timer from the test's thread, with worker threads posting and
 * sending to them. Posted messages wait until this thread processes events or a timer ticks; a
 * send from another thread blocks until it is handled or the window is destroyed. Several tests
 * hold back event processing on purpose to see what happens meanwhile.
 */
#include "platform/system/MsgWindow.h"
#include "platform/system/Timer.h"
#include "tests/Sync.h"
#include "tests/TestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// Offset from WM_USER, where the private message numbers begin.
constexpr UINT WM_TEST = WM_USER + 100;

class MsgWindow : public testing::Test {
protected:
    void SetUp() override { TestApp(); }
};

TEST_F(MsgWindow, PostedMessagesAreHandledOnTheUiThreadInOrder) {
    std::vector<WPARAM> seen;
    // Atomic because a handler run on the wrong thread would write it from there.
    std::atomic<bool> offThread{false};
    const auto uiThread = std::this_thread::get_id();
    const HWND wnd = AllocateHWnd([&](TMessage& m) {
        offThread = offThread || std::this_thread::get_id() != uiThread;
        seen.push_back(m.WParam);
    });
    std::thread worker([&] {
        for (WPARAM i = 0; i < 100; ++i)
            EXPECT_TRUE(PostMessage(wnd, WM_TEST, i, 0));
    });
    // All 100 posts are finished before the check, so an empty list means they are queued, not
    // still on their way.
    worker.join();
    EXPECT_TRUE(seen.empty()); // posting never runs the handler on the poster's thread
    ASSERT_TRUE(ProcessEventsUntil([&] { return seen.size() == 100; }));
    for (WPARAM i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_FALSE(offThread);
    DeallocateHWnd(wnd);
}

TEST_F(MsgWindow, SendBlocksUntilHandledAndReturnsTheAnswer) {
    int handled = 0;
    const HWND wnd = AllocateHWnd([&](TMessage& m) {
        ++handled;
        m.Result = static_cast<LRESULT>(m.WParam * 2);
    });
    auto answer = std::async(std::launch::async, [&] { return SendMessage(wnd, WM_TEST, 21, 0); });
    // This thread is not processing events yet, so the send cannot be answered and the wait must
    // time out.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Polls with a zero wait, since blocking on the future here would stop the very thread that
    // has to handle the message. The answer is 21 * 2 = 42.
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), 42);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(SendMessage(wnd, WM_TEST, 5, 0), 10); // from its own thread: handled directly
    DeallocateHWnd(wnd);
}

TEST_F(MsgWindow, DestroyedWindowTakesNothingAndBlocksNobody) {
    int handled = 0;
    const HWND wnd = AllocateHWnd([&](TMessage&) { ++handled; });
    EXPECT_TRUE(PostMessage(wnd, WM_TEST, 1, 0));
    DeallocateHWnd(wnd);
    EXPECT_FALSE(PostMessage(wnd, WM_TEST, 2, 0));
    auto late = std::async(std::launch::async, [&] { return SendMessage(wnd, WM_TEST, 3, 0); });
    // Waits without processing events, so a send to the destroyed window has to return by itself.
    EXPECT_EQ(late.get(), 0);
    // Gives the message posted before DeallocateHWnd its chance to arrive.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0); // the message queued before the window went is dropped
    DeallocateHWnd(wnd);   // twice is harmless
}

TEST_F(MsgWindow, SenderWaitingWhenTheWindowGoesIsReleased) {
    const HWND wnd = AllocateHWnd([](TMessage& m) { m.Result = 7; });
    std::atomic<bool> sending{false};
    auto waiting = std::async(std::launch::async, [&] {
        sending = true;
        return SendMessage(wnd, WM_TEST, 0, 0);
    });
    // The flag is set just before SendMessage, so the window may go either before or during the
    // send.
    ASSERT_TRUE(WaitUntil([&] { return sending.load(); }));
    // Whether the send was queued yet or not, destroying the window must release it with 0.
    DeallocateHWnd(wnd);
    // The handler would answer 7, so 0 tells that the send was released and not handled.
    EXPECT_EQ(waiting.get(), 0);
}

TEST_F(MsgWindow, TimerTickDeliversWhatWasPostedBeforeIt) {
    std::vector<int> order;
    const HWND wnd =
        AllocateHWnd([&](TMessage& m) { order.push_back(static_cast<int>(m.WParam)); });
    TTimer timer;
    timer.OnTimer = [&] { order.push_back(-1); };
    std::thread([&] {
        for (int i = 1; i <= 3; ++i)
            PostMessage(wnd, WM_TEST, i, 0);
    }).join();
    // Called directly, with no event processing in between, so Tick itself must deliver the three
    // posted messages before it calls OnTimer, which adds the -1.
    timer.Tick();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -1}));
    DeallocateHWnd(wnd);
}

TEST_F(MsgWindow, RealTimerTicksAtItsInterval) {
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(5);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    // Waits for a second tick to show that the timer repeats.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks >= 2; }));
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
}

} // namespace
