#pragma once

#include "platform/base/Result.h"
#include "scan/history/Sqlite.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The history's file, open, checked and of this schema version.
struct THistoryFile {
    TSqliteDb Db;
    std::string ReadOnly; // why it could not be opened for writing; empty when it was
    std::optional<ino_t> Inode;
    std::string Warning; // a damaged, foreign or linked file was moved aside: where to, and why
    std::string Aside;   // the name it has now, when one was
};

// Creates the file (and its folder) when missing; sets aside a damaged or foreign file, or one
// with a symbolic link or anything but a regular file among its names, and starts a new one.
// Links among the folders above are followed. Where writing is impossible it opens the file for
// reading, bringing an older version up to date in a copy in memory.
TResult<THistoryFile> OpenHistoryFile(const std::string& path);

// After SQLite reported damage: the first fault a full check finds; none when it finds none.
std::optional<std::string> ConfirmDamage(const TSqliteDb& db);

// Moves the file and its log aside under one new name, when it is still the file of inode;
// the name it has now, empty when it could not be moved.
std::string SetAsideDamaged(const std::string& path, const std::optional<ino_t>& inode);

bool IsDamage(int rc);

// The hosts of a run as its row keeps them: host n is bit n % 8 of byte n / 8.
class THostBits {
public:
    THostBits() = default;
    explicit THostBits(std::string_view blob); // shorter than full: the rest is clear

    void Set(int hostNo);
    bool Has(int hostNo) const;
    bool Empty() const;
    std::string_view Blob() const;

private:
    std::array<char, 32> FBytes{};
};
