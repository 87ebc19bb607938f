#pragma once
// The data operations of a region as pure functions: each takes the display data (and its inputs)
// and returns the new data with the line that goes to the top of the region's notes. Nothing here
// changes a region: the view shows the result in a preview, and a TRegionCommand applies it.
// Also the new regions made from one (duplicate, split) and the reading of typed coefficients.
#include "waves/Wave.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordexa {

class TAcqData;
class TMultiPeakCurve;
class TXPSRegion;

struct TRegionOpResult {
    TWave data;
    std::string note;
    // Waves the preview draws in grey behind the result: the data as it was, and whatever else the
    // operation compares against (the fit background).
    std::vector<TWave> references;
    // How far the operation moved the energy axis (the X-shift); the region's window goes along
    // when it is the window these data were measured over (TRegionCommand::fromOperation).
    double windowShift = 0;
};

// A typed coefficient: a number, or "1/" followed by a number, which gives its reciprocal. Blanks
// around are allowed. Nothing for any other text and for a result that is not finite ("1/0"): the
// caller asks again instead of guessing a value.
std::optional<double> parseCoefficient(std::string_view text);
// A plain number (blanks around allowed); nothing for any other text or a value that is not finite.
std::optional<double> parseNumber(std::string_view text);

// Y minus the background components of `model`, bound to the data first; nothing when the model
// has no components.
std::optional<TRegionOpResult> opSubtractBackground(const TWave& data, TMultiPeakCurve& model);
// opSubtractBackground on the region's display data and fit model. A region without a fit model
// has no background to take: that fails with a message saying so.
TRegionOpResult subtractFitBackground(TXPSRegion& region);
// Y / (Y / A)^(1 / B) for every Y > 0.
TRegionOpResult opFormulaCorrection(const TWave& data, double A, double B);
// Y / c(Y), c the calibration wave (X measured count rate, Y factor) interpolated at Y, or
// extrapolated at and beyond the end of its working range. The note names the file without folder.
TRegionOpResult opCalibrationCorrection(const TWave& data, const TWave& calibration,
                                        const std::string& fileName);
// Convolution with a Gaussian of full width at half maximum `width` (eV).
TRegionOpResult opGaussSmooth(const TWave& data, double width);
// Y + coef x the other wave (interpolated at this data's X); `path` names the other region.
TRegionOpResult opAddWave(const TWave& data, const TWave& other, double coef, const std::string& path);
TRegionOpResult opMultiply(const TWave& data, double c);
TRegionOpResult opOffset(const TWave& data, double c);
// X + c; the working range moves along.
TRegionOpResult opXShift(const TWave& data, double c);
// A new equidistant wave through `someX` with step |step|; nothing when no grid of two nodes fits.
std::optional<TRegionOpResult> opEquidistant(const TWave& data, double step, double someX);

// The note of the calibration correction ("Detector non-linearity corrected by calibration file
// "name.txt"").
std::string calibrationNote(const std::string& fileName);
// c(Y) for the calibration correction: interpolated, or extrapolated at and beyond the wave's x2.
double calibrationFactor(const TWave& calibration, double y);

// --- raw counts ------------------------------------------------------------------------------------

// The display data the raw counts give with a channel and a sweep selection (one entry per channel
// and per sweep): the selected channels summed on the nominal grid over the selected sweeps, in
// counts per second, on the binding-energy axis when the region shows binding energies. Nothing
// without acquisition data, with nothing selected, or with a selection that does not fit the data.
std::optional<TWave> sweepSelectionResult(TXPSRegion& region, const std::vector<bool>& channels,
                                          const std::vector<bool>& sweeps);
// Keeps the selection in the acquisition data (channel flags and useSweep); the lengths must fit.
void storeSweepSelection(TAcqData& acq, const std::vector<bool>& channels, const std::vector<bool>& sweeps);

// --- new regions -----------------------------------------------------------------------------------

// " (%.6g - %.6g)" of a range.
std::string rangeSuffix(double a, double b);
// A copy with all points, titled title + " (copy)", with "Duplicated from " + path at the top of its
// notes.
std::unique_ptr<TXPSRegion> duplicateFull(const TXPSRegion& region, const std::string& path);
// A copy with the points of the working range (all when it is not set), titled with the new data's
// range as suffix, which the note line carries too.
std::unique_ptr<TXPSRegion> duplicateRange(const TXPSRegion& region, const std::string& path);
// The smallest and largest X of the display data.
std::pair<double, double> splitLimits(const TXPSRegion& region);
// The text the split asks with: `last` (the value typed last time) when it is a number strictly
// inside the limits, else the middle of the range with 6 decimals.
std::string splitPrefill(const TXPSRegion& region, std::string_view last);
// Two regions, from the smallest X to v and from v to the largest X. ERangeError when v is not
// strictly inside (the two parts would not both hold the data's ends).
std::pair<std::unique_ptr<TXPSRegion>, std::unique_ptr<TXPSRegion>>
splitRegion(const TXPSRegion& region, double v, const std::string& path);

} // namespace ordexa
