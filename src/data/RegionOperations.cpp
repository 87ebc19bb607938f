#include "data/RegionOperations.h"

#include "data/AcqData.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

std::string general(double v) {
    return formatGeneral(v);
}

TRegionOpResult withReference(const TWave& data, TWave result, std::string note) {
    TRegionOpResult out;
    out.data = std::move(result);
    out.note = std::move(note);
    out.references.push_back(data);
    return out;
}

std::string fileNameOnly(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of("/\\");
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

} // namespace

std::optional<double> parseNumber(std::string_view text) {
    double v;
    if (!tryParseDouble(trimView(text), v) || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> parseCoefficient(std::string_view text) {
    const std::string_view t = trimView(text);
    if (t.size() > 2 && t.substr(0, 2) == "1/") {
        const std::optional<double> divisor = parseNumber(t.substr(2));
        if (!divisor || *divisor == 0)
            return std::nullopt;
        const double c = 1 / *divisor;
        return std::isfinite(c) ? std::optional<double>(c) : std::nullopt;
    }
    return parseNumber(t);
}

std::optional<TRegionOpResult> opSubtractBackground(const TWave& data, TMultiPeakCurve& model) {
    if (model.peakCount() < 1)
        return std::nullopt;
    model.update(&data, -1);
    TWave background = data;
    model.fillWaveByBck(background);
    TWave result = data;
    for (int i = 0; i < result.N(); ++i)
        result.Y[i] -= background.Y[i];
    TRegionOpResult out = withReference(data, std::move(result), "Background subtracted");
    out.references.push_back(std::move(background));
    return out;
}

TRegionOpResult subtractFitBackground(TXPSRegion& region) {
    std::optional<TRegionOpResult> result = opSubtractBackground(region.DispData, region.fitcurve);
    if (!result)
        throw EOrdexaError("The region \"" + region.Title +
                           "\" has no fit model to take the background from");
    return std::move(*result);
}

TRegionOpResult opFormulaCorrection(const TWave& data, double A, double B) {
    TWave result = data;
    for (double& y : result.Y)
        if (y > 0)
            y = y / std::pow(y / A, 1 / B);
    return withReference(data, std::move(result),
                         "Intensity was corrected: y = y / (y/" + formatFixed(A, 6) + ")^(1/" +
                             formatFixed(B, 6) + ") ");
}

double calibrationFactor(const TWave& calibration, double y) {
    const double end = std::isnan(calibration.x2) ? calibration.getMaxX() : calibration.x2;
    return y >= end ? calibration.extrapolateByX(y) : calibration.interpolateByX(y);
}

std::string calibrationNote(const std::string& fileName) {
    return "Detector non-linearity corrected by calibration file \"" + fileNameOnly(fileName) + "\"";
}

TRegionOpResult opCalibrationCorrection(const TWave& data, const TWave& calibration,
                                        const std::string& fileName) {
    TWave result = data;
    for (double& y : result.Y)
        y = y / calibrationFactor(calibration, y);
    return withReference(data, std::move(result), calibrationNote(fileName));
}

TRegionOpResult opGaussSmooth(const TWave& data, double width) {
    TWave result = data;
    result.convolveWithGauss2(width);
    return withReference(data, std::move(result), "Gauss-smoothed by " + general(width) + " eV");
}

TRegionOpResult opAddWave(const TWave& data, const TWave& other, double coef, const std::string& path) {
    TWave result = data;
    result.addWave(&other, coef);
    return withReference(data, std::move(result), "Added " + general(coef) + " * " + path);
}

TRegionOpResult opMultiply(const TWave& data, double c) {
    TWave result = data;
    result.multiplyYBy(c);
    return withReference(data, std::move(result), "Multiplied by " + general(c));
}

TRegionOpResult opOffset(const TWave& data, double c) {
    TWave result = data;
    for (double& y : result.Y)
        y += c;
    return withReference(data, std::move(result), "Offset by " + general(c));
}

TRegionOpResult opXShift(const TWave& data, double c) {
    TWave result = data;
    result.shiftX(c);
    TRegionOpResult out = withReference(data, std::move(result), "X-Shifted by " + general(c));
    out.windowShift = c;
    return out;
}

std::optional<TRegionOpResult> opEquidistant(const TWave& data, double step, double someX) {
    std::unique_ptr<TWave> grid = data.createEquidistant(someX, step);
    if (!grid)
        return std::nullopt;
    return withReference(data, std::move(*grid), "Maked x-step equidistant (" + general(step) + " eV)");
}

// --- new regions -----------------------------------------------------------------------------------------

std::string rangeSuffix(double a, double b) {
    return " (" + formatGeneral(a, 6) + " - " + formatGeneral(b, 6) + ")";
}

std::unique_ptr<TXPSRegion> duplicateFull(const TXPSRegion& region, const std::string& path) {
    auto copy = TXPSRegion::CreateCopy(region);
    copy->Title = region.Title + " (copy)";
    copy->icon = region.icon;
    copy->Notes.insert(copy->Notes.begin(), "Duplicated from " + path);
    return copy;
}

namespace {

std::unique_ptr<TXPSRegion> copyOfRange(const TXPSRegion& region, double a, double b,
                                        const std::string& path) {
    auto copy = TXPSRegion::CreateCopyFromRange(region, a, b);
    const TWave& d = copy->DispData;
    const double lo = std::isnan(d.x1) ? d.getMinX() : d.x1;
    const double hi = std::isnan(d.x2) ? d.getMaxX() : d.x2;
    const std::string suffix = rangeSuffix(lo, hi);
    copy->Title = region.Title + suffix;
    copy->icon = region.icon;
    copy->Notes.insert(copy->Notes.begin(), "Duplicated from " + path + suffix);
    return copy;
}

} // namespace

std::unique_ptr<TXPSRegion> duplicateRange(const TXPSRegion& region, const std::string& path) {
    return copyOfRange(region, region.DispData.x1, region.DispData.x2, path);
}

std::pair<double, double> splitLimits(const TXPSRegion& region) {
    return {region.DispData.getMinX(), region.DispData.getMaxX()};
}

std::string splitPrefill(const TXPSRegion& region, std::string_view last) {
    const auto [lo, hi] = splitLimits(region);
    const std::optional<double> v = parseNumber(last);
    if (v && *v > lo && *v < hi)
        return std::string(trimView(last));
    return formatFixed((lo + hi) / 2, 6);
}

std::pair<std::unique_ptr<TXPSRegion>, std::unique_ptr<TXPSRegion>>
splitRegion(const TXPSRegion& region, double v, const std::string& path) {
    const auto [lo, hi] = splitLimits(region);
    if (region.DispData.N() < 2 || !(v > lo && v < hi))
        throw ERangeError("The split value must lie between " + formatGeneral(lo, 6) + " and " +
                          formatGeneral(hi, 6));
    return {copyOfRange(region, lo, v, path), copyOfRange(region, v, hi, path)};
}

// --- raw counts ------------------------------------------------------------------------------------

std::optional<TWave> sweepSelectionResult(TXPSRegion& region, const std::vector<bool>& channels,
                                          const std::vector<bool>& sweeps) {
    TAcqData* acq = region.Acq.get();
    if (!acq || acq->FSweepCount <= 0 || int(channels.size()) != acq->FChannelCount ||
        int(sweeps.size()) != acq->FSweepCount)
        return std::nullopt;
    const auto anyOf = [](const std::vector<bool>& mask) { return std::find(mask.begin(), mask.end(), true) != mask.end(); };
    if (!anyOf(channels) || !anyOf(sweeps))
        return std::nullopt;
    TWave w;
    acq->fillWaveByResult(w, channels, sweeps);
    // Counts per second over the sweeps of this selection, not of the one kept in the data.
    const std::vector<bool> kept = acq->useSweep;
    acq->useSweep = sweeps;
    acq->countsToCPS(w);
    acq->useSweep = kept;
    if (region.AxisBind)
        region.switchAxis(&w, true);
    return w;
}

void storeSweepSelection(TAcqData& acq, const std::vector<bool>& channels, const std::vector<bool>& sweeps) {
    if (channels.size() != acq.channel.size() || sweeps.size() != acq.useSweep.size())
        throw ERangeError("The channel and sweep selection does not fit the acquisition data");
    for (std::size_t c = 0; c < channels.size(); ++c)
        acq.channel[c].enabled = channels[c];
    acq.useSweep = sweeps;
}

} // namespace ordexa
