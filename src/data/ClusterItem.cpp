#include "data/ClusterItem.h"

#include "support/NumberText.h"
#include "support/TextLines.h"

namespace ordexa {

namespace {

std::string_view nextToken(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        ++pos;
    return line.substr(start, pos - start);
}

} // namespace

TClusterItem::TClusterItem() {
    icon = 11;
}

void TClusterItem::loadFromFile(const std::filesystem::path& fileName) {
    Title = fileName.filename().string();
    loadFromLines(readTextFileLines(fileName));
}

void TClusterItem::loadFromLines(const StringList& lines) {
    atoms.clear();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        std::size_t pos = 0;
        nextToken(line, pos); // the atom's label, not used
        TClusterAtom atom;
        if (!tryParseInt(nextToken(line, pos), atom.type))
            break;
        if (!tryParseDouble(nextToken(line, pos), atom.x) || !tryParseDouble(nextToken(line, pos), atom.y) ||
            !tryParseDouble(nextToken(line, pos), atom.z))
            break;
        atoms.push_back(atom);
    }
}

} // namespace ordexa
