#include "data/DocumentFile.h"

#include "support/Encoding.h"
#include "support/Errors.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cctype>

namespace ordexa {

namespace {

bool startsWithVersionKey(std::string_view line) {
    static constexpr std::string_view key = "ordexaversion";
    if (line.size() < key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != key[i])
            return false;
    return true;
}

bool hasByteOrderMark(std::string_view bytes) {
    TextEncoding e = detectEncoding(bytes);
    return e == TextEncoding::Utf8Bom || e == TextEncoding::Utf16LE || e == TextEncoding::Utf16BE;
}

} // namespace

std::string findVersionInText(const std::string& bytes, const std::string& defaultValue) {
    // Only the top of the file matters; decoding a UTF-16 file needs its byte-order mark, so the
    // text is decoded as a whole only when one is present.
    const std::string text = hasByteOrderMark(bytes) ? decodeText(bytes) : bytes;
    std::size_t pos = 0;
    int headers = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        if (!line.empty() && line.front() == '[') {
            if (++headers >= 2)
                break;
        } else if (startsWithVersionKey(line)) {
            std::size_t eq = line.find('=');
            return eq == std::string_view::npos ? std::string() : trim(line.substr(eq + 1));
        }
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return defaultValue;
}

std::string findVersion(const std::filesystem::path& fileName, const std::string& defaultValue) {
    try {
        return findVersionInText(readFileBytes(fileName), defaultValue);
    } catch (const EFileError&) {
        return defaultValue;
    }
}

void LoadStringList(StringList& list, const std::filesystem::path& fileName) {
    // A version key means the program wrote the file as UTF-8; decodeText reads valid UTF-8 as such
    // and falls back to Windows-1252 otherwise, which is also the rule for files without the key.
    list = splitLines(decodeText(readFileBytes(fileName)));
}

void removeBlankLines(StringList& lines) {
    lines.erase(
        std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return trimView(l).empty(); }),
        lines.end());
}

void saveDocumentLines(const std::filesystem::path& fileName, const StringList& lines) {
    writeTextFileLines(fileName, lines);
}

} // namespace ordexa
