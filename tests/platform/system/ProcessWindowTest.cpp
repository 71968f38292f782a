/*
 * Sends WM_COPYDATA to a window through the numeric handle that a TProcessWindow publishes for it.
 * A send returns the handler's Result, or 0 where nobody answers in time. The receiver is a
 * recording window on the test's own thread, so a send meant to succeed is made from a second
 * thread while this one runs the loop. The last test covers socket files left behind by a crash.
 */
#include "tests/PrivateRuntimeDir.h"
#include "tests/TestApp.h"

#include "platform/base/FileDescriptor.h"
#include "platform/system/MsgWindow.h"
#include "platform/system/ProcessWindow.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// One message as the handler saw it; DwData and Bytes keep their defaults for anything but
// WM_COPYDATA.
struct TReceived {
    UINT Msg = 0;
    WPARAM WParam = 0;
    std::uintptr_t DwData = 0;
    std::string Bytes;
};

// A message window on this thread that records what it gets and answers 1234.
class TRecordingWindow {
public:
    // The handler captures this, so the object has to stay where it was built until its destructor
    // deallocates the window.
    TRecordingWindow()
        : Wnd(AllocateHWnd([this](TMessage& message) {
              TReceived got{message.Msg, message.WParam, 0, {}};
              if (message.Msg == WM_COPYDATA) {
                  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
                  got.DwData = data->dwData;
                  // Assigned by length, not as a C string, so a zero byte within the data is kept.
                  got.Bytes.assign(static_cast<const char*>(data->lpData), data->cbData);
              }
              Received.push_back(got);
              message.Result = 1234;
          })) {}
    ~TRecordingWindow() { DeallocateHWnd(Wnd); }

    std::vector<TReceived> Received;
    // Declared after Received, so the vector exists before the window whose handler fills it.
    HWND Wnd;
};

// The result points into bytes, so it is good only while that string lives. The temporary in
// DataOf("x") lasts to the end of the full expression, which covers the send.
COPYDATASTRUCT DataOf(const std::string& bytes, std::uintptr_t dwData = 0) {
    return COPYDATASTRUCT{dwData, static_cast<std::uint32_t>(bytes.size()), bytes.data()};
}

// Sends from another thread, as another process would, while this thread runs the loop.
LRESULT SendFromAnotherThread(std::uint32_t handle, WPARAM wParam, const COPYDATASTRUCT& data) {
    std::atomic<bool> done = false;
    // Neither 1234 nor 0, the two answers the tests expect.
    LRESULT result = -1;
    std::thread sender([&] {
        result = SendCopyDataToProcessWindow(handle, wParam, data);
        done = true;
    });
    bool finished = ProcessEventsUntil([&] { return done.load(); });
    // Joined even after a timeout, since destroying a joinable thread terminates the program. The
    // join also makes the sender's write to result visible here.
    sender.join();
    EXPECT_TRUE(finished);
    return result;
}

} // namespace

class ProcessWindowTest : public PrivateRuntimeDir {
protected:
    void SetUp() override {
        PrivateRuntimeDir::SetUp();
        TestApp();
    }
};

TEST_F(ProcessWindowTest, DeliversCopyDataOnTheWindowsThreadAndReturnsItsResult) {
    TRecordingWindow window;
    TProcessWindow published(window.Wnd);
    ASSERT_NE(published.Handle(), 0u);
    // The length keeps the zero byte; from the literal alone the string would end after the a.
    std::string bytes("a\0b", 3);
    EXPECT_EQ(SendFromAnotherThread(published.Handle(), 7, DataOf(bytes, 9)), 1234);
    ASSERT_EQ(window.Received.size(), 1u);
    EXPECT_EQ(window.Received[0].Msg, WM_COPYDATA);
    EXPECT_EQ(window.Received[0].WParam, 7u);
    EXPECT_EQ(window.Received[0].DwData, 9u);
    EXPECT_EQ(window.Received[0].Bytes, bytes);
}

TEST_F(ProcessWindowTest, HandlesAreFreshAndAreNoLocalWindowHandles) {
    TRecordingWindow window;
    TProcessWindow first(window.Wnd), second(window.Wnd);
    EXPECT_NE(first.Handle(), second.Handle());
    EXPECT_EQ(SendFromAnotherThread(window.Wnd, 0, DataOf("x")), 0);
    EXPECT_TRUE(window.Received.empty());
}

TEST_F(ProcessWindowTest, HandleOfAGoneWindowReachesNobody) {
    TRecordingWindow window;
    std::uint32_t handle;
    {
        TProcessWindow published(window.Wnd);
        handle = published.Handle();
    }
    // Sent from this thread with no loop running: once its TProcessWindow is gone, the handle has
    // nobody to wait for.
    EXPECT_EQ(SendCopyDataToProcessWindow(handle, 0, DataOf("x")), 0);
    EXPECT_TRUE(window.Received.empty());
    EXPECT_EQ(SendCopyDataToProcessWindow(0, 0, DataOf("x")), 0);
}

TEST_F(ProcessWindowTest, SenderGivesUpWhenTheReceiverDoesNotAnswer) {
    TRecordingWindow window;
    TProcessWindow published(window.Wnd);
    // This thread is the receiver's and does not run its loop meanwhile.
    EXPECT_EQ(SendCopyDataToProcessWindow(published.Handle(), 0, DataOf("x"),
                                          std::chrono::milliseconds(100)),
              0);
    EXPECT_TRUE(window.Received.empty());
}

TEST_F(ProcessWindowTest, LeftoverRemovalTakesOnlyASocket) {
    std::string socketPath = PathOf("wnd-0000abcd.sock");
    {
        TFileDescriptor crashed(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(bind(crashed.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    } // closed without unlinking, as by a crash
    std::ofstream(PathOf("wnd-0000abce.sock")) << "not a socket";
    // The number names the file as eight lower-case hex digits: 0xabcd is wnd-0000abcd.sock.
    RemoveProcessWindowLeftover(0xabcd);
    RemoveProcessWindowLeftover(0xabce);
    EXPECT_FALSE(Exists("wnd-0000abcd.sock"));
    EXPECT_TRUE(Exists("wnd-0000abce.sock"));
}
