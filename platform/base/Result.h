#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// Why something failed, in words a user can read after "lumvex-scan: " or on the console.
struct TError {
    std::string Reason;
};

inline TError Error(std::string reason) {
    return {std::move(reason)};
}

// A value or the reason there is none: the one failure shape of every layer.
template <typename T>
class [[nodiscard]] TResult {
public:
    TResult(T value) : FState(std::in_place_index<0>, std::move(value)) {}
    TResult(TError error) : FState(std::in_place_index<1>, std::move(error)) {}

    bool Ok() const { return FState.index() == 0; }
    explicit operator bool() const { return Ok(); }

    T& Value() & {
        assert(Ok());
        return std::get<0>(FState);
    }
    const T& Value() const& {
        assert(Ok());
        return std::get<0>(FState);
    }
    T&& Value() && {
        assert(Ok());
        return std::get<0>(std::move(FState));
    }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }

    const std::string& Reason() const {
        assert(!Ok());
        return std::get<1>(FState).Reason;
    }
    const TError& Err() const { return std::get<1>(FState); }

private:
    std::variant<T, TError> FState;
};

// Success that carries nothing.
template <>
class [[nodiscard]] TResult<void> {
public:
    TResult() = default;
    TResult(TError error) : FError(std::move(error.Reason)), FFailed(true) {}

    bool Ok() const { return !FFailed; }
    explicit operator bool() const { return Ok(); }
    const std::string& Reason() const {
        assert(FFailed);
        return FError;
    }
    TError Err() const { return {FError}; }

private:
    std::string FError;
    bool FFailed = false;
};
