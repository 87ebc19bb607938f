#pragma once
// What the export commands of regions hand to the exporter: each region's display data named by its
// title, with the energy axis reversed for binding energies. The region view, the chart of several
// regions and ordexa-cli export all start here.
#include "formats/DataExporter.h"

#include <memory>
#include <vector>

namespace ordexa {

class TXPSRegion;

std::unique_ptr<TDataExporter> exporterForRegions(const std::vector<const TXPSRegion*>& regions);

// The regions among the direct children of `item`, in order.
std::vector<const TXPSRegion*> childRegions(const TExperimentItem& item);

} // namespace ordexa
