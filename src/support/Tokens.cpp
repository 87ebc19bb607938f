/*
 * Reads tokens out of text: a flag-driven cutter that skips delimiters, takes a plain or quoted
 * token and swallows what follows, plus scanners for words, integers and reals at a 1-based
 * position. getTokenAt cuts at a position without changing the text; GetToken erases what it
 * consumed, getTokenFirst leaves the text alone. getTokenText, getTokenInt and getTokenFloat
 * return "" with pos unchanged when nothing matches, and otherwise advance pos just past what they
 * read.
 */
#include "support/Tokens.h"

#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ordexa {

namespace {

bool isDelimiter(char c, std::string_view delimiters) {
    return delimiters.find(c) != std::string_view::npos;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::size_t skipDelimiters(std::string_view text, std::size_t i, std::string_view delimiters) {
    while (i < text.size() && isDelimiter(text[i], delimiters))
        ++i;
    return i;
}

// A 1-based position as an index into `text`, or npos when it lies outside the text.
std::size_t indexOf(std::string_view text, int pos) {
    if (pos < 1 || static_cast<std::size_t>(pos) > text.size())
        return std::string_view::npos;
    return static_cast<std::size_t>(pos) - 1;
}

} // namespace

std::string getTokenAt(std::string_view text, std::size_t& start, std::string_view delimiters,
                       unsigned flags) {
    using namespace tokenflags;
    // A start beyond the text is clamped, so later steps see an empty rest instead of indexing
    // past it.
    std::size_t i = std::min(start, text.size());
    std::string token;
    if (flags & SkipLeading)
        i = skipDelimiters(text, i, delimiters);
    if (flags & TakeToken) {
        // A quoted token runs to the matching quote, ignoring delimiters inside it; with no
        // closing quote it takes the rest. The quotes are dropped unless KeepQuotes, and the
        // inside is never trimmed.
        if ((flags & Quoted) && i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            const char quote = text[i];
            const std::size_t close = text.find(quote, i + 1);
            const std::size_t end = close == std::string_view::npos ? text.size() : close;
            token.assign(text.substr(i + 1, end - i - 1));
            i = close == std::string_view::npos ? text.size() : close + 1;
            if (flags & KeepQuotes)
                token = quote + token + quote;
        } else {
            std::size_t end = i;
            while (end < text.size() && !isDelimiter(text[end], delimiters))
                ++end;
            const std::string_view raw = text.substr(i, end - i);
            // TrimBlanks trims only the token; the position still lands on the delimiter that
            // ended it.
            token.assign((flags & TrimBlanks) ? trimView(raw) : raw);
            i = end;
        }
    }
    if (flags & SkipTrailing)
        i = skipDelimiters(text, i, delimiters);
    // After SkipTrailing no delimiter is left here, so this consumes exactly one only when
    // SkipTrailing is off; that single step lets two adjacent delimiters yield an empty field on
    // the next call.
    if ((flags & DropOneDelimiter) && i < text.size() && isDelimiter(text[i], delimiters))
        ++i;
    start = i;
    return token;
}

std::string GetToken(std::string& text, std::string_view delimiters, unsigned flags) {
    std::size_t start = 0;
    std::string token = getTokenAt(text, start, delimiters, flags);
    // Everything up to the reached position is cut away, so repeated calls walk through the text.
    text.erase(0, start);
    return token;
}

std::string getTokenFirst(std::string_view text, std::string_view delimiters, unsigned flags) {
    std::size_t start = 0;
    return getTokenAt(text, start, delimiters, flags);
}

std::string getTokenC(std::string& text, char ch) {
    const std::size_t at = text.find(ch);
    std::string token;
    // Without the character the whole text is the token and text becomes empty; otherwise the
    // character is consumed and dropped.
    if (at == std::string::npos) {
        token = std::move(text);
        text.clear();
    } else {
        token = text.substr(0, at);
        text.erase(0, at + 1);
    }
    return token;
}

std::string getTokenQ(std::string& text, std::string_view delimiters, std::string_view quotePairs) {
    char closing = 0;
    bool quoted = false;
    std::size_t i = 0;
    // Quotes do not nest: inside one only its own closing character is looked at, so with pairs
    // "()" the text "f((a),b),c" closes at the first ")" and stops at the following comma, giving
    // "f((a)".
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == closing)
                quoted = false;
            continue;
        }
        if (isDelimiter(c, delimiters))
            break;
        // Opening characters sit at even indexes of quotePairs, each followed by its closing one.
        for (std::size_t q = 0; q + 1 < quotePairs.size(); q += 2) {
            if (quotePairs[q] == c) {
                quoted = true;
                closing = quotePairs[q + 1];
                break;
            }
        }
    }
    std::string token = trim(std::string_view(text).substr(0, i));
    // The delimiter is consumed and the rest left-trimmed; when no delimiter was met the text is
    // used up.
    text = i < text.size() ? trimLeft(std::string_view(text).substr(i + 1)) : std::string();
    return token;
}

std::string getTokenText(std::string_view text, int& pos, std::string_view extraChars) {
    const std::size_t start = indexOf(text, pos);
    if (start == std::string_view::npos)
        return {};
    std::size_t end = start;
    while (end < text.size() &&
           (isAsciiLetter(text[end]) || extraChars.find(text[end]) != std::string_view::npos))
        ++end;
    pos += static_cast<int>(end - start);
    return std::string(text.substr(start, end - start));
}

std::string getTokenInt(std::string_view text, int& pos, bool allowSign, bool allowHex) {
    const std::size_t start = indexOf(text, pos);
    if (start == std::string_view::npos)
        return {};
    std::size_t i = start;
    // With allowHex a "$" introduces hex digits after an optional sign, as in "-$1F"; a sign or
    // "$" with no digits fails as a whole.
    if (allowSign && i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digitsStart;
    if (allowHex && i < text.size() && text[i] == '$') {
        digitsStart = ++i;
        while (i < text.size() && isHexDigit(text[i]))
            ++i;
    } else {
        digitsStart = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
    }
    if (i == digitsStart)
        return {};
    pos += static_cast<int>(i - start);
    return std::string(text.substr(start, i - start));
}

std::string getTokenFloat(std::string_view text, int& pos, bool allowSign, bool allowExponent) {
    const std::size_t start = indexOf(text, pos);
    if (start == std::string_view::npos)
        return {};
    std::size_t i = start;
    if (allowSign && i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    // Digits may stand on either side of the dot, so "5." and ".5" are read but "." alone is not.
    if (i < text.size() && text[i] == '.')
        ++i;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (digits == 0)
        return {};
    if (allowExponent && i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        // An exponent mark with no digits makes the whole call fail, not just the exponent.
        if (i == expStart)
            return {};
    }
    pos += static_cast<int>(i - start);
    return std::string(text.substr(start, i - start));
}

std::string findToken_Int(std::string_view text, int& pos, bool skip) {
    if (pos < 1)
        pos = 1;
    std::size_t i = static_cast<std::size_t>(pos) - 1;
    // With skip, pos moves to the first digit or to a "-" directly before one; a lone "-" is
    // passed over. On "ab-12x" from 1, pos becomes 3, the token is "-12" and pos ends at 6.
    // Finding nothing leaves pos past the text.
    if (skip) {
        while (i < text.size() &&
               !(isDigit(text[i]) || (text[i] == '-' && i + 1 < text.size() && isDigit(text[i + 1]))))
            ++i;
        pos = static_cast<int>(i) + 1;
    }
    if (i >= text.size())
        return {};
    const std::size_t start = i;
    if (text[i] == '-' && i + 1 < text.size() && isDigit(text[i + 1]))
        ++i;
    const std::size_t digitsStart = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i == digitsStart)
        return {};
    pos += static_cast<int>(i - start);
    return std::string(text.substr(start, i - start));
}

std::string getToken_Float(std::string& text, int from) {
    const std::size_t start = indexOf(text, from);
    if (start == std::string::npos)
        return {};
    constexpr std::string_view numberChars = "+-.0123456789Ee";
    std::size_t end = start;
    // The run takes any mix of signs, dots, digits and E; it is removed only when tryParseDouble
    // accepts it, so "x1.5e3y" from 2 gives "1.5e3" and leaves "xy", while a rejected run leaves
    // text as it was.
    while (end < text.size() && numberChars.find(text[end]) != std::string_view::npos)
        ++end;
    std::string token = text.substr(start, end - start);
    double value;
    if (token.empty() || !tryParseDouble(token, value))
        return {};
    text.erase(start, end - start);
    return token;
}

bool getTokenTwoFloat(std::string& text, std::string_view delimiters, double& x, double& y) {
    // Both words are taken before either is parsed, so text loses two words even when the first is
    // not a number; a failed side becomes NaN.
    const std::string a = GetToken(text, delimiters, tokenflags::WordSkipAfter);
    const std::string b = GetToken(text, delimiters, tokenflags::WordSkipAfter);
    const bool okX = tryParseDouble(a, x);
    const bool okY = tryParseDouble(b, y);
    if (!okX)
        x = std::numeric_limits<double>::quiet_NaN();
    if (!okY)
        y = std::numeric_limits<double>::quiet_NaN();
    return okX && okY;
}

} // namespace ordexa
