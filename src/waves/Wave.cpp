/*
 * Implements the core of TWave: sizing, arithmetic between waves, shape and statistics queries,
 * interpolation and extrapolation by X or by index, trapezoid integration and sorting by X. The
 * helpers in the anonymous namespaces hold the shared logic (NaN, step and monotonicity tests, the
 * ascending and descending segment searches, one segment's straight line and the trapezoid sum),
 * and the TWave methods pick among them. Interpolation and extrapolation take X as ascending when
 * X[0] < X[N-1] and as descending otherwise, without checking the points in between. The copy and
 * add methods work on the common prefix of the two waves and leave the target's length as it is.
 */
#include "waves/Wave.h"

#include "support/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ordexa {

namespace {

bool anyNaN(const std::vector<double>& v) {
    for (double d : v)
        if (std::isnan(d))
            return true;
    return false;
}

bool isEquidistant(const std::vector<double>& v) {
    const std::size_t n = v.size();
    // One or two points count as equidistant, and this test comes before the NaN check.
    if (n < 3)
        return true;
    if (anyNaN(v))
        return false;
    const double d = v[1] - v[0];
    // The tolerance scales with the first step; for example X = 0, 0.5, 1.0 gives d = 0.5 and t =
    // 5e-11, and a zero first step falls back to an absolute 1e-10.
    const double t = d == 0 ? 1e-10 : 1e-10 * std::fabs(d);
    // The test is negated so that a NaN difference, such as infinity minus infinity, fails it.
    for (std::size_t i = 1; i < n; ++i)
        if (!(std::fabs(v[i] - v[i - 1] - d) <= t))
            return false;
    return true;
}

int monotonicSign(const std::vector<double>& v) {
    const std::size_t n = v.size();
    if (n < 2 || anyNaN(v))
        return 0;
    const double d0 = v[1] - v[0];
    const int sign = d0 > 0 ? 1 : (d0 < 0 ? -1 : 0);
    // A zero first step means the values are not monotonic.
    if (sign == 0)
        return 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double d = v[i] - v[i - 1];
        // Only strict steps count, so 1, 2, 2 gives 0, and so does any NaN step.
        if (sign > 0 ? !(d > 0) : !(d < 0))
            return 0;
    }
    return sign;
}

// Ascending-X interpolation; `lookup` finds, for xpos strictly inside (X[0], X[N-1]), the first index
// i >= 1 with xpos <= X[i].
template <typename Lookup> double interpolateAscending(const TWave& w, double xpos, Lookup lookup) {
    const int n = w.N();
    const auto& X = w.X;
    const auto& Y = w.Y;
    if (xpos <= X[0])
        return Y[0];
    if (xpos >= X[n - 1])
        return Y[n - 1];
    // The lookup returns i with X[i-1] < xpos <= X[i]; for X = {0, 1, 3}, Y = {0, 10, 30} and xpos
    // = 2 it gives i = 2, and the result is 10 + 1 * 20 / 2 = 20.
    const int i = lookup(xpos);
    return Y[i - 1] + (xpos - X[i - 1]) * (Y[i] - Y[i - 1]) / (X[i] - X[i - 1]);
}

int linearSearchAscending(const TWave& w, double xpos) {
    const int n = w.N();
    int i = 1;
    // Stops at n-1 at the latest, so the segment index stays in range even when no X[i] reaches
    // xpos.
    while (i < n - 1 && !(xpos <= w.X[i]))
        ++i;
    return i;
}

// For descending X and xpos strictly inside the span: from N-2 downward to 1, the first index with
// X[i] >= xpos, else 0.
int searchDescending(const TWave& w, double xpos) {
    // Starts at N-2 so that the result i and i+1 name a segment; for X = {3, 2, 1} and xpos 1.5
    // this gives i = 1, the segment from 2 down to 1.
    int i = w.N() - 2;
    while (i >= 1 && !(w.X[i] >= xpos))
        --i;
    return std::max(i, 0);
}

double segment(const TWave& w, int i, int j, double xpos) {
    return w.Y[i] + (xpos - w.X[i]) * (w.Y[j] - w.Y[i]) / (w.X[j] - w.X[i]);
}

double trapezoid(const TWave& w, int from, int to) {
    double s = 0;
    for (int i = from; i < to; ++i)
        s += (w.Y[i] + w.Y[i + 1]) / 2 * (w.X[i + 1] - w.X[i]);
    return s;
}

} // namespace

// --- construction and size ---------------------------------------------------------------------------

TWave::TWave(int n) {
    if (n < 0)
        throw ERangeError("A wave cannot have " + std::to_string(n) + " points");
    // Assign discards all old values, unlike setLen, which keeps them.
    X.assign(std::size_t(n), 0.0);
    Y.assign(std::size_t(n), 0.0);
}

std::unique_ptr<TWave> TWave::create(int n) {
    return std::make_unique<TWave>(n);
}

std::unique_ptr<TWave> TWave::createCopy(const TWave* source) {
    // The default-constructed wave has NaN area and range.
    if (!source)
        return std::make_unique<TWave>();
    return std::make_unique<TWave>(*source);
}

void TWave::setLen(int n) {
    if (n < 0)
        throw ERangeError("A wave cannot have " + std::to_string(n) + " points");
    // Points beyond the old length get X and Y of 0; a shorter length drops the tail.
    X.resize(std::size_t(n), 0.0);
    Y.resize(std::size_t(n), 0.0);
}

int TWave::add(double x, double y) {
    X.push_back(x);
    Y.push_back(y);
    return N();
}

// --- copying and arithmetic --------------------------------------------------------------------------

void TWave::copyY(const TWave* src) {
    if (!src)
        return;
    // Only the first min(N, src->N) values are copied, so any extra target points keep their own
    // values.
    const int n = std::min(N(), src->N());
    std::copy_n(src->Y.begin(), n, Y.begin());
}

void TWave::copyX(const TWave* src) {
    if (!src)
        return;
    const int n = std::min(N(), src->N());
    std::copy_n(src->X.begin(), n, X.begin());
    // The range travels with X, because x1 and x2 are positions on the X axis.
    x1 = src->x1;
    x2 = src->x2;
}

void TWave::copyXY(const TWave* src) {
    if (!src)
        return;
    const int n = std::min(N(), src->N());
    std::copy_n(src->X.begin(), n, X.begin());
    std::copy_n(src->Y.begin(), n, Y.begin());
    x1 = src->x1;
    x2 = src->x2;
}

void TWave::addY(const TWave* src, double coef) {
    if (!src)
        return;
    const int n = std::min(N(), src->N());
    for (int i = 0; i < n; ++i)
        Y[i] += coef * src->Y[i];
}

void TWave::addWave(const TWave* wave, double coef) {
    if (!wave)
        return;
    // Adding a wave to itself must read the values from before the addition.
    if (wave == this) {
        const TWave copy(*this);
        // The copy is a different object, so this call takes the normal path and does not recurse
        // again.
        addWave(&copy, coef);
        return;
    }
    const int n = N();
    const int m = wave->N();
    if (m == 0) {
        // Interpolating in an empty wave gives 0: the points stay as they are.
    } else if (m >= 2 && wave->X[0] < wave->X[m - 1] && wave->isXMonotonic() > 0) {
        // On strictly ascending X the first bracketing index is found by bisection: same point as the
        // linear search, without its quadratic cost on long waves.
        const auto first = wave->X.begin() + 1;
        // lower_bound over X[1] to X[m-2] returns X+m-1 when no value there reaches xpos, which
        // gives the same index as linearSearchAscending.
        const auto last = wave->X.begin() + (m - 1);
        auto lookup = [&](double xpos) { return int(std::lower_bound(first, last, xpos) - wave->X.begin()); };
        for (int i = 0; i < n; ++i)
            Y[i] += coef * interpolateAscending(*wave, X[i], lookup);
    } else {
        for (int i = 0; i < n; ++i)
            Y[i] += coef * wave->interpolateByX(X[i]);
    }
    // Area combines the same way as the points, so a NaN area on either side makes the result NaN.
    area += coef * wave->area;
}

void TWave::multiplyYBy(double m) {
    for (double& y : Y)
        y *= m;
    area *= m;
}

void TWave::multiplyYByAndAdd(double m, double a) {
    for (double& y : Y)
        y = a + m * y;
    // The area is transformed by the same affine map as each Y.
    area = a + m * area;
}

void TWave::fillY(double value) {
    std::fill(Y.begin(), Y.end(), value);
}

void TWave::fillX(double start, double step) {
    const int n = N();
    for (int i = 0; i < n; ++i)
        X[i] = start + step * i;
}

void TWave::shiftX(double shift) {
    for (double& x : X)
        x += shift;
    if (!std::isnan(x1))
        x1 += shift;
    if (!std::isnan(x2))
        x2 += shift;
}

void TWave::setFullRange() {
    // An empty wave keeps the range it already had.
    if (N() > 0) {
        x1 = getMinX();
        x2 = getMaxX();
    }
}

// --- queries -----------------------------------------------------------------------------------------

double TWave::average() const {
    if (Y.empty())
        return 0;
    double s = 0;
    for (double y : Y)
        s += y;
    return s / N();
}

int TWave::maxYindex() const {
    if (Y.empty())
        return -1;
    int best = 0;
    // Strict comparison keeps the first index on ties.
    for (int i = 1; i < N(); ++i)
        if (Y[i] > Y[best])
            best = i;
    return best;
}

double TWave::getMinX() const {
    if (X.empty())
        return NaN;
    double m = X[0];
    // NaN values are passed over, unless X[0] is NaN, in which case the result stays NaN.
    for (double x : X)
        if (x < m)
            m = x;
    return m;
}

double TWave::getMaxX() const {
    if (X.empty())
        return NaN;
    double m = X[0];
    for (double x : X)
        if (x > m)
            m = x;
    return m;
}

double TWave::getStep() const {
    // Only an equidistant X has one step; getStepFirst returns the first difference regardless.
    if (N() > 1 && isXEquidistant())
        return X[1] - X[0];
    return NaN;
}

double TWave::getStepFirst() const {
    return N() > 1 ? X[1] - X[0] : NaN;
}

bool TWave::XcontainNANs() const {
    return anyNaN(X);
}
bool TWave::YcontainNANs() const {
    return anyNaN(Y);
}
bool TWave::isXEquidistant() const {
    return isEquidistant(X);
}
bool TWave::isYEquidistant() const {
    return isEquidistant(Y);
}

bool TWave::isConstant() const {
    // Equidistant Y with equal first values has a zero step, so it is constant; for example {2, 2,
    // 2} passes, and {1, 3} is equidistant but fails the final comparison.
    if (N() < 1 || !isYEquidistant())
        return false;
    if (N() == 1)
        return true;
    return Y[1] == Y[0];
}

int TWave::isXMonotonic() const {
    return monotonicSign(X);
}
int TWave::isYMonotonic() const {
    return monotonicSign(Y);
}

bool TWave::isXSameAs(const TWave* w) const {
    // One-point waves never match. Matching uses an absolute tolerance of 1e-10 per point.
    if (!w || w->N() <= 0 || N() <= 1 || N() != w->N())
        return false;
    for (int i = 0; i < N(); ++i)
        if (!(std::fabs(X[i] - w->X[i]) <= 1e-10))
            return false;
    return true;
}

// --- interpolation and lookup ------------------------------------------------------------------------

double TWave::interpolateByX(double xpos) const {
    const int n = N();
    if (n == 0)
        return 0;
    // Only the two end points decide the direction.
    if (X[0] < X[n - 1])
        return interpolateAscending(*this, xpos,
                                    [this](double x) { return linearSearchAscending(*this, x); });
    // On the descending path X[n-1] is the smallest X, so values at or below it take the last Y.
    if (xpos <= X[n - 1])
        return Y[n - 1];
    if (xpos >= X[0])
        return Y[0];
    const int i = searchDescending(*this, xpos);
    return segment(*this, i, i + 1, xpos);
}

double TWave::extrapolateByX(double xpos) const {
    const int n = N();
    if (n == 0)
        return 0;
    // One point has no segment to extend: its value holds everywhere.
    if (n == 1)
        return Y[0];
    if (X[0] < X[n - 1]) {
        // Outside the span, the end segment's line continues; for X = {0, 1}, Y = {0, 2} and xpos
        // = 3 the result is 0 + 3 * 2 / 1 = 6.
        if (xpos <= X[0])
            return segment(*this, 0, 1, xpos);
        if (xpos >= X[n - 1])
            return segment(*this, n - 2, n - 1, xpos);
        const int i = linearSearchAscending(*this, xpos);
        return segment(*this, i - 1, i, xpos);
    }
    if (xpos <= X[n - 1])
        return segment(*this, n - 2, n - 1, xpos);
    if (xpos >= X[0])
        return segment(*this, 0, 1, xpos);
    const int i = searchDescending(*this, xpos);
    return segment(*this, i, i + 1, xpos);
}

double TWave::interpolateByIndex(double index) const {
    const int n = N();
    if (n == 0)
        return 0;
    if (index <= 0)
        return Y[0];
    if (index >= n - 1)
        return Y[n - 1];
    // NaN passes both tests above and has no integer part to index with.
    if (std::isnan(index))
        return NaN;
    // Truncation picks the lower neighbour; index 2.25 gives Y[2] + 0.25 * (Y[3] - Y[2]).
    const int k = int(index);
    return Y[k] + (index - k) * (Y[k + 1] - Y[k]);
}

int TWave::findX(double xpos) const {
    const int n = N();
    if (n <= 1)
        return 0;
    if (X[0] < X[n - 1]) {
        // Returns the first point at or beyond xpos, or the last point when there is none.
        for (int i = 0; i < n; ++i)
            if (X[i] >= xpos)
                return i;
        return n - 1;
    }
    int i = n - 1;
    // The descending scan stops at 1, so for n > 1 this branch never returns 0.
    while (i > 1 && !(X[i] >= xpos))
        --i;
    return i;
}

double TWave::YByX(double xpos) const {
    if (N() == 0)
        return 0;
    // No interpolation: the result is the Y of the point findX picks.
    return Y[findX(xpos)];
}

double interpolate(const TWave* wave, double x) {
    if (!wave || wave->N() == 0)
        return 0;
    // Always takes the ascending path, with no check of X's direction.
    return interpolateAscending(*wave, x, [wave](double xpos) { return linearSearchAscending(*wave, xpos); });
}

// --- integration -------------------------------------------------------------------------------------

double TWave::integrate(int points) const {
    const int n = N();
    if (n == 0)
        return 0;
    if (n == 1)
        return Y[0];
    // points above n are capped at n. A negative value selects returning only the background,
    // averaged over |points| end values.
    const long long p = points > n ? n : points;
    // p is a long long, so llabs of INT_MIN cannot overflow.
    const int m = int(std::min<long long>(std::llabs(p), n));
    double A = 0, B = 0;
    if (m > 0) {
        for (int i = 0; i < m; ++i) {
            A += Y[i];
            B += Y[n - 1 - i];
        }
        A /= m;
        B /= m;
    }
    // The background is the trapezoid under a straight line from the mean A of the first m Y
    // values to the mean B of the last m; points = 0 gives a zero background and returns the plain
    // trapezoid area.
    const double background = (A + B) / 2 * (X[n - 1] - X[0]);
    double result = p >= 0 ? trapezoid(*this, 0, n - 1) - background : background;
    // Both terms carry the sign of the X span, so a descending wave has its result negated.
    if (X[0] > X[n - 1])
        result = -result;
    return result;
}

double TWave::integrateRange(double a, double b) const {
    const int n = N();
    if (n == 0)
        return 0;
    // A NaN bound means the whole wave is integrated.
    const bool all = std::isnan(a) || std::isnan(b);
    const double lo = std::min(a, b), hi = std::max(a, b);
    // A segment counts only when both of its ends lie within [lo, hi], and partial segments are
    // not cut; for X = {0, 1, 2, 3} and the range 0.5 to 3, only the segments 1–2 and 2–3 are
    // summed.
    auto admitted = [&](double x) { return all || (x >= lo && x <= hi); };
    if (n == 1)
        return admitted(X[0]) ? Y[0] : 0;
    double s = 0;
    for (int i = 0; i + 1 < n; ++i)
        if (admitted(X[i]) && admitted(X[i + 1]))
            s += (Y[i] + Y[i + 1]) / 2 * (X[i + 1] - X[i]);
    return s;
}

double TWave::integrateRangeByIndex(int a, int b, bool zero) const {
    const int n = N();
    if (n == 0)
        return 0;
    // Out-of-range indices clamp to the ends, and reversed indices are swapped below.
    a = std::clamp(a, 0, n - 1);
    b = std::clamp(b, 0, n - 1);
    if (a == b)
        return zero ? 0 : Y[a];
    return trapezoid(*this, std::min(a, b), std::max(a, b));
}

// --- sorting -----------------------------------------------------------------------------------------

namespace {

// Hoare partitioning with the middle element as pivot. The smaller part is sorted by recursion and
// the larger one by the loop, so the depth stays logarithmic; every part is partitioned the same way
// whatever the order, so the result is the same as the plain two-sided recursion.
void quickSort(std::vector<double>& X, std::vector<double>& Y, long long lo, long long hi) {
    while (lo < hi) {
        long long i = lo, j = hi;
        // The midpoint is computed in long long.
        const double pivot = X[std::size_t((lo + hi) / 2)];
        do {
            while (X[i] < pivot)
                ++i;
            while (X[j] > pivot)
                --j;
            if (i <= j) {
                std::swap(X[i], X[j]);
                std::swap(Y[i], Y[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // The shorter side is recursed into and the longer side continues in the loop.
        if (j - lo < hi - i) {
            if (lo < j)
                quickSort(X, Y, lo, j);
            lo = i;
        } else {
            if (i < hi)
                quickSort(X, Y, i, hi);
            hi = j;
        }
    }
}

} // namespace

void sortWave(TWave& wave) {
    // With 0 or 1 points there is nothing to sort.
    if (wave.N() > 1)
        quickSort(wave.X, wave.Y, 0, wave.N() - 1);
}

} // namespace ordexa
