/*
 * Builds an exporter from the regions' display data and collects a parent's direct region children
 * for it; the first region alone decides whether the energy axis is reversed.
 */
#include "formats/RegionExport.h"

#include "data/XPSRegion.h"

namespace ordexa {

std::unique_ptr<TDataExporter> exporterForRegions(const std::vector<const TXPSRegion*>& regions) {
    auto exporter = std::make_unique<TDataExporter>();
    for (const TXPSRegion* r : regions)
        if (r)
            exporter->addWave(&r->DispData, r->Title);
    // A null or empty list, or a null first entry, leaves the axis unreversed, whatever the other
    // regions are.
    exporter->reverseAxis = !regions.empty() && regions.front() && regions.front()->AxisBind;
    return exporter;
}

std::vector<const TXPSRegion*> childRegions(const TExperimentItem& item) {
    std::vector<const TXPSRegion*> regions;
    for (const auto& child : item.children())
        if (child->kind() == ItemKind::Region)
            regions.push_back(static_cast<const TXPSRegion*>(child.get()));
    return regions;
}

} // namespace ordexa
