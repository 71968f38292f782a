#pragma once

#include "platform/system/MsgWindow.h"

#include <utility>

// Whether Post<Msg> builds with a payload of type T (or with none, given no T): a test states
// with it, at compile time, which posts the message map refuses.
template <auto Msg, typename... T>
concept Postable = requires(HWND wnd, T&&... payload) {
    Post<Msg>(wnd, std::forward<T>(payload)...);
};
