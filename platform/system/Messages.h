#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

// Window-message vocabulary shared by the workers and the windows that receive their results.
using HWND = std::uint32_t; // 0 is never a window
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_COPYDATA = 74;
constexpr UINT WM_USER = 0x0400;

// The payload each message carries, specialised once per message beside the list of its numbers:
// a message without one cannot be posted. The key is the enumerator itself, not its number, so
// two lists that reuse a number never share an entry.
template <auto Msg> struct TMessagePayload;

template <auto Msg> using TPayloadOf = typename TMessagePayload<Msg>::Type;

// One entry of a map: template <> struct TMessagePayload<WM_...> : TCarries<T> {};
template <typename T> struct TCarries { using Type = T; };

// The payload of a message that says only that something happened.
struct TNoPayload {};

// A posted message's payload, moved from the poster to the handler and never copied: it holds
// move-only values too.
class TPostedPayload {
public:
    TPostedPayload() = default;

    template <auto Msg> static TPostedPayload Of(TPayloadOf<Msg> value) {
        TPostedPayload payload;
        payload.FHeld = std::make_unique<THeld<Msg>>(std::move(value));
        return payload;
    }

    // Null unless this is the payload of a Msg.
    template <auto Msg> TPayloadOf<Msg>* Find() {
        auto* held = dynamic_cast<THeld<Msg>*>(FHeld.get());
        return held ? &held->Value : nullptr;
    }

private:
    struct IHeld {
        virtual ~IHeld() = default;
    };
    template <auto Msg> struct THeld final : IHeld {
        explicit THeld(TPayloadOf<Msg> value) : Value(std::move(value)) {}
        TPayloadOf<Msg> Value;
    };

    std::unique_ptr<IHeld> FHeld;
};

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
    TPostedPayload Payload; // set by Post, read back by Take
};

// The payload of a message posted with Post<Msg>, moved out: its type is the one the map gives,
// so a receiver cannot read it as another. Called where message.Msg is Msg; a handler that takes
// a message as one it is not ends the program here rather than read a value that is not there.
template <auto Msg> TPayloadOf<Msg> Take(TMessage& message) {
    auto* value = message.Payload.Find<Msg>();
    if (!value) {
        std::fprintf(stderr, "message %u taken as message %u\n", message.Msg,
                     static_cast<UINT>(Msg));
        std::abort();
    }
    return std::move(*value);
}

// Payload of WM_COPYDATA: the receiver copies cbData bytes at lpData before it returns.
struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;
    std::uint32_t cbData = 0;
    const void* lpData = nullptr;
};
