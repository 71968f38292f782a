#pragma once

#include <system_error>
#include <thread>
#include <utility>

// Destroys owner on a thread of its own. Closing a packet socket waits for a network grace
// period (tens of milliseconds): there it delays nobody, and a process that ends after it is
// done does not wait for it at exit, as it would for a socket still open.
template <class T> void DestroyAside(T owner) {
    try {
        std::thread([closing = std::move(owner)]() mutable { closing = T(); }).detach();
    } catch (const std::system_error&) {
        // no thread: it is destroyed here
    }
}
