/*
 * Checks how messages reach a handler registered with AllocateHWnd: Post queues one with a typed
 * payload for the window's thread, SendMessage waits for the handler's Result, and DeallocateHWnd
 * ends both. The TMessagePayload specialisations tie a test message to the type it carries, and
 * static assertions settle what the map accepts. In the window tests the handler belongs to the
 * test's own thread, so a posted message is seen only once that thread runs its events or a timer
 * tick. Handlers capture the test's locals by reference and must not outlive them.
 */
#include "platform/system/MsgWindow.h"
#include "platform/system/Timer.h"
#include "tests/Postable.h"
#include "tests/Sync.h"
#include "tests/TestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

enum TTestMessage : UINT {
    WM_TEST = WM_USER + 100,
    WM_TEST_OTHER, // the same payload as WM_TEST
    WM_TEST_EMPTY,
    WM_TEST_MOVE_ONLY,
    WM_TEST_COUNTED,
    // Has no TMessagePayload below, which is what the refusal asserted for it rests on.
    WM_TEST_UNMAPPED,
};

// Counts the copies made of it; a move is no copy.
struct TCounted {
    explicit TCounted(std::atomic<int>& copies) : Copies(&copies) {}
    TCounted(const TCounted& other) : Copies(other.Copies) { ++*Copies; }
    TCounted(TCounted&&) = default;
    // Copy assignment would escape the count, so it does not compile at all.
    TCounted& operator=(const TCounted&) = delete;
    TCounted& operator=(TCounted&&) = default;

    // A pointer, not a reference: a reference member would delete the defaulted move assignment.
    std::atomic<int>* Copies;
};

} // namespace

// A specialisation has to stand in a namespace that encloses its template, hence the break in the
// unnamed one. These must also come before the first Post, Take or Postable that uses the
// messages.
template <> struct TMessagePayload<WM_TEST> : TCarries<WPARAM> {};
template <> struct TMessagePayload<WM_TEST_OTHER> : TCarries<WPARAM> {};
template <> struct TMessagePayload<WM_TEST_EMPTY> : TCarries<TNoPayload> {};
template <> struct TMessagePayload<WM_TEST_MOVE_ONLY> : TCarries<std::unique_ptr<int>> {};
template <> struct TMessagePayload<WM_TEST_COUNTED> : TCarries<TCounted> {};

namespace {

// What the map allows and refuses is settled by the compiler.
static_assert(Postable<WM_TEST, WPARAM>);
static_assert(!Postable<WM_TEST, std::string>, "a payload of another type");
static_assert(!Postable<WM_TEST>, "a message with a payload posted without one");
static_assert(Postable<WM_TEST_EMPTY>);
static_assert(!Postable<WM_TEST_EMPTY, WPARAM>, "a payload on a message that carries none");
static_assert(!Postable<WM_TEST_UNMAPPED, WPARAM>, "a message the map does not know");
// The value equals WM_TEST, but its type is not TTestMessage, so the number alone does not select
// the map's entry.
static_assert(!Postable<WM_USER + 100, WPARAM>, "a bare number instead of the message");
static_assert(Postable<WM_TEST_MOVE_ONLY, std::unique_ptr<int>>);
static_assert(!Postable<WM_TEST_MOVE_ONLY, std::unique_ptr<int>&>, "a move-only payload copied");
static_assert(std::same_as<decltype(Take<WM_TEST_MOVE_ONLY>(std::declval<TMessage&>())),
                           std::unique_ptr<int>>,
              "a message is taken as the map's type");

class MsgWindow : public testing::Test {
protected:
    void SetUp() override { TestApp(); }
};

TEST_F(MsgWindow, PostedMessagesAreHandledOnTheUiThreadInOrder) {
    // A plain vector is enough because the handler and the checks share this thread; offThread
    // would reveal a handler run elsewhere.
    std::vector<WPARAM> seen;
    std::atomic<bool> offThread{false};
    const auto uiThread = std::this_thread::get_id();
    const HWND wnd = AllocateHWnd([&](TMessage& m) {
        // Sticky: one call on a wrong thread keeps it true whatever follows.
        offThread = offThread || std::this_thread::get_id() != uiThread;
        seen.push_back(Take<WM_TEST>(m));
    });
    std::thread worker([&] {
        for (WPARAM i = 0; i < 100; ++i)
            EXPECT_TRUE(Post<WM_TEST>(wnd, i));
    });
    worker.join();
    EXPECT_TRUE(seen.empty()); // posting never runs the handler on the poster's thread
    // ASSERT, because the loop below indexes seen up to 99 and must not run on a shorter vector.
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
    // Sent from another thread so that this one can run the loop that answers it; 21 comes back
    // doubled as 42.
    auto answer = std::async(std::launch::async, [&] { return SendMessage(wnd, WM_TEST, 21, 0); });
    // This thread runs no events during the 50 ms, so an answer by then would mean the send had
    // not waited.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // A zero wait only polls the future. Calling get() here instead would block the very thread
    // that has to answer.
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
    EXPECT_TRUE(Post<WM_TEST>(wnd, 1));
    DeallocateHWnd(wnd);
    EXPECT_FALSE(Post<WM_TEST>(wnd, 2));
    // late.get() blocks this thread, so the send has to return without any help from the event
    // loop.
    auto late = std::async(std::launch::async, [&] { return SendMessage(wnd, WM_TEST, 3, 0); });
    EXPECT_EQ(late.get(), 0);
    // Gives a message that was still queued its chance to reach the handler before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0); // the message queued before the window went is dropped
    DeallocateHWnd(wnd);   // twice is harmless
}

TEST_F(MsgWindow, SenderWaitingWhenTheWindowGoesIsReleased) {
    // An answered send would return 7, which tells it apart from one released with 0.
    const HWND wnd = AllocateHWnd([](TMessage& m) { m.Result = 7; });
    std::atomic<bool> sending{false};
    auto waiting = std::async(std::launch::async, [&] {
        // Set just before the call, so true means only that the send is about to start.
        sending = true;
        return SendMessage(wnd, WM_TEST, 0, 0);
    });
    ASSERT_TRUE(WaitUntil([&] { return sending.load(); }));
    // Whether the send was queued yet or not, destroying the window must release it with 0.
    DeallocateHWnd(wnd);
    EXPECT_EQ(waiting.get(), 0);
}

TEST_F(MsgWindow, TimerTickDeliversWhatWasPostedBeforeIt) {
    std::vector<int> order;
    const HWND wnd =
        AllocateHWnd([&](TMessage& m) { order.push_back(static_cast<int>(Take<WM_TEST>(m))); });
    TTimer timer;
    timer.OnTimer = [&] { order.push_back(-1); };
    // Joined before the tick, so 1, 2 and 3 are all queued when Tick is called.
    std::thread([&] {
        for (int i = 1; i <= 3; ++i)
            Post<WM_TEST>(wnd, i);
    }).join();
    // No event loop runs in this test: Tick itself has to deliver the three messages before
    // OnTimer appends -1.
    timer.Tick();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, -1}));
    DeallocateHWnd(wnd);
}

// A worker's result is handed over, not duplicated: a /16's history recall is some 10 MB.
TEST_F(MsgWindow, PayloadArrivesMovedNeverCopied) {
    std::atomic<int> copies{0};
    bool arrived = false;
    std::unique_ptr<int> moveOnly;
    const HWND wnd = AllocateHWnd([&](TMessage& m) {
        // Take's type follows the constant given to it, not m.Msg, so each message needs its own
        // branch. The pointer compared here survives a move unchanged.
        if (m.Msg == WM_TEST_COUNTED)
            arrived = Take<WM_TEST_COUNTED>(m).Copies == &copies;
        if (m.Msg == WM_TEST_MOVE_ONLY)
            moveOnly = Take<WM_TEST_MOVE_ONLY>(m);
    });
    std::thread([&] {
        EXPECT_TRUE(Post<WM_TEST_COUNTED>(wnd, TCounted(copies)));
        EXPECT_TRUE(Post<WM_TEST_MOVE_ONLY>(wnd, std::make_unique<int>(42)));
    }).join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return arrived && moveOnly; }));
    EXPECT_EQ(*moveOnly, 42);
    EXPECT_EQ(copies, 0);
    DeallocateHWnd(wnd);
}

// Two messages with one payload type are still two: neither is found as the other.
TEST(PostedPayload, IsFoundOnlyAsItsOwnMessage) {
    TPostedPayload payload = TPostedPayload::Of<WM_TEST>(7);
    EXPECT_EQ(payload.Find<WM_TEST_OTHER>(), nullptr);
    ASSERT_NE(payload.Find<WM_TEST>(), nullptr);
    EXPECT_EQ(*payload.Find<WM_TEST>(), 7u);
    // A default-constructed payload holds no message, so even a mapped one gives null.
    EXPECT_EQ(TPostedPayload().Find<WM_TEST>(), nullptr);
}

TEST_F(MsgWindow, RealTimerTicksAtItsInterval) {
    TTimer timer;
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.SetInterval(5);
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Enabled());
    // Two ticks, since a single one would not show that the timer repeats.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ticks >= 2; }));
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Enabled());
}

} // namespace
