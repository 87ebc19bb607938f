#include "workspace/RegionOperationNames.h"

#include "data/DetectorNLCorrection.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"

#include <filesystem>
#include <optional>

namespace ordexa {

namespace {

double number(const std::vector<std::string>& values, std::size_t i, bool coefficient, const std::string& usage) {
    if (i >= values.size())
        throw EOrdexaError("a value is missing; " + usage);
    const std::optional<double> v = coefficient ? parseCoefficient(values[i]) : parseNumber(values[i]);
    if (!v)
        throw EOrdexaError("\"" + values[i] + "\" is not a number");
    return *v;
}

} // namespace

TRegionOpResult regionOperationNamed(TXPSRegion& region, const std::string& op, const std::vector<std::string>& values,
                                     const std::string& usage) {
    if (region.DispData.N() == 0)
        throw EOrdexaError("The region \"" + region.Title + "\" has no data");
    const TWave& data = region.DispData;
    if (op == "smooth")
        return opGaussSmooth(data, number(values, 0, false, usage));
    if (op == "multiply")
        return opMultiply(data, number(values, 0, true, usage));
    if (op == "offset")
        return opOffset(data, number(values, 0, false, usage));
    if (op == "xshift")
        return opXShift(data, number(values, 0, false, usage));
    if (op == "equidistant") {
        const double step = number(values, 0, false, usage);
        const double someX = values.size() > 1 ? number(values, 1, false, usage) : region.EStart;
        std::optional<TRegionOpResult> r = opEquidistant(data, step, someX);
        if (!r)
            throw EOrdexaError("No equidistant grid of at least 2 points fits these data");
        return std::move(*r);
    }
    if (op == "subtract-background")
        return subtractFitBackground(region);
    if (op == "correct-formula")
        return opFormulaCorrection(data, number(values, 0, false, usage), number(values, 1, false, usage));
    if (op == "correct-calibration") {
        if (values.empty())
            throw EOrdexaError("a calibration file is missing; " + usage);
        TDetectorNLCorrection correction;
        const std::string problem = correction.checkFile(std::filesystem::absolute(values[0]).string());
        if (!problem.empty())
            throw EOrdexaError(problem);
        return correction.correctionOf(data);
    }
    throw EOrdexaError("unknown operation \"" + op + "\"; " + usage);
}

} // namespace ordexa
