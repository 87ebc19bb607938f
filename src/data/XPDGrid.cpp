// Operations on the grid of point values: rebuilding interpolated points, local contrast
// equalisation, smoothing, bilinear interpolation at any angle, and the solid-angle mean of a cone.
// The area filters compute every result first, so that no new value feeds its neighbours.
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180;

// Only a spectrum whose trimmed note reads "measured" (ASCII case ignored) counts here. These are
// the only anchors between which reinterpolate fills gaps.
bool isMeasured(const TWave& w) {
    return sameTextAscii(trimView(w.note), "measured");
}

// The integer part of an index that may be far outside any grid; -1 for anything not finite.
long long indexPart(double v) {
    // The 1e15 bound keeps the conversion to long long within its range. The caller then rejects
    // -1 like any other index that lies outside the grid.
    if (!std::isfinite(v) || std::fabs(v) > 1e15)
        return -1;
    return (long long)v;
}

} // namespace

void TXPD::reinterpolate(int region, bool onlyMissing) {
    // A region of -1 means the current region only. Any other value processes every region.
    const int first = region == -1 ? reg : 0;
    const int last = region == -1 ? reg : regionCount() - 1;
    for (int r = first; r <= last; ++r)
        for (int p = 0; p < getWaveCount(); ++p) {
            // `d` is the azimuth index of the last measured spectrum seen in this row, or -1 until
            // one has been found.
            int d = -1;
            for (int k = 0; k < getWaveCount(p); ++k) {
                const TWave* wk = getWaveByIndex(k, p, r);
                if (!wk || !isMeasured(*wk))
                    continue;
                const TWave* wd = d >= 0 ? getWaveByIndex(d, p, r) : nullptr;
                // Points are filled only between two consecutive measured spectra of equal length.
                // A gap whose ends differ in length is left as it is.
                if (wd && wd->N() == wk->N())
                    for (int j = d + 1; j < k; ++j) {
                        // With onlyMissing, any spectrum already present at j is kept, including
                        // an earlier interpolated one. Otherwise every point between the two
                        // anchors is replaced.
                        if (onlyMissing && getWaveByIndex(j, p, r))
                            continue;
                        // This is a linear blend by azimuth index. For example, with d = 2 and k =
                        // 5, point j = 3 gets t = 1/3, so it takes 2/3 of the left spectrum and
                        // 1/3 of the right.
                        const double t = double(j - d) / double(k - d);
                        // The copy of the left anchor supplies the energy axis and other settings.
                        // Only Y, the note, the azimuth and the area are then replaced.
                        auto w = TWave::createCopy(wd);
                        for (int i = 0; i < w->N(); ++i)
                            w->Y[std::size_t(i)] =
                                (1 - t) * wd->Y[std::size_t(i)] + t * wk->Y[std::size_t(i)];
                        w->note = "interpolated";
                        w->Az = azStart + j * azStep;
                        // A new spectrum: its value is not known yet.
                        w->area = TWave::NaN;
                        Waves[std::size_t(p)][std::size_t(j)][std::size_t(r)] = std::move(w);
                    }
                d = k;
            }
        }
}

// --- local filters ---------------------------------------------------------------------------------------

double TXPD::pointAround(int azIndex, int polIndex, double pwid, int mode) {
    // Returns where this point's value lies between the lowest and highest values within distance
    // pwid, on a scale from 0 to 1. For example, value 5 with neighbours ranging from 3 to 7 gives
    // 0.5. The result is 1 when all values are equal, and NaN for a point with no spectrum or no
    // value.
    if (!getWaveByIndex(azIndex, polIndex, reg))
        return TWave::NaN;
    const double value = getPoint(azIndex, polIndex, reg, fitpeak, fitprm);
    if (std::isnan(value))
        return TWave::NaN;
    // Mode bit 1 measures distance on the polar projection (θ·cos φ, θ·sin φ). Bit 2 measures it
    // in grid indices. Otherwise it is measured in raw angles, in degrees.
    auto coordinates = [&](int a, int p, double& x, double& y) {
        if (mode & 1) {
            const double theta = getPolAngle(p), phi = getAzAngle(a);
            x = theta * std::cos(phi * kDegree);
            y = theta * std::sin(phi * kDegree);
        } else if (mode & 2) {
            x = p;
            y = a;
        } else {
            x = getPolAngle(p);
            y = getAzAngle(a);
        }
    };
    double x0, y0;
    coordinates(azIndex, polIndex, x0, y0);
    double lo = value, hi = value;
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a) {
            if (!getWaveByIndex(a, p, reg))
                continue;
            double x, y;
            coordinates(a, p, x, y);
            // A neighbour exactly pwid away still counts.
            if (std::hypot(x - x0, y - y0) / pwid > 1)
                continue;
            const double v = getPoint(a, p, reg, fitpeak, fitprm);
            if (std::isnan(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    return hi == lo ? 1 : (value - lo) / (hi - lo);
}

void TXPD::localEqualization(double wid, int mode) {
    // Every result is computed before any area is written, so each point sees only the old values
    // of its neighbours.
    std::vector<std::vector<double>> results(static_cast<std::size_t>(getWaveCount()));
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a)
            results[std::size_t(p)].push_back(pointAround(a, p, wid, mode));
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a)
            if (TWave* w = getWaveByIndex(a, p, reg); w && !std::isnan(w->area))
                w->area = results[std::size_t(p)][std::size_t(a)];
}

// Returns a weighted mean of the values within pwid in polToXY coordinates. The weight falls off
// linearly (1 − d), or, for any nonzero mode, as 1 − d². It is multiplied by the row's polar angle
// as a ring-size weight, with the 0° row given polStep/4 so that it does not weigh zero. The
// result is NaN when no point lies inside.
double TXPD::smoothPoint(int azIndex, int polIndex, double pwid, int mode) {
    double x0, y0;
    polToXY(getPolAngle(polIndex), getAzAngle(azIndex), x0, y0);
    double sum = 0, weights = 0;
    for (int p = 0; p < getWaveCount(); ++p) {
        const double theta = getPolAngle(p);
        const double rowWeight = theta == 0 ? polStep / 4 : theta;
        for (int a = 0; a < getWaveCount(p); ++a) {
            if (!getWaveByIndex(a, p, reg))
                continue;
            double x, y;
            polToXY(theta, getAzAngle(a), x, y);
            const double d = std::hypot(x - x0, y - y0) / pwid;
            // The test is strict, so a point exactly at pwid gets no weight. A NaN distance is
            // dropped as well.
            if (!(d < 1))
                continue;
            const double w = rowWeight * (mode != 0 ? 1 - d * d : 1 - d);
            sum += w * getPoint(a, p, reg, fitpeak, fitprm);
            weights += w;
        }
    }
    return weights > 0 ? sum / weights : TWave::NaN;
}

void TXPD::smoothArea(double wid, int mode, bool highPass) {
    std::vector<std::vector<double>> results(static_cast<std::size_t>(getWaveCount()));
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a)
            results[std::size_t(p)].push_back(smoothPoint(a, p, wid, mode));
    for (int p = 0; p < getWaveCount(); ++p)
        for (int a = 0; a < getWaveCount(p); ++a) {
            TWave* w = getWaveByIndex(a, p, reg);
            if (!w)
                continue;
            const double value = getPoint(a, p, reg, fitpeak, fitprm);
            if (std::isnan(value))
                continue;
            const double smoothed = results[std::size_t(p)][std::size_t(a)];
            // The high-pass result is the point's own value minus its local mean. Points without a
            // value keep their area.
            w->area = highPass ? value - smoothed : smoothed;
        }
}

// --- interpolation ---------------------------------------------------------------------------------------

namespace {

// Bilinear interpolation on the grid, `valueAt(a, p)` giving the value of a grid point.
template <class ValueAt>
double interpolateGrid(const TXPD& x, double polAngle, double azAngle, int mode, ValueAt valueAt) {
    return evaluateStencil(x.gridStencil(polAngle, azAngle, mode), valueAt);
}

} // namespace

TGridStencil TXPD::gridStencil(double polAngle, double azAngle, int mode) const {
    TGridStencil s;
    // Written as a negated conjunction so that NaN angles fall out too. An invalid stencil leaves
    // the pixel or point without a value.
    if (!(polAngle >= polStart && polAngle <= polEnd && azAngle >= azStart && azAngle <= azEnd))
        return s;
    // A zero step treats that axis as a single index 0.
    double a = azStep != 0 ? (azAngle - azStart) / azStep : 0;
    double b = polStep != 0 ? (polAngle - polStart) / polStep : 0;
    // Mode 0 snaps to the nearest grid point. Half-even rounding picks the even index on an exact
    // tie, and the fractions then become zero so no step is taken. For example, with azStart 0,
    // azStep 5 and azAngle 12, a = 2.4: mode 0 gives index 2 with no step, while any other mode
    // gives index 2 with fa = 0.4.
    if (mode == 0) {
        a = roundHalfEven(a);
        b = roundHalfEven(b);
    }
    // The 1e-9 nudge lifts a value such as 2.9999999999, which lies on a grid line but suffered
    // rounding error, to index 3. Its tiny negative fraction is then ignored by the 1e-8 test
    // below.
    const long long ia = indexPart(a + 1e-9), ib = indexPart(b + 1e-9);
    if (ia < 0 || ib < 0 || ib > getWaveCount() || ia > getMaxAzCount())
        return s;
    s.valid = true;
    s.az = int(ia);
    s.pol = int(ib);
    s.fa = a - double(ia);
    s.fb = b - double(ib);
    // No step is taken at the upper end of a range, so an angle equal to azEnd or polEnd reads a
    // single corner.
    s.alongAz = azAngle < azEnd && s.fa > 1e-8;
    s.alongPol = polAngle < polEnd && s.fb > 1e-8;
    return s;
}

double TXPD::interpolateArea(double polAngle, double azAngle, int regIndex, int mode) {
    return interpolateGrid(*this, polAngle, azAngle, mode,
                           [&](int a, int p) { return getPoint(a, p, regIndex, fitpeak, fitprm); });
}

double TXPD::interpolatePoint(double polAngle, double azAngle, double energy, int regIndex, int mode) {
    return interpolateGrid(*this, polAngle, azAngle, mode, [&](int a, int p) {
        const TWave* w = getWaveByIndex(a, p, regIndex);
        // A missing spectrum contributes 0 to the interpolation rather than NaN.
        return w ? w->interpolateByX(energy) : 0.0;
    });
}

double TXPD::getAngleAreaIntegral(int regIndex, double areaHalfWidth) {
    // The half-width becomes a polar row count. For example, with polStart 0, polStep 2 and a
    // half-width of 7, q = 3.5, so rows 0 to 3 are averaged with weights 0.25, 1, 2 and 3.
    const double q = polStep != 0 ? (areaHalfWidth - polStart) / polStep : 0;
    if (std::isnan(q) || q < 0)
        return TWave::NaN;
    // The 1e15 test keeps the cast in range. A huge or infinite q simply takes every row.
    const long long n = std::min<long long>(q > 1e15 ? getWaveCount() : (long long)q, getWaveCount() - 1);
    double sum = 0, weights = 0;
    for (int p = 0; p <= n; ++p) {
        // The row index stands in for the ring's solid angle. Row 0 gets 0.25 so the centre point
        // is not dropped.
        const double weight = p == 0 ? 0.25 : p;
        for (int a = 0; a < getWaveCount(p); ++a) {
            if (!getWaveByIndex(a, p, regIndex))
                continue;
            const double value = getPoint(a, p, regIndex, fitpeak, fitprm);
            // A point without a value is a missing value, not part of the mean.
            if (std::isnan(value))
                continue;
            sum += value * weight;
            weights += weight;
        }
    }
    return weights > 0 ? sum / weights : TWave::NaN;
}

} // namespace ordexa
