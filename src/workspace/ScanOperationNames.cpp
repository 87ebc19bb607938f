#include "workspace/ScanOperationNames.h"

#include "data/RegionOperations.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <cstddef>

namespace ordexa {

namespace {

double number(const std::vector<std::string>& values, std::size_t i, const std::string& usage) {
    if (i >= values.size())
        throw EOrdexaError("a value is missing; " + usage);
    const std::optional<double> v = parseNumber(values[i]);
    if (!v)
        throw EOrdexaError("\"" + values[i] + "\" is not a number");
    return *v;
}

int wholeNumber(const std::vector<std::string>& values, std::size_t i, const std::string& usage) {
    if (i >= values.size())
        throw EOrdexaError("a value is missing; " + usage);
    int v = 0;
    if (!tryParseInt(values[i], v))
        throw EOrdexaError("\"" + values[i] + "\" is not a whole number");
    return v;
}

} // namespace

TScanSpectraOperation scanOperationNamed(const TXPD& scan, const std::string& op,
                                         const std::vector<std::string>& values, std::optional<int> region,
                                         std::optional<std::pair<int, int>> point, const std::string& usage) {
    TScanSpectraOperation o;
    o.region = region.value_or(scan.reg);
    if (o.region < 0 || o.region >= scan.regionCount())
        throw EOrdexaError("The scan \"" + scan.Title + "\" has no region " + formatInt(o.region) +
                           " (it has " + formatInt(scan.regionCount()) + ")");
    o.pol = point ? point->first : scan.pol;
    o.az = point ? point->second : scan.az;
    if (o.pol < 0 || o.pol >= scan.getWaveCount() || o.az < 0 || o.az >= scan.getWaveCount(o.pol))
        throw EOrdexaError("The scan \"" + scan.Title + "\" has no point " + formatInt(o.pol) + " " +
                           formatInt(o.az));
    if (op == "reinterpolate") {
        o.op = TScanSpectraOp::reinterpolate;
    } else if (op == "smooth") {
        o.op = TScanSpectraOp::gaussSmooth;
        o.value = number(values, 0, usage);
    } else if (op == "equidistant") {
        o.op = TScanSpectraOp::equidistant;
        o.value = number(values, 0, usage);
        // The window offers the region's start as the grid's X.
        o.value2 = values.size() > 1 ? number(values, 1, usage) : scan.getRegion(o.region)->EStart;
    } else if (op == "offset-mesh") {
        o.op = TScanSpectraOp::offsetMeshCurrent;
        o.value = number(values, 0, usage);
    } else if (op == "offset-to-zero") {
        o.op = TScanSpectraOp::offsetToZero;
    } else if (op == "offset-point") {
        o.op = TScanSpectraOp::offsetSpectrum;
        o.value = number(values, 0, usage);
    } else if (op == "divide-by-mesh") {
        o.op = TScanSpectraOp::divideByMesh;
    } else if (op == "correct-from") {
        o.op = TScanSpectraOp::correctFrom;
        o.value = wholeNumber(values, 0, usage);
        o.value2 = number(values, 1, usage);
    } else if (op == "set-range" || op == "copy-range") {
        o.op = op == "set-range" ? TScanSpectraOp::setRange : TScanSpectraOp::copyRange;
        o.value = number(values, 0, usage);
        o.value2 = number(values, 1, usage);
    } else {
        throw EOrdexaError("unknown operation \"" + op + "\"; " + usage);
    }
    return o;
}

} // namespace ordexa
