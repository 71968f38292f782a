#pragma once

#include "platform/system/Messages.h"

#include <concepts>
#include <functional>
#include <utility>

// Hidden message windows: a handle that any thread may post or send to, whose messages are
// handled one at a time on the thread that made it (the UI thread).
using TWndMethod = std::function<void(TMessage&)>;

// Must be called on the UI thread, with a QCoreApplication alive.
HWND AllocateHWnd(TWndMethod method);
// Destroys the window: queued messages are dropped and senders waiting on it return 0.
void DeallocateHWnd(HWND wnd);

namespace MsgWindowDetail {
// Queues a message built by Post.
bool PostBuilt(HWND wnd, TMessage message);
} // namespace MsgWindowDetail

// Posts Msg with its payload, of the type the message map gives it (TMessagePayload), which the
// handler takes back with Take<Msg>. Returns at once; false when the window does not exist. The
// payload is moved along, never copied, and the event is built before the window's lock is
// taken, so a large payload does not hold the UI thread up.
template <auto Msg> bool Post(HWND wnd, TPayloadOf<Msg> payload) {
    return MsgWindowDetail::PostBuilt(
        wnd, TMessage{static_cast<UINT>(Msg), 0, 0, 0,
                      TPostedPayload::template Of<Msg>(std::move(payload))});
}

// The same for a message that carries nothing.
template <auto Msg>
requires std::same_as<TPayloadOf<Msg>, TNoPayload>
bool Post(HWND wnd) {
    return Post<Msg>(wnd, TNoPayload{});
}

// Blocks until the window's thread has handled the message and returns its answer; 0 at once
// when the window does not exist or is destroyed while the sender waits.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Delivers every message already posted to the windows of the calling thread. Timers call it
// before their handler so that a tick never overtakes results posted before it.
void DeliverPostedMessages();
