#pragma once
// Saved text compared with text saved by another build: every version line names the build that
// wrote it, so its value is masked. The line itself stays where it is, so that a version line lost,
// added or moved still shows.
#include "support/TextLines.h"

#include <filesystem>
#include <string_view>

namespace ordexa::test {

inline StringList versionMasked(StringList lines) {
    for (std::string& line : lines)
        if (line.starts_with("Ordexaversion="))
            line = "Ordexaversion=*";
    return lines;
}

inline StringList versionMaskedText(std::string_view bytes) { return versionMasked(splitLines(bytes)); }

inline StringList versionMaskedFile(const std::filesystem::path& file) {
    return versionMaskedText(readFileBytes(file));
}

} // namespace ordexa::test
