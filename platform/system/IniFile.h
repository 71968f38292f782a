#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An ini file of the program holds a few short lines.
inline constexpr std::size_t IniFileLimit = 64 * 1024;

// An ini file, read once (WriteIniString changes one key of a file): "[section]" lines, "key=value"
// lines,
// ';' comment lines. Section and key names compare without regard to ASCII case; blanks around
// names and values are dropped, as is one pair of quotes around a value; the first of
// repeated sections or keys counts.
class TIniFile {
public:
    // A missing or unreadable file reads as empty, as does anything but a regular file of at
    // most IniFileLimit bytes.
    explicit TIniFile(const std::string& fileName);

    // The key's value; none when the first section of that name lacks the key.
    std::optional<std::string> Find(std::string_view section, std::string_view ident) const;
    std::string ReadString(std::string_view section, std::string_view ident,
                           const std::string& fallback) const;
    // The value as IniTextToInt reads it; the fallback for a missing key or any other text.
    std::int32_t ReadInteger(std::string_view section, std::string_view ident,
                             std::int32_t fallback) const;

private:
    struct TSection {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Values;
    };
    std::vector<TSection> FSections;
};

// Several ini files read as one, each key from the first file that has it: a key's value, even
// one that is no integer, hides the same key of the files after it.
class TIniFiles {
public:
    explicit TIniFiles(const std::vector<std::string>& fileNames);

    std::string ReadString(std::string_view section, std::string_view ident,
                           const std::string& fallback) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view ident,
                             std::int32_t fallback) const;

private:
    std::vector<TIniFile> FFiles;
};

// The integer rule of ini values: an optional sign and decimal digits within 32 bits, or "$"
// and up to eight hex digits (a 32-bit pattern, so "$FFFFFFFF" is -1); a text longer than two
// characters that starts with "0x" or "0X" counts as starting with "$". Anything else,
// surrounding blanks included, is no integer.
std::optional<std::int32_t> IniTextToInt(std::string_view text);

// Sets one key of an ini file, keeping every other line as it was: the first line of that key
// in the first section of that name is replaced, or the key is added at the end of the
// section, or the section at the end of the file. The folder is made where it is missing; the
// file is replaced whole (written beside it, then renamed), so a reader never sees half of it.
// False when it could not be written.
bool WriteIniString(const std::string& fileName, std::string_view section, std::string_view ident,
                    std::string_view value);
