#pragma once

#include "platform/system/Messages.h"

#include <functional>

// Hidden message windows: a handle that any thread may post or send to, whose messages are
// handled one at a time on the thread that made it (the UI thread).
using TWndMethod = std::function<void(TMessage&)>;

// Must be called on the UI thread, with a QCoreApplication alive.
HWND AllocateHWnd(TWndMethod method);
// Destroys the window: queued messages are dropped and senders waiting on it return 0.
void DeallocateHWnd(HWND wnd);

// Returns at once; false when the window does not exist.
bool PostMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The same with a value of its own, which the handler reads with PayloadOf.
bool PostMessage(HWND wnd, UINT msg, std::any payload);
// Blocks until the window's thread has handled the message and returns its answer; 0 at once
// when the window does not exist or is destroyed while the sender waits.
LRESULT SendMessage(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Delivers every message already posted to the windows of the calling thread. Timers call it
// before their handler so that a tick never overtakes results posted before it.
void DeliverPostedMessages();
