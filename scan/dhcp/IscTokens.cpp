/*
 * Splits the text of ISC dhcpd files into statements. A single cursor and line counter move
 * forward through the text, and the block helpers are loops over the same Next, so whoever is told
 * of a '{' must read or skip that block before treating what follows as its own. Words are views
 * into the text and stay valid only as long as it does.
 */
#include "scan/dhcp/IscTokens.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool EndsWord(char c) {
    return IsBlank(c) || c == '{' || c == '}' || c == ';' || c == ',' || c == '"' || c == '#';
}

} // namespace

TError TIscStatements::Damaged(const char* what) const {
    return Error(std::string(what) + " at line " + std::to_string(FLine));
}

TResult<TIscEnd> TIscStatements::Next(std::vector<TIscWord>& words) {
    words.clear();
    while (FAt < FText.size()) {
        const char c = FText[FAt];
        if (IsBlank(c)) {
            FLine += c == '\n';
            ++FAt;
        } else if (c == '#') {
            // Stops on the newline itself, so that the blank branch counts the line.
            const auto end = FText.find('\n', FAt);
            FAt = end == std::string_view::npos ? FText.size() : end;
        } else if (c == ';') {
            ++FAt;
            return TIscEnd::Semicolon;
        } else if (c == '{') {
            ++FAt;
            return TIscEnd::Block;
        } else if (c == '}') {
            // Words still pending here mean that the last statement before the '}' had no ';'.
            if (!words.empty())
                return Damaged("a statement without its ';'");
            ++FAt;
            return TIscEnd::BlockEnd;
        } else if (c == ',') {
            ++FAt;
            words.push_back({",", false, true});
        } else if (c == '"') {
            std::size_t end = FAt + 1;
            while (end < FText.size() && FText[end] != '"') {
                FLine += FText[end] == '\n';
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string. The step of 2 can pass the end of the text, hence the >= below.
                end += FText[end] == '\\' ? 2 : 1;
            }
            if (end >= FText.size())
                return Damaged("a string without its closing quote");
            words.push_back({FText.substr(FAt + 1, end - FAt - 1), true});
            FAt = end + 1;
        } else {
            const std::size_t start = FAt;
            // Every character that ends a word has a branch above, so this takes at least one
            // character and the outer loop always advances.
            while (FAt < FText.size() && !EndsWord(FText[FAt]))
                ++FAt;
            words.push_back({FText.substr(start, FAt - start)});
        }
    }
    if (!words.empty())
        return Damaged("a statement cut off by the end of the file");
    return TIscEnd::End;
}

TResult<void> TIscStatements::SkipBlock() {
    std::vector<TIscWord> words;
    // Starts at 1 for the block already opened: "b { c; } }" goes to 2, back to 1, then to 0 and
    // stops.
    int depth = 1;
    while (depth > 0) {
        const auto end = Next(words);
        if (!end)
            return end.Err();
        if (*end == TIscEnd::End)
            return Damaged("a block without its '}'");
        // The depth is raised only for a '{', as && skips the increment otherwise.
        if (*end == TIscEnd::Block && ++depth > IscMostBlockDepth)
            return Damaged("blocks nested too deep");
        depth -= *end == TIscEnd::BlockEnd;
    }
    return {};
}

TResult<void>
TIscStatements::ReadBlock(const char* what,
                          const std::function<void(const std::vector<TIscWord>&)>& take) {
    std::vector<TIscWord> words;
    for (;;) {
        const auto end = Next(words);
        if (!end)
            return end.Err();
        if (*end == TIscEnd::BlockEnd)
            return {};
        if (*end == TIscEnd::End)
            return Damaged((std::string(what) + " without its '}'").c_str());
        if (*end == TIscEnd::Block) {
            if (auto skipped = SkipBlock(); !skipped)
                return skipped;
        } else if (!words.empty()) {
            // Empty statements are held back, so take can rely on words[0].
            take(words);
        }
    }
}

std::string IscStringText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const auto isOctal = [&](std::size_t at) {
            return at < text.size() && text[at] >= '0' && text[at] <= '7';
        };
        if (isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            // Three octal digits make one byte: \101 is 1*64 + 0*8 + 1 = 65, an 'A'. With fewer
            // digits, the backslash is dropped and the next character kept.
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[++i];
        }
    }
    return out;
}
