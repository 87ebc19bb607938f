#pragma once
// Text encodings of files from outside. A byte-order mark decides; else valid UTF-8 is UTF-8; else
// the text is Windows-1252. Inside the program every string is UTF-8.
#include <string>
#include <string_view>

namespace ordexa {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

TextEncoding detectEncoding(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

// Decodes file bytes to UTF-8 by detectEncoding; the byte-order mark is dropped.
std::string decodeText(std::string_view bytes);
// The same, taking over the bytes: text that is already UTF-8 is returned without a copy, which
// matters for documents of hundreds of megabytes.
std::string decodeText(std::string&& bytes);
// Decodes with a known encoding (a BOM of that encoding at the front is dropped).
std::string decodeText(std::string_view bytes, TextEncoding encoding);

std::string windows1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become "?".
std::string utf8ToWindows1252(std::string_view text);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// sequence (for names cut to a byte limit).
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

} // namespace ordexa
