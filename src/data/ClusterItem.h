#pragma once
// TClusterItem: an atom cluster read from a cluster file. In a document it is saved as a plain
// item; the atoms live only in memory.
#include "data/ExperimentItem.h"

#include <array>
#include <filesystem>
#include <vector>

namespace ordexa {

struct TClusterAtom {
    double x = 0;
    double y = 0;
    double z = 0;
    int type = 0;
};

class TClusterItem : public TExperimentItem {
public:
    std::vector<TClusterAtom> atoms;
    // The cluster view's settings.
    std::array<double, 6> frmData{};

    TClusterItem();

    ItemKind kind() const override { return ItemKind::Cluster; }
    const char* className() const override { return "TClusterItem"; }

    // Title = the file's name; the first line is skipped; each further line gives an ignored token,
    // the atom type (integer) and x, y, z, separated by blanks or tabs. Reading stops at the first
    // line that does not fit; the atoms before it remain. EFileError when the file cannot be read.
    void loadFromFile(const std::filesystem::path& fileName);
    // The same on lines already read.
    void loadFromLines(const StringList& lines);
};

} // namespace ordexa
