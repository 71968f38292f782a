#include "platform/system/MsgWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

const QEvent::Type MsgEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Completion of one SendMessage; released with 0 if its event is dropped undelivered.
struct TSendWait {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    LRESULT Result = 0;

    void Finish(LRESULT result) {
        std::lock_guard guard(Lock);
        if (Finished)
            return;
        Result = result;
        Finished = true;
        Done.notify_all();
    }
};

class TMsgEvent : public QEvent {
public:
    TMsgEvent(TMessage message, std::shared_ptr<TSendWait> wait)
        : QEvent(MsgEventType), Message(std::move(message)), Wait(std::move(wait)) {}
    // Qt deletes queued events of a receiver that goes away: the sender must not wait forever.
    ~TMsgEvent() override {
        if (Wait)
            Wait->Finish(0);
    }

    TMessage Message;
    std::shared_ptr<TSendWait> Wait;
};

// The event queue hands each message over under Qt's own lock, which the thread sanitizer
// cannot see; this counter makes the same hand-over visible to it: a poster releases after
// writing the message (and what it points to), the receiver acquires before reading it.
class TMsgReceiver : public QObject {
public:
    explicit TMsgReceiver(TWndMethod method) : FMethod(std::move(method)) {}
    // Deleting the receiver deletes its queued events, which their posters wrote.
    ~TMsgReceiver() override { (void)FPosted.load(std::memory_order_acquire); }

    void Posted() { FPosted.fetch_add(1, std::memory_order_release); }

    bool event(QEvent* e) override {
        (void)FPosted.load(std::memory_order_acquire);
        if (e->type() != MsgEventType)
            return QObject::event(e);
        auto* msg = static_cast<TMsgEvent*>(e);
        FMethod(msg->Message);
        if (msg->Wait)
            msg->Wait->Finish(msg->Message.Result);
        return true;
    }

    void Call(TMessage& message) { FMethod(message); }

private:
    TWndMethod FMethod;
    std::atomic<unsigned> FPosted{0};
};

// Lock order: registry, then window. A window is posted to only while it is alive under its
// own lock, so DeallocateHWnd cannot delete the receiver under a poster's feet.
struct TWindow {
    std::mutex Lock;
    bool Alive = true;
    TMsgReceiver* Receiver = nullptr;
};

struct TRegistry {
    std::mutex Lock;
    HWND Next = 1;
    std::unordered_map<HWND, std::shared_ptr<TWindow>> Windows;
};

// Never destroyed: a worker that outlasts the bounded wait at the end of main may still post.
TRegistry& Registry() {
    static auto* registry = new TRegistry;
    return *registry;
}

std::shared_ptr<TWindow> Find(HWND wnd) {
    auto& registry = Registry();
    std::lock_guard guard(registry.Lock);
    auto it = registry.Windows.find(wnd);
    return it == registry.Windows.end() ? nullptr : it->second;
}

// The event is built before the lock and handed to Qt under it, so the lock is held only for
// the hand-over; one that finds the window gone is freed after the lock is released.
bool Post(TWindow& window, std::unique_ptr<TMsgEvent> event) {
    std::lock_guard guard(window.Lock);
    if (!window.Alive)
        return false;
    window.Receiver->Posted();
    QCoreApplication::postEvent(window.Receiver, event.release());
    return true;
}

} // namespace

HWND AllocateHWnd(TWndMethod method) {
    auto window = std::make_shared<TWindow>();
    window->Receiver = new TMsgReceiver(std::move(method));
    auto& registry = Registry();
    std::lock_guard guard(registry.Lock);
    HWND wnd = registry.Next++; // handles are never reused, so a stale one finds nothing
    registry.Windows.emplace(wnd, std::move(window));
    return wnd;
}

void DeallocateHWnd(HWND wnd) {
    std::shared_ptr<TWindow> window;
    {
        auto& registry = Registry();
        std::lock_guard guard(registry.Lock);
        auto it = registry.Windows.find(wnd);
        if (it == registry.Windows.end())
            return;
        window = std::move(it->second);
        registry.Windows.erase(it);
    }
    TMsgReceiver* receiver;
    {
        std::lock_guard guard(window->Lock);
        window->Alive = false;
        receiver = window->Receiver;
        window->Receiver = nullptr;
    }
    delete receiver; // drops its queued events, which releases their senders
}

bool MsgWindowDetail::PostBuilt(HWND wnd, TMessage message) {
    auto window = Find(wnd);
    return window && Post(*window, std::make_unique<TMsgEvent>(std::move(message), nullptr));
}

LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto window = Find(wnd);
    if (!window)
        return 0;
    TMessage message{msg, wParam, lParam, 0};
    TMsgReceiver* sameThread = nullptr;
    {
        std::lock_guard guard(window->Lock);
        if (!window->Alive)
            return 0;
        if (window->Receiver->thread() == QThread::currentThread())
            sameThread = window->Receiver;
    }
    if (sameThread) {
        sameThread->Call(message);
        return message.Result;
    }
    auto wait = std::make_shared<TSendWait>();
    if (!Post(*window, std::make_unique<TMsgEvent>(std::move(message), wait)))
        return 0;
    std::unique_lock lock(wait->Lock);
    wait->Done.wait(lock, [&] { return wait->Finished; });
    return wait->Result;
}

void DeliverPostedMessages() {
    QCoreApplication::sendPostedEvents(nullptr, MsgEventType);
}
