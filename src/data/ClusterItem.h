#pragma once
// TClusterItem: an atom cluster read from a cluster file (formats/Cluster.h). In a document it is
// saved as a plain item; the atoms live only in memory.
#include "data/ExperimentItem.h"

#include <array>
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
};

} // namespace ordexa
