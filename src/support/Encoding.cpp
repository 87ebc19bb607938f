/*
 * Turns bytes from outside files into UTF-8, and UTF-8 back into Windows-1252. detectEncoding
 * picks the encoding, and decodeText strips a matching byte-order mark and converts. UTF-16 goes
 * through utf16ToUtf8 and Windows-1252 through kHighTable for its 0x80..0x9F bytes, both emitting
 * through appendUtf8. isValidUtf8 is the test that separates UTF-8 from Windows-1252, and
 * utf8Prefix cuts text at a byte limit without splitting a character.
 */
#include "support/Encoding.h"

#include <cstdint>
#include <cstring>

namespace ordexa {

namespace {

// Windows-1252 code points of the bytes 0x80..0x9F; the five unassigned bytes map to the C1
// controls of the same value, as the platform's decoder does.
constexpr char32_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// Reads two-byte units in the given byte order; a trailing odd byte is dropped, since the loop
// needs both bytes of a unit.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](std::size_t i) -> char16_t {
        unsigned char a = (unsigned char)bytes[i], b = (unsigned char)bytes[i + 1];
        return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    };
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        char32_t u = unitAt(i);
        i += 2;
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            char32_t low = unitAt(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // A high surrogate without its low partner, or a stray low one, becomes U+FFFD, and the
        // unit after it is read on its own.
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD; // a lone surrogate
        appendUtf8(out, u);
    }
    return out;
}

} // namespace

// Picks the length from the code point's size: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3
// A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

bool isValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Documents are almost all ASCII: skip it eight bytes at a time.
        while (i + 8 <= s.size()) {
            std::uint64_t block;
            std::memcpy(&block, s.data() + i, 8);
            if (block & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= s.size())
            break;
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        // C0 and C1 could only start overlong two-byte forms and F5 and above only values past
        // U+10FFFF, so those lead bytes fail at once, as do bare continuation bytes 80..BF.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so it must lie inside the string.
        if (i + extra >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = (unsigned char)s[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

TextEncoding detectEncoding(std::string_view bytes) {
    // Byte-order marks are checked before validity, so a UTF-16 file is never taken for
    // Windows-1252; empty input passes isValidUtf8 and counts as UTF-8.
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return TextEncoding::Utf8Bom;
    if (startsWith(bytes, "\xFF\xFE"))
        return TextEncoding::Utf16LE;
    if (startsWith(bytes, "\xFE\xFF"))
        return TextEncoding::Utf16BE;
    return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

std::string decodeText(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf8:
        if (startsWith(bytes, "\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        return std::string(bytes);
    case TextEncoding::Utf16LE:
        if (startsWith(bytes, "\xFF\xFE"))
            bytes.remove_prefix(2);
        return utf16ToUtf8(bytes, false);
    case TextEncoding::Utf16BE:
        if (startsWith(bytes, "\xFE\xFF"))
            bytes.remove_prefix(2);
        return utf16ToUtf8(bytes, true);
    case TextEncoding::Windows1252:
        return windows1252ToUtf8(bytes);
    }
    return std::string(bytes);
}

std::string decodeText(std::string_view bytes) { return decodeText(bytes, detectEncoding(bytes)); }

std::string decodeText(std::string&& bytes) {
    const TextEncoding encoding = detectEncoding(bytes);
    if (encoding == TextEncoding::Utf8)
        return std::move(bytes);
    if (encoding == TextEncoding::Utf8Bom) {
        // The mark is removed in place, keeping the buffer rather than copying the rest.
        bytes.erase(0, 3);
        return std::move(bytes);
    }
    return decodeText(std::string_view(bytes), encoding);
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        // Bytes 0xA0..0xFF take their own value as the code point; only 0x80..0x9F need the table.
        unsigned char c = (unsigned char)ch;
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            appendUtf8(out, kHighTable[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = (unsigned char)text[i];
        char32_t cp;
        int len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives one "?" and ends the conversion.
        if (i + len > text.size()) {
            out += '?';
            break;
        }
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | ((unsigned char)text[i + k] & 0x3F);
        i += len;
        // Code points below 0x80 and in 0xA0..0xFF are the same byte in Windows-1252; anything
        // else is searched for in kHighTable, and a miss gives "?".
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHighTable[k] == cp) {
                mapped = char(0x80 + k);
                break;
            }
        out += mapped;
    }
    return out;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t cut = maxBytes;
    // Steps back over continuation bytes to the lead byte of the sequence that would be split: for
    // "aé" (61 C3 A9) with maxBytes 2, text[2] is A9, so cut moves to 1 and "a" is returned.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

} // namespace ordexa
