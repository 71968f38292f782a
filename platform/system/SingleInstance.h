#pragma once

#include "platform/base/FileDescriptor.h"

#include <cstdint>
#include <string>

// Named objects shared by the processes of one user. They live in the user's private runtime
// folder, which nobody else can enter: in a folder others can write to, another local user
// could create the object first and so take it over.

// A named lock owned from creation on, released when the object goes or its process dies.
class TNamedMutex {
public:
    enum class TState {
        Failed,        // no lock could be made: the caller goes on as if it were first
        Created,       // this object owns the lock
        AlreadyExists, // another object, in any process, owns it
    };

    explicit TNamedMutex(const std::string& name);
    TState State() const { return FState; }
    // Why the state is Failed.
    const std::string& Error() const { return FError; }

private:
    TFileDescriptor FFile;
    TState FState = TState::Failed;
    std::string FError;
};

// A named 4-byte cell shared by processes, holding one unsigned 32-bit value: opened when it
// exists, created (holding 0) otherwise. Without a usable cell every read gives 0 and writes
// are dropped. The cell is a file read and written under a short record lock rather than a
// memory mapping, since a mapped file cut short by anyone who may write it kills the process
// at its next access.
class TSharedCell {
public:
    explicit TSharedCell(const std::string& name);

    bool HasView() const { return FHandle.Valid(); }
    // Why there is no usable cell.
    const std::string& Error() const { return FError; }
    std::uint32_t Read() const;
    void Write(std::uint32_t value);
    // Writes desired only while the cell still holds expected; whether it did.
    bool CompareExchange(std::uint32_t expected, std::uint32_t desired);

private:
    TFileDescriptor FHandle;
    std::string FError;
};
