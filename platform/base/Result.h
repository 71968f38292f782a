#pragma once

#include <cassert>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// What kind of failure it was, for a caller that acts on the kind; the reason is for the user.
enum class TErrorCode {
    Failed,       // nothing a caller tells apart
    System,       // a system call failed; the error's Errno says how
    NotConnected, // the network lies on no directly connected subnet: nothing was sent to it
    LinkDown,     // the interface is down or has no carrier: nothing can be sent or heard
};

// Why something failed, in words a user can read after "lumvex-scan: " or on the console,
// and its kind.
struct TError {
    std::string Reason;
    TErrorCode Code = TErrorCode::Failed;
    int Errno = 0; // System: the errno of the call that failed
};

inline TError Error(std::string reason, TErrorCode code = TErrorCode::Failed) {
    return {std::move(reason), code};
}

// A failed system call, said as "what: the system's words for errnum".
inline TError SystemError(const std::string& what, int errnum) {
    return {what + ": " + std::strerror(errnum), TErrorCode::System, errnum};
}

namespace ResultDetail {
// What Err() gives on a success where assertions are off: no reason, no code of its own.
inline const TError& NoError() {
    static const TError none;
    return none;
}
} // namespace ResultDetail

// A value or the reason there is none: the one failure shape of every layer. Value() on a
// failure and Err() or Reason() on a success are mistakes that assert; where assertions are
// off, Err() and Reason() on a success give an empty error rather than throw.
template <typename T> class [[nodiscard]] TResult {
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

    const TError& Err() const {
        assert(!Ok());
        const TError* error = std::get_if<1>(&FState);
        return error ? *error : ResultDetail::NoError();
    }
    const std::string& Reason() const { return Err().Reason; }

private:
    std::variant<T, TError> FState;
};

// Success that carries nothing.
template <> class [[nodiscard]] TResult<void> {
public:
    TResult() = default;
    TResult(TError error) : FError(std::move(error)) {}

    bool Ok() const { return !FError; }
    explicit operator bool() const { return Ok(); }

    const TError& Err() const {
        assert(!Ok());
        return FError ? *FError : ResultDetail::NoError();
    }
    const std::string& Reason() const { return Err().Reason; }

private:
    std::optional<TError> FError;
};
