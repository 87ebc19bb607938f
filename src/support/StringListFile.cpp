/*
 * Saves and loads lists of lines through the text-line file helpers.
 */
#include "support/StringListFile.h"

namespace ordexa {

void SaveStringList_UTF8(const StringList& lines, const std::filesystem::path& fileName) {
    writeTextFileLines(fileName, lines);
}

// Reads into a temporary first, so a failed read leaves `lines` as it was.
void LoadStringList_UTF8(StringList& lines, const std::filesystem::path& fileName) {
    StringList read = readTextFileLines(fileName);
    lines.insert(lines.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

} // namespace ordexa
