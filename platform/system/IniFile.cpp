#include "platform/system/IniFile.h"

#include "platform/base/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Also drops the '\r' that getline leaves at the end of a CRLF line.
std::string_view TrimBlanks(std::string_view text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Works on ASCII alone, so bytes of UTF-8 text stay as they are and the locale plays no part.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string_view Unquoted(std::string_view value) {
    // The size test keeps a lone quote character from counting as both ends. Blanks inside the
    // quotes survive, since the constructor trims before it unquotes.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The whole text of a regular file of at most IniFileLimit bytes; nothing for anything else.
// The open does not wait (a FIFO with no writer would hold start-up forever), and neither a
// device nor an endless line is read into memory.
std::string ReadSmallRegularFile(const std::string& fileName) {
    TFileDescriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info {};
    if (!file.Valid() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > IniFileLimit)
        return {};
    // One byte of room beyond the limit shows a file that has grown too long: length then reaches
    // IniFileLimit + 1 and the text is refused, not cut.
    std::string text(IniFileLimit + 1, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t got = read(file.Get(), text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    if (length > IniFileLimit) // grew since fstat
        return {};
    text.resize(length);
    return text;
}

} // namespace

TIniFile::TIniFile(const std::string& fileName) {
    std::istringstream file(ReadSmallRegularFile(fileName));
    std::string line;
    while (std::getline(file, line)) {
        std::string_view text = TrimBlanks(line);
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[') {
            size_t close = text.find(']');
            // For "[ab]" close is 3, so two characters are taken. Text after the bracket is
            // ignored, and a repeated name gets an entry of its own.
            if (close != std::string_view::npos)
                FSections.push_back({std::string(TrimBlanks(text.substr(1, close - 1))), {}});
            continue;
        }
        // Splits at the first '=', so a value may hold more of them: "a=b=c" gives key "a" and
        // value "b=c".
        size_t equals = text.find('=');
        if (FSections.empty() || equals == std::string_view::npos)
            continue;
        FSections.back().Values.emplace_back(
            std::string(TrimBlanks(text.substr(0, equals))),
            std::string(Unquoted(TrimBlanks(text.substr(equals + 1)))));
    }
}

std::optional<std::string> TIniFile::Find(std::string_view section, std::string_view ident) const {
    for (const TSection& s : FSections) {
        if (!SameName(s.Name, section))
            continue;
        for (const auto& [key, value] : s.Values)
            if (SameName(key, ident))
                return value;
        return std::nullopt; // only the first section of a name is searched
    }
    return std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident,
                                 const std::string& fallback) const {
    return Find(section, ident).value_or(fallback);
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view ident,
                                   std::int32_t fallback) const {
    // A missing key reads as an empty text, which is no integer, so it ends in the fallback just
    // as a malformed value does.
    return IniTextToInt(ReadString(section, ident, std::string())).value_or(fallback);
}

TIniFiles::TIniFiles(const std::vector<std::string>& fileNames) {
    for (const std::string& fileName : fileNames)
        FFiles.emplace_back(fileName);
}

std::string TIniFiles::ReadString(std::string_view section, std::string_view ident,
                                  const std::string& fallback) const {
    for (const TIniFile& file : FFiles)
        if (std::optional<std::string> value = file.Find(section, ident))
            return *value;
    return fallback;
}

std::int32_t TIniFiles::ReadInteger(std::string_view section, std::string_view ident,
                                    std::int32_t fallback) const {
    return IniTextToInt(ReadString(section, ident, std::string())).value_or(fallback);
}

std::optional<std::int32_t> IniTextToInt(std::string_view text) {
    bool hex = false;
    // Tested before the sign, so "-0x10" is no integer, while "-$10" is -16. A bare "0x" is too
    // short and fails as decimal.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        hex = true;
    }
    bool negative = false;
    if (!hex && !text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!hex && !text.empty() && text.front() == '$') {
        text.remove_prefix(1);
        hex = true;
    }
    // Catches an empty text as well as a sign or "$" with nothing after it.
    if (text.empty())
        return std::nullopt;
    if (hex) {
        // Eight digits fill the 32 bits exactly, so the shift below loses none; leading zeros
        // count towards the eight.
        if (text.size() > 8)
            return std::nullopt;
        std::uint32_t value = 0;
        for (char c : text) {
            int digit = HexDigit(c);
            if (digit < 0)
                return std::nullopt;
            value = value << 4 | static_cast<std::uint32_t>(digit);
        }
        // Negated while unsigned, where wrapping is defined: "-$1" becomes 0xFFFFFFFF and so -1.
        return static_cast<std::int32_t>(negative ? 0u - value : value);
    }
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Lets 2147483648 through, because "-2147483648" is valid; without the minus it is refused
        // below. Stopping here also keeps a long row of digits from overflowing the 64-bit value.
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

namespace {

// The name of a "[name]" line; none for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = TrimBlanks(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return std::nullopt;
    return TrimBlanks(line.substr(1, line.size() - 2));
}

bool IsKeyLine(std::string_view line, std::string_view ident) {
    line = TrimBlanks(line);
    const std::size_t equals = line.find('=');
    return !line.empty() && line.front() != ';' && equals != std::string_view::npos &&
           SameName(TrimBlanks(line.substr(0, equals)), ident);
}

} // namespace

bool WriteIniString(const std::string& fileName, std::string_view section, std::string_view ident,
                    std::string_view value) {
    std::vector<std::string> lines;
    {
        std::istringstream file(ReadSmallRegularFile(fileName));
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
    }
    const std::string keyLine = std::string(ident) + "=" + std::string(value);
    std::optional<std::size_t> sectionEnd; // one past the section's last line with text
    bool inSection = false, replaced = false;
    for (std::size_t i = 0; i < lines.size() && !replaced; ++i) {
        if (const auto name = SectionName(lines[i])) {
            if (inSection)
                break;
            inSection = SameName(*name, section);
            if (inSection)
                sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (IsKeyLine(lines[i], ident)) {
            lines[i] = keyLine;
            replaced = true;
        } else if (!TrimBlanks(lines[i]).empty()) {
            sectionEnd = i + 1;
        }
    }
    if (!replaced && sectionEnd) {
        lines.insert(lines.begin() + std::ptrdiff_t(*sectionEnd), keyLine);
    } else if (!replaced) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(keyLine);
    }
    const std::filesystem::path path(fileName);
    std::error_code failed;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), failed);
    const std::string temporary = fileName + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), fileName.c_str()) == 0;
}
