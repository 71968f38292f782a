#pragma once

// The statements of ISC dhcpd's files (dhcpd.conf and dhcpd.leases share one syntax): words,
// quoted strings, "{", "}", ";" and ",", and "#" comments to the end of the line.
#include "platform/base/Result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TIscWord {
    std::string_view Text; // a string's text between its quotes, escapes still in it
    bool Quoted = false;
    bool Comma = false; // the "," between the items of a list
};

// What ended the words of a statement.
enum class TIscEnd {
    Semicolon, // a simple statement
    Block,     // "{": the block's statements follow, up to its "}"
    BlockEnd,  // the "}" of the enclosing block; no words
    End,       // the end of the text; no words
};

// A block nested deeper is not a server's file: a bound, so that damaged text cannot run the
// reading out of stack or time.
constexpr int IscMostBlockDepth = 64;

class TIscStatements {
public:
    explicit TIscStatements(std::string_view text) : FText(text) {}

    // The words of the next statement, up to what ended them. A string or a statement cut off
    // by the end of the text is a failure.
    TResult<TIscEnd> Next(std::vector<TIscWord>& words);
    // Skips the statements of a block whose "{" was just read, up to its "}".
    TResult<void> SkipBlock();
    // Gives each simple statement of a block whose "{" was just read to take, up to its "}";
    // the blocks nested in it are skipped. what names the block in a failure.
    TResult<void> ReadBlock(const char* what,
                            const std::function<void(const std::vector<TIscWord>&)>& take);
    // The line the reading is on, for a failure's reason.
    int Line() const { return FLine; }

private:
    TError Damaged(const char* what) const;

    std::string_view FText;
    std::size_t FAt = 0;
    int FLine = 1;
};

// A quoted string's text with its escapes (\" \\ and \ooo octal) resolved.
std::string IscStringText(std::string_view text);
