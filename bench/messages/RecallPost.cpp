// How long the UI thread waits on a message window while a worker posts a /16's history recall
// to it: the UI thread asks its own window over and over (a send on its own thread takes the
// window's lock as a post does) while the worker posts one recall after another.
#include "platform/system/MsgWindow.h"
#include "scan/HistoryThread.h"
#include "scan/ScanMessages.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr std::size_t Blocks = 256; // a /16
constexpr int Recalls = 8;
constexpr int Rounds = 5;

// What the recall of a /16 holds: every block's key and its notes, inUse hosts of each block in
// use with a vendor.
THistoryRecall SixteenRecall(std::size_t inUse) {
    THistoryRecall recall;
    recall.Known = true;
    recall.Blocks.resize(Blocks);
    for (std::size_t b = 0; b < Blocks; ++b) {
        TBlockRecall& block = recall.Blocks[b];
        block.Network = "10.77." + std::to_string(b) + ".0/24 02:00:00:00:00:01";
        for (std::size_t h = 0; h < std::min(inUse, block.Notes.size()); ++h) {
            block.Notes[h].InUse = true;
            block.Notes[h].Vendor = "Example Networking Equipment Co., Ltd.";
        }
    }
    return recall;
}

double Ms(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void PostRecall(HWND wnd, THistoryRecall recall) {
    Post<WM_HISTORY_RECALL>(wnd, std::move(recall));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Hosts in use per /24: the first argument, 8 unless given.
    const std::size_t inUse = argc > 1 ? std::stoul(argv[1]) : 8;
    const HWND wnd = AllocateHWnd([](TMessage&) {});
    std::printf("%d recalls of a /16 (%zu blocks, %zu hosts in use in each) posted per round\n",
                Recalls, Blocks, inUse);
    std::printf("round  post mean ms  post max ms  UI wait max ms  UI waits over 1 ms\n");
    for (int round = 0; round < Rounds; ++round) {
        std::vector<THistoryRecall> recalls(Recalls, SixteenRecall(inUse));
        std::vector<TClock::duration> posts;
        std::atomic<bool> asking{false};
        std::atomic<bool> done{false};
        std::thread worker([&] {
            while (!asking)
                std::this_thread::yield();
            for (THistoryRecall& recall : recalls) {
                const auto begin = TClock::now();
                PostRecall(wnd, std::move(recall));
                posts.push_back(TClock::now() - begin);
            }
            done = true;
        });
        TClock::duration waitMax{};
        int longWaits = 0;
        while (!done) {
            const auto begin = TClock::now();
            SendMessage(wnd, WM_USER, 0, 0);
            const auto waited = TClock::now() - begin;
            waitMax = std::max(waitMax, waited);
            asking = true;
            longWaits += waited > std::chrono::milliseconds(1);
        }
        worker.join();
        TClock::duration postTotal{};
        for (const auto& post : posts)
            postTotal += post;
        std::printf("%5d  %12.3f  %11.3f  %14.3f  %18d\n", round, Ms(postTotal) / Recalls,
                    Ms(*std::max_element(posts.begin(), posts.end())), Ms(waitMax), longWaits);
        QCoreApplication::processEvents(); // the queued recalls go
    }
    DeallocateHWnd(wnd);
    return 0;
}
