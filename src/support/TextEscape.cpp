/*
 * Turns free text into a single line and back: control bytes and "#" are escaped with "#" so that
 * a note can sit in one key=value line, and StringToTxt/TxtToString form a round trip.
 * linesToString joins lines with CR LF before escaping, and stringToLines reverses that by
 * unescaping first and then splitting. htmlEscape is separate and only replaces the four
 * HTML-special characters.
 */
#include "support/TextEscape.h"

namespace ordexa {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string StringToTxt(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0 to 31 become "#" plus two hex digits, high nibble first: a tab (9) gives "#09"
        // and LF (10) gives "#0A".
        if (b < 32) {
            out += '#';
            out += digits[b >> 4];
            out += digits[b & 15];
        } else if (c == '#') {
            out += "##";
        } else {
            out += c;
        }
    }
    return out;
}

std::string TxtToString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '#') {
            out += text[i];
            continue;
        }
        // A doubled "#" is checked before the hex case, so "##41" gives "#41" and not the byte
        // 0x41.
        if (i + 1 < text.size() && text[i + 1] == '#') {
            out += '#';
            ++i;
            continue;
        }
        if (i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0)
                out += static_cast<char>(hi * 16 + lo);
        }
        // The two characters after "#" are skipped whether or not they were hex digits, so a
        // malformed escape disappears instead of being copied. Near the end this can step past the
        // text, which simply ends the loop.
        i += 2;
    }
    return out;
}

std::string linesToString(const StringList& lines) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined += "\r\n";
        joined += lines[i];
    }
    return StringToTxt(joined);
}

StringList stringToLines(std::string_view text) {
    const std::string plain = TxtToString(text);
    StringList lines;
    if (plain.empty())
        return lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != '\r' && plain[i] != '\n')
            continue;
        lines.emplace_back(plain, start, i - start);
        // A CR directly followed by LF is one break, not two.
        if (plain[i] == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // The text after the last break is always a line, and it is empty when the text ends in a
    // break: "a#0D#0A" gives "a" and "".
    lines.emplace_back(plain, start, plain.size() - start);
    return lines;
}

std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace ordexa
