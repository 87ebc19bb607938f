// EDAC cluster files: a first line that is skipped, then one atom per line (a label, the atom type
// and x, y, z, separated by blanks or tabs).
#include "formats/Cluster.h"

#include "data/ClusterItem.h"
#include "formats/FormatDescriptors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

namespace ordexa {

void loadClusterFromFile(TClusterItem& cluster, const std::filesystem::path& fileName) {
    cluster.Title = fileName.filename().string();
    loadClusterFromLines(cluster, readTextFileLines(fileName));
}

void loadClusterFromLines(TClusterItem& cluster, const StringList& lines) {
    cluster.atoms.clear();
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
        cluster.atoms.push_back(atom);
    }
}

FileFormat clusterFormat() {
    return {
        .name = "cluster",
        .matches = [](const FileProbe& p) { return p.extension == ".cls"; },
        .read = [](const FileProbe& p, bool) -> ExperimentItemPtr {
            auto cluster = std::make_unique<TClusterItem>();
            loadClusterFromFile(*cluster, p.fileName);
            return cluster;
        },
        .openType = 10,
        .openCaption = "EDAC Cluster file",
        .patterns = "*.cls",
        .openTypeNamesFormat = true,
    };
}

} // namespace ordexa
