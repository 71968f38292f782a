#pragma once

#include "platform/system/MsgWindow.h"
#include "scan/CheckIPs.h"
#include "scan/FindHostNameThread.h"
#include "scan/ResultCells.h"
#include "tests/TestApp.h"
#include "tests/scan/ScanStubs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct TReceived {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    std::string Bytes;
    TNameSource Source = TNameSource::Address; // a name message's dwData
};

// A receiving window that records what the workers deliver and keeps the cells as the main
// window does.
class ScanFixture : public testing::Test {
protected:
    void SetUp() override {
        TestApp();
        ScanPrefix = "10.9.8.";
        FWnd = AllocateHWnd([this](TMessage& m) {
            TReceived r{m.Msg, m.WParam, m.LParam, {}, {}};
            if (m.Msg == WM_COPYDATA) {
                const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
                r.Bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
                r.Source = static_cast<TNameSource>(data->dwData);
                Cells.AppendName(static_cast<int>(m.WParam), r.Bytes);
                m.Result = 1;
            } else if (m.Msg == WM_CHECKIP_RESULT) {
                Cells.SetProbeResult(static_cast<int>(m.WParam), m.LParam);
            }
            Received.push_back(std::move(r));
        });
    }
    void TearDown() override { DeallocateHWnd(FWnd); }

    int Count(UINT msg) const {
        int count = 0;
        for (const auto& r : Received)
            count += r.Msg == msg;
        return count;
    }

    // The names delivered, in the order they came.
    std::vector<std::pair<int, std::string>> Names() const {
        std::vector<std::pair<int, std::string>> names;
        for (const auto& r : Received)
            if (r.Msg == WM_COPYDATA)
                names.emplace_back(static_cast<int>(r.WParam), r.Bytes);
        return names;
    }

    HWND FWnd = 0;
    TResultCells Cells;
    std::vector<TReceived> Received;
};
