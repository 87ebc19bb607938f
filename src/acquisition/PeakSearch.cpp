#include "acquisition/PeakSearch.h"

#include "data/XPD.h"
#include "waves/Wave.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

double positiveOr(double value, double defaultValue) {
    return value > 0 && std::isfinite(value) ? value : defaultValue;
}

std::optional<double> peakPosition(const TWave& w) {
    // The first of equal maxima: the running maximum must be exceeded.
    double best = -1;
    int at = -1;
    for (int i = 0; i < w.N(); ++i)
        if (w.Y[std::size_t(i)] > best) {
            best = w.Y[std::size_t(i)];
            at = i;
        }
    if (at < 0)
        return std::nullopt;
    return w.X[std::size_t(at)];
}

std::optional<double> edgePosition(const TWave& w, double range, bool bindingAxis) {
    const int n = w.N();
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const int i = bindingAxis ? k : n - 1 - k;
        const double y = w.Y[std::size_t(i)];
        sum += y;
        const double mean = sum / (k + 1);
        if (y > mean + 0.1 * range)
            return w.X[std::size_t(i)];
    }
    // Walked to the far end without a rise: a falling or flat spectrum has no edge to follow.
    return std::nullopt;
}

} // namespace

TPeakSearchSettings TPeakSearchSettings::of(const TXPD& scan) {
    TPeakSearchSettings s;
    const double widen = scan.getFrmFloat(frPrm2, 10);
    s.widen = std::isfinite(widen) ? widen : 0;
    s.dwellDivisor = positiveOr(scan.getFrmFloat(frPrm3, 10), 10);
    s.stepFactor = positiveOr(scan.getFrmFloat(frPrm4, 1), 1);
    s.passFactor = positiveOr(scan.getFrmFloat(frPrm5, 1), 1);
    s.edge = scan.getFrmFloat(frPrm6, 0) != 0;
    return s;
}

std::optional<double> findLinePosition(const TWave& smoothed, bool edge, bool bindingAxis) {
    const int n = smoothed.N();
    if (n == 0)
        return std::nullopt;
    double lo = smoothed.Y[0], hi = smoothed.Y[0];
    for (int i = 0; i < n; ++i) {
        const double y = smoothed.Y[std::size_t(i)];
        if (!std::isfinite(y) || !std::isfinite(smoothed.X[std::size_t(i)]))
            return std::nullopt;
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    // Flat to the smoothing's rounding: a constant spectrum does not come out exactly constant.
    if (!(hi - lo > 1e-9 * std::max(std::fabs(hi), std::fabs(lo))))
        return std::nullopt;
    return edge ? edgePosition(smoothed, hi - lo, bindingAxis) : peakPosition(smoothed);
}

} // namespace ordexa
