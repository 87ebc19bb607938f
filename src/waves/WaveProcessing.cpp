/*
 * Derives new waves from a wave's X and Y vectors: linear and Shirley backgrounds, a cut to an X
 * range, reduction by averaging points, resampling onto an equidistant grid, Gaussian smoothing by
 * convolution and several normalisations, plus reading and writing a mesh value kept as text in
 * the note. The const methods return new waves and leave this one unchanged, while
 * makeEquidistant, convolveWithGauss2, convolveWithWave, Normalize and NormalizeToArea change the
 * wave in place. convolveWithGauss2 builds its kernel with computeArrayForConvolution and hands it
 * to convolveWithWave; makeEquidistant keeps only the X and Y of createEquidistant's result.
 */
#include "waves/Wave.h"

#include "support/Errors.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace ordexa {

namespace {

// Mean of v[from] .. v[from+count-1]; the caller keeps from+count within v, and a count of 0 gives
// 0/0, which is NaN.
double meanOf(const std::vector<double>& v, std::size_t from, std::size_t count) {
    double s = 0;
    for (std::size_t i = from; i < from + count; ++i)
        s += v[i];
    return s / double(count);
}

// Starts from v[0], so v must not be empty; every caller checks the point count first.
double maxOf(const std::vector<double>& v) {
    double m = v[0];
    for (double d : v)
        if (d > m)
            m = d;
    return m;
}

// Like maxOf, it reads v[0] and needs a non-empty vector.
double minOf(const std::vector<double>& v) {
    double m = v[0];
    for (double d : v)
        if (d < m)
            m = d;
    return m;
}

} // namespace

// --- backgrounds -------------------------------------------------------------------------------------

std::unique_ptr<TWave> TWave::LinearBackground(int points, std::unique_ptr<TWave>& bck) const {
    // Both outputs start as copies of this wave, so X, note and the other fields carry over; on
    // the early return below both stay plain copies.
    auto result = std::make_unique<TWave>(*this);
    bck = std::make_unique<TWave>(*this);
    const int n = N();
    // An empty wave has no end points to draw the line through.
    if (points == 0 || (long long)n < (long long)points + 1 || n == 0)
        return result;
    // m is the number of points averaged at each end; a negative points is capped at n. Example:
    // points=2 on Y={1,3,5,7,9}, X={0,1,2,3,4} averages {1,3} to A=2 and {7,9} to B=8.
    const std::size_t m = std::size_t(std::min<long long>(std::llabs((long long)points), n));
    const double A = meanOf(Y, 0, m);
    const double B = meanOf(Y, std::size_t(n) - m, m);
    const double x0 = X[0], span = X[n - 1] - X[0];
    // The background is the straight line from (X[0], A) to (X[n-1], B); in the example it is
    // {2,3.5,5,6.5,8}.
    for (int k = 0; k < n; ++k)
        bck->Y[k] = A + (B - A) * (X[k] - x0) / span;
    // A positive points subtracts the line, giving {-1,-0.5,0,0.5,1} in the example; a negative
    // points returns the line itself as the result as well.
    if (points > 0) {
        for (int k = 0; k < n; ++k)
            result->Y[k] = Y[k] - bck->Y[k];
    } else {
        result->Y = bck->Y;
    }
    return result;
}

std::unique_ptr<TWave> TWave::ShirleyBackground(std::unique_ptr<TWave>& bck, bool axisBind) const {
    // With fewer than two points there is nothing to integrate: both outputs are new 2-point waves
    // from create, not copies of this wave.
    const int n = N();
    if (n < 2) {
        bck = create(2);
        return create(2);
    }
    // The number of points averaged at each end grows by one per 50 points, from 1 to 10: n=200
    // gives 5 and n=1000 gives 10.
    const int a = std::clamp(n / 50 + 1, 1, 10);
    const int endCount = std::min(a, n - 1);
    const int startCount = std::min(a, n);
    double yEnd = meanOf(Y, std::size_t(n - endCount), std::size_t(endCount));
    double yStart = meanOf(Y, 0, std::size_t(startCount));

    // With axisBind the working copies are mirrored (point order reversed, X negated) and the end
    // levels swapped, so the sweep below runs from the other end; B is reversed back afterwards.
    std::vector<double> Yc(Y), Xc(X);
    if (axisBind) {
        for (int l = 0; l < n; ++l) {
            Yc[n - 1 - l] = Y[l];
            Xc[n - 1 - l] = -X[l];
        }
        std::swap(yEnd, yStart);
    }

    // B starts flat at the lower end level and stays flat unless the end level lies below the
    // start level, the only case the iteration handles.
    std::vector<double> B(std::size_t(n), std::min(yStart, yEnd));
    double k = 1;
    double c = 1;
    const int mid = n / 2;
    // Up to 21 sweeps from the last point to the first: each sets B[e] to yEnd plus k times the
    // running integral of the signal above the background to its right, then rescales B so B[0]
    // reaches yStart; k carries that scale into the next sweep.
    if (yEnd < yStart) {
        for (int s = 0; s <= 20; ++s) {
            B[n - 1] = yEnd;
            const double Bmid = B[mid];
            double I = 0, R = 0;
            for (int e = n - 2; e >= 0; --e) {
                const double below = s == 0 ? yEnd : B[e + 1];
                I += (Xc[e + 1] - Xc[e]) * (Yc[e + 1] - below);
                B[e] = k * I + yEnd;
                // R sums the rises of B met so far towards the start, floored at 0; once R passes
                // 1% of yStart-yEnd, a point below its right neighbour is raised to it, so B no
                // longer falls back.
                R += B[e + 1] - B[e];
                if (R < 0)
                    R = 0;
                if (B[e] < B[e + 1] && 100 * R > yStart - yEnd)
                    B[e] = B[e + 1];
            }
            // h makes B[0] equal yStart: yStart=10, yEnd=2 and B[0]=6 give h=2, so each point's
            // height above yEnd doubles and B[0] becomes 10. When B[0] equals yEnd no scale
            // reaches yStart, and B is left as swept.
            if (B[0] != yEnd) {
                const double h = (yStart - yEnd) / (B[0] - yEnd);
                k *= h;
                for (double& u : B)
                    u = yEnd + (u - yEnd) * h;
            }
            // The magnitude of the old mid value: a negative one would make c negative and stop the
            // iteration after a single sweep.
            if (Bmid != 0)
                c = std::fabs(Bmid - (B[mid] - yEnd)) / std::fabs(Bmid);
            // The sweeps stop early once the change measure c at the middle point falls below
            // 1e-4; when Bmid is 0, c keeps its last value.
            if (c < 0.0001)
                break;
        }
    }
    if (axisBind)
        std::reverse(B.begin(), B.end());

    // The background keeps this wave's X and other fields, with B as its Y; the result is the
    // signal minus B.
    bck = std::make_unique<TWave>(*this);
    bck->Y = B;
    auto result = std::make_unique<TWave>(*this);
    for (int i = 0; i < n; ++i)
        result->Y[i] = Y[i] - B[i];
    return result;
}

// --- transformations ---------------------------------------------------------------------------------

std::unique_ptr<TWave> TWave::getRangeWave(double xa, double xb) const {
    // The cut below scans inwards from each end of this sorted copy and relies on its order.
    auto sorted = std::make_unique<TWave>(*this);
    sortWave(*sorted);
    // A NaN bound gives the whole sorted copy.
    if (std::isnan(xa) || std::isnan(xb))
        return sorted;
    // The bounds may come in either order and both ends are inclusive. Example: X={1,2,3,4} with
    // xa=3.5 and xb=1.5 keeps the points at 2 and 3.
    const double lo = std::min(xa, xb), hi = std::max(xa, xb);
    const int n = sorted->N();
    int first = 0;
    while (first < n && !(sorted->X[first] >= lo))
        ++first;
    int last = n - 1;
    while (last >= 0 && !(sorted->X[last] <= hi))
        --last;
    // When no point lies inside the range, the result has no points but still carries the note.
    auto result = std::make_unique<TWave>();
    if (first <= last) {
        result->X.assign(sorted->X.begin() + first, sorted->X.begin() + last + 1);
        result->Y.assign(sorted->Y.begin() + first, sorted->Y.begin() + last + 1);
        result->setFullRange();
    }
    result->note = note;
    return result;
}

// Each output point is the mean X and mean Y of ratio consecutive points. The n % ratio trailing
// points are dropped, unless n < ratio, when the single output point averages all of them.
// Example: n=10 with ratio=3 averages points 0-2, 3-5 and 6-8, and point 9 is lost.
std::unique_ptr<TWave> TWave::reduce(int ratio) const {
    if (ratio < 2)
        return std::make_unique<TWave>(*this);
    const int n = N();
    const int m = std::max(1, n / ratio);
    auto result = std::make_unique<TWave>(m);
    for (int i = 0; i < m; ++i) {
        const long long from = (long long)i * ratio;
        const long long to = std::min<long long>(from + ratio, n);
        double sx = 0, sy = 0;
        for (long long j = from; j < to; ++j) {
            sx += X[j];
            sy += Y[j];
        }
        // An empty wave still gives its one point: the mean of nothing, not a number.
        const double count = double(to - from);
        result->X[i] = count > 0 ? sx / count : NaN;
        result->Y[i] = count > 0 ? sy / count : NaN;
    }
    return result;
}

// Resamples onto a grid of spacing |step| that passes through someX and covers [minX, maxX]. It
// returns null when the step or the X range is not finite, or when the grid would have fewer than
// two nodes.
std::unique_ptr<TWave> TWave::createEquidistant(double someX, double step) const {
    step = std::fabs(step);
    const double minX = getMinX(), maxX = getMaxX();
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(minX) || !std::isfinite(maxX))
        return nullptr;
    // start and end are the grid nodes at or beyond the data's ends. Example: someX=0, step=0.5,
    // minX=0.3 and maxX=1.7 give start 0, end 2 and the 5 nodes 0, 0.5, 1, 1.5, 2; an X range that
    // collapses onto one node gives 1 node and null.
    const double start = someX + step * std::floor((minX - someX) / step);
    const double end = someX + step * std::ceil((maxX - someX) / step);
    const double nodes = roundHalfEven((end - start) / step) + 1;
    if (!(nodes >= 2))
        return nullptr;
    // The node count must fit in an int; an extreme ratio of range to step throws instead of
    // allocating.
    if (nodes > double(std::numeric_limits<int>::max()))
        throw ERangeError("A grid step of " + formatGeneral(step) + " makes too many points");
    const int n = int(nodes);

    // The result copies this wave, then takes the nodes as X and NaN as Y; NaN marks a node that
    // no point has reached.
    auto result = std::make_unique<TWave>(*this);
    result->X.assign(std::size_t(n), 0.0);
    result->Y.assign(std::size_t(n), NaN);
    std::vector<double> w(std::size_t(n), 0.0);
    for (int j = 0; j < n; ++j)
        result->X[j] = start + j * step;

    // Adds a weighted share to node j and ignores nodes outside the grid; the first share replaces
    // the node's NaN with 0 before summing.
    auto contribute = [&](long long j, double y, double weight) {
        if (j < 0 || j >= n)
            return;
        if (w[j] == 0)
            result->Y[j] = 0;
        result->Y[j] += y;
        w[j] += weight;
    };
    for (int i = 0; i < N(); ++i) {
        // h is the point's position in node units, and each point splits between the nodes on
        // either side by linear weights. X=0.8 on the example grid gives h=1.6, so node 1 gets
        // 0.4*Y with weight 0.4 and node 2 gets 0.6*Y with weight 0.6.
        const double h = (X[i] - start) / step;
        // A point without a place on the grid (NaN X) contributes nothing.
        if (!std::isfinite(h))
            continue;
        // The 1e-10 nudge makes an h a hair below a whole number, such as 2.9999999999, count as
        // that node; f is then near 0 and the next node gets no share.
        const double whole = std::trunc(h + 1e-10);
        const long long j = (long long)whole;
        const double f = (h + 1e-10 - whole) - 1e-10;
        contribute(j, (1 - f) * Y[i], 1 - f);
        if (f > 1e-10)
            contribute(j + 1, f * Y[i], f);
    }
    // Dividing by the summed weights leaves each reached node with the weighted mean of the Y
    // values near it.
    for (int j = 0; j < n; ++j)
        if (w[j] != 0)
            result->Y[j] /= w[j];

    // Nodes that no point reached, lying between two that were reached, are filled by
    // straight-line interpolation. Unreached nodes before the first or after the last reached one
    // stay NaN and become 0 below.
    int previous = -1;
    for (int j = 0; j < n; ++j) {
        if (w[j] == 0)
            continue;
        if (previous >= 0 && j - previous > 1) {
            const double y0 = result->Y[previous], y1 = result->Y[j];
            for (int g = previous + 1; g < j; ++g)
                result->Y[g] = y0 + (y1 - y0) * (g - previous) / (j - previous);
        }
        previous = j;
    }
    for (double& y : result->Y)
        if (std::isnan(y))
            y = 0;
    return result;
}

// Replaces only X and Y with createEquidistant's grid and keeps every other field. It returns
// false and changes nothing when no grid can be made; createEquidistant's ERangeError passes
// through.
bool TWave::makeEquidistant(double someX, double step) {
    auto result = createEquidistant(someX, step);
    if (!result)
        return false;
    X = std::move(result->X);
    Y = std::move(result->Y);
    return true;
}

// Builds a kernel of 2n+1 values centred on index n, one slot per average X spacing on each side.
// With at most one point the kernel is all zeros; a width of 0 gives a single 1 at the centre,
// which leaves Y unchanged under convolveWithWave.
void TWave::computeArrayForConvolution(std::vector<double>& Ydata, double gaussWidth) const {
    const int n = N();
    Ydata.assign(std::size_t(2 * n + 1), 0.0);
    if (n <= 1)
        return;
    if (gaussWidth == 0) {
        Ydata[n] = 1;
        return;
    }
    const double dx = std::fabs(X[0] - X[n - 1]) / (n - 1);
    // With 4 ln 2 in the exponent, the value falls to half its peak at r=1/2, that is gaussWidth/2
    // from the centre, so gaussWidth is the full width at half maximum.
    const double c = 4 * std::log(2.0);
    for (int i = 0; i <= n; ++i) {
        const double r = i * dx / gaussWidth;
        const double v = std::exp(-c * r * r) / gaussWidth;
        Ydata[n + i] = v;
        Ydata[n - i] = v;
    }
    // Normalising to a sum of 1 cancels the 1/gaussWidth factor and turns the kernel into a
    // weighted average.
    double sum = 0;
    for (double v : Ydata)
        sum += v;
    for (double& v : Ydata)
        v /= sum;
}

void TWave::convolveWithGauss2(double gaussWidth) {
    std::vector<double> kernel;
    computeArrayForConvolution(kernel, gaussWidth);
    convolveWithWave(kernel);
}

// Each output point is the kernel-weighted mean of all input points. The kernel's middle index,
// half, matches j == i, and offsets past either end of the kernel take its end value. A kernel
// from computeArrayForConvolution has 2n+1 values, so its index j+n-i stays within 1..2n-1 and is
// never clamped.
void TWave::convolveWithWave(const std::vector<double>& kernel) {
    const int n = N();
    if (n <= 1 || kernel.empty())
        return;
    const long long K = (long long)kernel.size() - 1;
    const long long half = K / 2;
    std::vector<double> out(std::size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double sum = 0, weight = 0;
        for (int j = 0; j < n; ++j) {
            const long long c = std::clamp<long long>(j + half - i, 0, K);
            sum += kernel[std::size_t(c)] * Y[j];
            weight += kernel[std::size_t(c)];
        }
        out[i] = sum / weight;
    }
    // Y is replaced only after every output point is computed, because each one reads the original
    // Y.
    Y.swap(out);
}

// --- normalisation -----------------------------------------------------------------------------------

void TWave::Normalize(int how, double& a, double& b) {
    // Bit 256 of how asks only for the coefficients, and the other bits pick the mode; any mode
    // outside 0..6, including one with other high bits set, gives a=1.
    const bool computeOnly = (how & 256) != 0;
    const int mode = how & ~256;
    // On entry a and b carry the mode's parameters: an X range in mode 2, an X in mode 3 and a
    // half width in mode 5. On exit they are the scale a and offset b of the map y -> b + a*y,
    // with b left at 0 except in mode 6.
    const double inA = a, inB = b;
    const int n = N();
    b = 0;
    // A zero divisor falls back rather than dividing: mode 2 falls back to the x1..x2 integral,
    // mode 1 to the whole integral, and that one to 1.
    auto inverseOr = [](double divisor, double fallback) { return divisor != 0 ? 1 / divisor : fallback; };
    auto byWholeIntegral = [&] { return inverseOr(integrate(0), 1); };
    auto byRange = [&] {
        const double s = integrateRange(x1, x2);
        return s != 0 ? 1 / s : byWholeIntegral();
    };
    switch (mode) {
    case 0:
        a = byWholeIntegral();
        break;
    case 1:
        a = byRange();
        break;
    case 2: {
        const double s = integrateRange(inA, inB);
        a = s != 0 ? 1 / s : byRange();
        break;
    }
    case 3:
        // Mode 3 scales the interpolated value at X=a to 1.
        a = inverseOr(interpolateByX(inA), 1);
        break;
    case 4:
        a = n > 0 ? inverseOr(maxOf(Y), 1) : 1;
        break;
    case 5: {
        if (n == 0) {
            a = 1;
            break;
        }
        // Mode 5 divides by the mean over w points on each side of the highest point, clipped to
        // the wave: a=2.5 gives w=2, so a peak at index 10 averages points 8..12.
        const int c = maxYindex();
        // The half width in points; a NaN or huge request covers the whole wave.
        double wd = std::floor(std::fabs(inA) + 0.000001);
        if (std::isnan(wd) || wd > n)
            wd = n;
        const int w = int(wd);
        const int from = std::max(0, c - w), to = std::min(n - 1, c + w);
        const double mean = meanOf(Y, std::size_t(from), std::size_t(to - from + 1));
        a = mean != 0 ? 1 / mean : inverseOr(maxOf(Y), 1);
        break;
    }
    // Mode 6 maps the lowest Y to 0 and the highest to 1: Y running from 2 to 6 gives a=0.25 and
    // b=-0.5. A flat or empty wave keeps a=1 and b=0.
    case 6: {
        const double r = n > 0 ? maxOf(Y) - minOf(Y) : 0;
        if (r > 0) {
            a = 1 / r;
            b = -minOf(Y) / r;
        } else {
            a = 1;
        }
        break;
    }
    default:
        a = 1;
        break;
    }
    if (computeOnly)
        return;
    // The stored area goes through the same map as the points.
    for (double& y : Y)
        y = b + a * y;
    area = b + a * area;
}

// Divides Y and area by average() and returns that mean. An empty wave returns 0; a zero mean
// leaves the wave unchanged and returns 0.
double TWave::NormalizeToArea() {
    if (N() == 0)
        return 0;
    const double mean = average();
    if (mean != 0) {
        for (double& y : Y)
            y /= mean;
        area /= mean;
    }
    return mean;
}

// --- mesh current in the note ------------------------------------------------------------------------

namespace {

// The length of the number at the front of `text`: sign, digits, decimal point, exponent.
std::size_t numberLength(std::string_view text) {
    // Each part is optional: "-.5" gives 3, a lone sign gives 1, and text that does not start like
    // a number gives 0.
    std::size_t i = 0;
    auto digits = [&] {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits();
    }
    // An exponent counts only when digits follow it; otherwise i goes back to the 'e', so "1.5e+x"
    // gives 3.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t save = i++;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t before = i;
        digits();
        if (i == before)
            i = save;
    }
    return i;
}

} // namespace

// Reads the number after the first "mc=", or after "mesh=" when the note has no "mc=". A note with
// neither key, or with no readable number after it, gives 1. Example: "mc=2.5e-3, gain=4" gives
// 0.0025.
double TWave::getMesh() const {
    std::size_t pos = note.find("mc=");
    std::size_t skip = 3;
    if (pos == std::string::npos) {
        pos = note.find("mesh=");
        skip = 5;
    }
    if (pos == std::string::npos)
        return 1;
    const std::string_view rest = std::string_view(note).substr(pos + skip);
    double value;
    if (!tryParseDouble(rest.substr(0, numberLength(rest)), value))
        return 1;
    return value;
}

// Writes only the "mc=" key. Without one, "mc=" and the value are appended after ", " (no comma on
// an empty note), and getMesh then reads it ahead of any "mesh=". With one, only the number text
// after the first "mc=" is replaced, and the rest of the note stays.
void TWave::setMesh(double value) {
    const std::size_t pos = note.find("mc=");
    if (pos == std::string::npos) {
        if (!note.empty())
            note += ", ";
        note += "mc=" + formatGeneral(value);
        return;
    }
    const std::size_t start = pos + 3;
    const std::size_t length = numberLength(std::string_view(note).substr(start));
    note.replace(start, length, formatGeneral(value));
}

} // namespace ordexa
