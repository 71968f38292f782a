#pragma once

#include <any>
#include <cstdint>

// Window-message vocabulary shared by the workers and the windows that receive their results.
using HWND = std::uint32_t; // 0 is never a window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_COPYDATA = 74;
constexpr UINT WM_USER = 0x0400;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
    std::any Payload; // a value posted with the message, read back by its type
};

// The message's payload when it is a T, else null.
template <typename T>
const T* PayloadOf(const TMessage& message) {
    return std::any_cast<T>(&message.Payload);
}

// Payload of WM_COPYDATA: the receiver copies cbData bytes at lpData before it returns.
struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;
    std::uint32_t cbData = 0;
    const void* lpData = nullptr;
};
