/*
 * Reads a text table into a new region's display data, then sets its energy window from the data's
 * first and last X; errors from the reader pass on.
 */
#include "formats/PlainTextRegion.h"

#include "data/XPSRegion.h"

namespace ordexa {

ExperimentItemPtr loadPlainTextRegion(const std::filesystem::path& fileName) {
    auto region = std::make_unique<TXPSRegion>();
    TWave& data = region->DispData;
    data.loadFromPlainTextFile(fileName);
    const int n = data.N();
    region->EStart = data.X.front();
    region->EEnd = data.X.back();
    region->EStep = n > 1 ? data.X[1] - data.X[0] : 0;
    region->EExcit = 0;
    // X running downward, for example from 1000 to 900, means binding energy.
    region->AxisBind = region->EStart > region->EEnd;
    region->Title = fileName.filename().string();
    return region;
}

} // namespace ordexa
