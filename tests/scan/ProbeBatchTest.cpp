#include "scan/ProbeBatch.h"
#include "platform/system/MsgWindow.h"
#include "scan/FindHostNameThread.h"
#include "scan/HistoryThread.h"
#include "scan/ScanMessages.h"
#include "tests/Postable.h"
#include "tests/TestApp.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The scan's map: one payload per message, whoever posts it.
static_assert(Postable<WM_CHECKIP_RESULT, std::shared_ptr<TProbeBatch>>);
static_assert(!Postable<WM_CHECKIP_RESULT, TProbeEvent>, "a result alone, outside a batch");
static_assert(Postable<WM_CHECKIP_END>);
static_assert(!Postable<WM_HISTORY_RECALL>, "a recall without its notes");
static_assert(!Postable<WM_HISTORY_RECALL, TNameEvent>, "another message's payload");
static_assert(Postable<WM_FINDHOST_NAME, TNameEvent>);
static_assert(!Postable<WM_USER + 1, std::shared_ptr<TProbeBatch>>, "a bare number");

// Results that come while the session has not taken the batch ride on the one message already
// queued; the first after a take posts again.
TEST(ProbeBatch, OneMessagePerBatchAndEveryResultTakenOnce) {
    TestApp();
    std::vector<std::vector<std::size_t>> taken;
    const HWND wnd = AllocateHWnd([&](TMessage& m) {
        ASSERT_EQ(m.Msg, WM_CHECKIP_RESULT);
        auto& indexes = taken.emplace_back();
        for (const TProbeEvent& event : Take<WM_CHECKIP_RESULT>(m)->Take())
            indexes.push_back(event.Index);
    });
    const auto batch = std::make_shared<TProbeBatch>();
    std::thread([&] {
        for (std::size_t i = 0; i < 3; ++i)
            TProbeBatch::Add(batch, wnd, {i, {}});
    }).join();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !taken.empty(); }));
    TProbeBatch::Add(batch, wnd, {3, {}});
    ASSERT_TRUE(ProcessEventsUntil([&] { return taken.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(taken, (std::vector<std::vector<std::size_t>>{{0, 1, 2}, {3}}));
    DeallocateHWnd(wnd);
}

} // namespace
