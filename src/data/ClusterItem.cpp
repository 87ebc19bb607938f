#include "data/ClusterItem.h"
#include "support/TextUtils.h"

#include "support/NumberText.h"
#include "support/TextLines.h"

namespace ordexa {

namespace {} // namespace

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
        nextWord(line, pos); // the atom's label, not used
        TClusterAtom atom;
        if (!tryParseInt(nextWord(line, pos), atom.type))
            break;
        if (!tryParseDouble(nextWord(line, pos), atom.x) || !tryParseDouble(nextWord(line, pos), atom.y) ||
            !tryParseDouble(nextWord(line, pos), atom.z))
            break;
        atoms.push_back(atom);
    }
}

} // namespace ordexa
