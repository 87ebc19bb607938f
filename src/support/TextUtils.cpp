/*
 * Implements the text helpers declared with it. Trimming and the ASCII helpers work byte by byte,
 * while lowerCase decodes UTF-8, folds each code point with foldCase and re-encodes it; sameText,
 * sameCaptions and the section lookup all compare through that fold. The key=value readers first
 * cut the leading word with GetToken and only then split at the "=", so anything after the first
 * blank is ignored. Every transformation returns a new string and leaves its input untouched.
 */
#include "support/TextUtils.h"

#include "support/Encoding.h"
#include "support/NumberText.h"
#include "support/Tokens.h"

namespace ordexa {

namespace {

// The cast matters where char is signed: without it every byte from 0x80 up would be negative and
// be trimmed, cutting UTF-8 characters.
bool isTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// Decodes one UTF-8 sequence at `i`; returns its length, or 0 when the bytes there are not valid.
std::size_t decodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, so lowerCase copies its first
    // byte through and retries at the next byte.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

// Uses the fixed layout of the Unicode blocks named in the header: a constant offset where
// capitals and small letters are a block apart, or the neighbouring code point where a block
// alternates capital/small pairs; all other code points come back unchanged.
char32_t foldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 32;
    // Here the even code point is the capital, so setting bit 0 gives its small letter and leaves
    // small letters as they are.
    if (c >= 0x100 && c <= 0x137)
        return c | 1;
    // In these ranges the pairing is shifted: the odd code point is the capital and moves up by
    // one.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177)
        return c | 1;
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// The value part of a key=value word as GetToken with flags 7 takes it from the line.
std::string valueOfFirstWord(std::string_view line) {
    // GetToken needs a mutable string, hence the copy; "speed=12 unit=mm" gives "12".
    std::string text(line);
    return getStringValue(GetToken(text, " \t", tokenflags::WordSkipAfter));
}

} // namespace

std::string_view trimView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && isTrimmed(text[b]))
        ++b;
    while (e > b && isTrimmed(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string trim(std::string_view text) {
    return std::string(trimView(text));
}

std::string trimLeft(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && isTrimmed(text[b]))
        ++b;
    return std::string(text.substr(b));
}

std::string trimRight(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && isTrimmed(text[e - 1]))
        --e;
    return std::string(text.substr(0, e));
}

std::string lowerCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t len = decodeUtf8(text, i, cp);
        // An invalid byte is copied unchanged and decoding resumes one byte later, so malformed
        // text compares byte for byte.
        if (len == 0) {
            out += text[i++];
            continue;
        }
        // A one-byte sequence is ASCII and folds to ASCII, so it stays one byte; other code points
        // are re-encoded.
        if (len == 1)
            out += static_cast<char>(foldCase(cp));
        else
            appendUtf8(out, foldCase(cp));
        i += len;
    }
    return out;
}

std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool sameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view nextWord(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        ++pos;
    return line.substr(start, pos - start);
}

bool sameText(std::string_view a, std::string_view b) {
    return lowerCase(a) == lowerCase(b);
}

std::string getStringValue(std::string_view line) {
    // Only the first "=" splits: "a=b=c" gives "b=c", and a trailing "=" gives an empty value.
    const std::size_t eq = line.find('=');
    return std::string(eq == std::string_view::npos ? line : line.substr(eq + 1));
}

int getIntValue(std::string_view line) {
    return StrToInt(valueOfFirstWord(line));
}

double getDoubleValue(std::string_view line) {
    return StrToFloat(valueOfFirstWord(line));
}

std::string copyEx(std::string_view text, int from, int count) {
    const long long len = static_cast<long long>(text.size());
    long long start; // 1-based
    long long n;
    // On "abcdef" (length 6): from 2 and count -1 give n = 6-2+2-1 = 5, "bcdef"; from -2 gives
    // start 5 and n 6, cut to the 2 bytes left, "ef"; from 0 and count 2 give start 5, "ef".
    if (from >= 1) {
        start = from;
        n = count < 1 ? len - from + 2 + count : count;
    } else if (from < 0) {
        start = len + from + 1;
        n = len;
    } else {
        start = len - count + 1;
        n = count;
    }
    if (start < 1) {
        // Positions before the text clamp to its start; the count is kept as given.
        start = 1;
    }
    // A start past the end (from 0 with count 0 gives start 7 on six bytes) or a count of zero or
    // less yields an empty string.
    if (n <= 0 || start > len)
        return {};
    // The count is cut to what remains, so from 0 with count 10 on six bytes clamps start to 1 and
    // returns the whole text.
    const long long available = len - start + 1;
    return std::string(text.substr(static_cast<std::size_t>(start - 1),
                                   static_cast<std::size_t>(n < available ? n : available)));
}

std::string unComment(std::string_view text, std::string_view marker) {
    // An empty marker would be found at position 0 and wipe the text, so it counts as absent.
    if (marker.empty())
        return std::string(text);
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos)
        return std::string(text);
    return trimRight(text.substr(0, at));
}

std::string dequote(std::string_view text, char quote) {
    if (text.size() < 2 || text.front() != quote || text.back() != quote)
        return std::string(text);
    const std::string_view inner = text.substr(1, text.size() - 2);
    std::string out;
    out.reserve(inner.size());
    // Only the first quote of a doubled pair is copied: a""b inside the quotes gives a"b, while a
    // single inner quote is kept.
    for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == quote && i + 1 < inner.size() && inner[i + 1] == quote)
            ++i;
    }
    return out;
}

std::string CppFormatToStr(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash that ends the text has nothing to escape and is dropped.
        if (++i >= text.size())
            break;
        switch (text[i]) {
        case '0':
            out += '\0';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            out += text[i];
            break;
        }
    }
    return out;
}

std::string StrToFileNameSafeStr(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        switch (c) {
        case '*':
        case '<':
        case '>':
        case '?':
        case '\\':
        case '|':
            c = ' ';
            break;
        case '/':
            c = '%';
            break;
        case ':':
            c = '-';
            break;
        default:
            break;
        }
    }
    return out;
}

std::string removeAmpersands(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character after the mark is copied whatever it is, so "&&" keeps one "&"; a trailing
        // "&" is dropped.
        if (text[i] == '&') {
            if (++i >= text.size())
                break;
        }
        out += text[i];
    }
    return out;
}

bool sameCaptions(std::string_view a, std::string_view b) {
    return sameText(removeAmpersands(a), removeAmpersands(b));
}

std::string getFirstLine(std::string_view text) {
    return std::string(text.substr(0, text.find_first_of("\r\n")));
}

std::string IntToAzcode(long long n) {
    std::string out;
    // Bijective base 26: decrementing first makes A stand for 1. For 27: 26 gives A with 1 left,
    // then 0 gives A, so "AA"; digits are prepended because the lowest comes out first.
    while (n > 0) {
        --n;
        out.insert(out.begin(), static_cast<char>('A' + n % 26));
        n /= 26;
    }
    return out;
}

StringList stringsSectionCopy(const StringList& lines, std::string_view name) {
    StringList out;
    const std::string header = "[" + std::string(name) + "]";
    std::size_t i = 0;
    // The header must equal the whole line, so "[name]" with blanks around it does not match.
    while (i < lines.size() && !sameText(lines[i], header))
        ++i;
    if (i == lines.size())
        return out;
    for (++i; i < lines.size(); ++i) {
        // Only a truly empty line ends the section; lines of blanks are kept unless they trail.
        if (lines[i].empty() || lines[i].front() == '[')
            break;
        out.push_back(lines[i]);
    }
    while (!out.empty() && trimView(out.back()).empty())
        out.pop_back();
    return out;
}

int removeEmptyLines(StringList& lines) {
    const std::size_t before = lines.size();
    std::erase_if(lines, [](const std::string& line) { return trimView(line).empty(); });
    return static_cast<int>(before - lines.size());
}

} // namespace ordexa
