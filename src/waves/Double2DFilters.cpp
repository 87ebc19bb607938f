/*
 * Computes both local filters in one walk. For each point with a value, a Window collects the
 * neighbours inside the half-widths and turns them into a weighted mean or a relative rank.
 * filter2D normalises the widths and picks one of two walks. The Cartesian walk scans a box of
 * grid steps. The polar walk sorts the plane positions once and scans a run of that order.
 * Progress is asked before each column and once at the end.
 */
#include "waves/Double2DFilters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace ordexa::filters2d {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegToRad = 3.14159265358979323846 / 180;

// Accumulates the window of one centre point, for either filter.
class Window {
public:
    Window(Filter which, double centre, int how) : which_(which), centre_(centre), how_(how) {}

    void add(double value, double r) {
        const double w = windowWeight(r, how_);
        if (which_ == Filter::Smooth) {
            sum_ += w * value;
            weights_ += w;
        } else {
            // The centre itself gives d = 0, so lo_ ≤ 0 ≤ hi_ once it has been added.
            const double d = (value - centre_) * w;
            lo_ = std::min(lo_, d);
            hi_ = std::max(hi_, d);
        }
    }

    double result() const {
        if (which_ == Filter::Smooth)
            return weights_ == 0 ? kNaN : sum_ / weights_;
        // The centre's relative position within its weighted neighbourhood.
        return hi_ <= lo_ ? 0.5 : -lo_ / (hi_ - lo_);
    }

private:
    Filter which_;
    double centre_;
    int how_;
    double sum_ = 0;
    double weights_ = 0;
    double lo_ = std::numeric_limits<double>::infinity();
    double hi_ = -std::numeric_limits<double>::infinity();
};

// One axis offset divided by the half-width; a zero width admits only offset 0, which counts as 0.
double normalised(double delta, double halfWidth) {
    return halfWidth > 0 ? delta / halfWidth : 0;
}

// How many grid steps the half-width spans (all of the axis for a zero step).
int stepsWithin(double halfWidth, double step, int length) {
    if (step == 0)
        return length;
    // The 1e-9 keeps an exact multiple whole: 0.3 / 0.1 is 2.9999999999999996 in doubles and still
    // gives 3 steps.
    const double steps = std::floor(halfWidth / std::fabs(step) + 1e-9);
    // Clamping to the length keeps the conversion to int in range for huge widths.
    return steps >= length ? length : static_cast<int>(steps);
}

bool report(ProgressFn progress, void* context, double percent) {
    return progress && progress(context, percent);
}

bool filterCartesian(Filter which, const GridView& g, double xWid, double yWid, int how, double* out,
                     ProgressFn progress, void* context) {
    // The window is a box of ±kx, ±ky grid steps, clipped at the edges. Points of the box beyond
    // the ellipse get r > 1, which gives weight 0 for how 1 to 3 and weight 1 for any other how.
    const int kx = stepsWithin(xWid, g.xStep, g.xLen);
    const int ky = stepsWithin(yWid, g.yStep, g.yLen);
    for (int x = 0; x < g.xLen; ++x) {
        if (report(progress, context, 100.0 * x / g.xLen))
            return false;
        const int x0 = std::max(0, x - kx), x1 = std::min(g.xLen - 1, x + kx);
        for (int y = 0; y < g.yLen; ++y) {
            // x runs outermost so progress can be reported per column, while out is written at x +
            // y·xLen.
            const std::size_t at = std::size_t(x) + std::size_t(y) * std::size_t(g.xLen);
            const double centre = g.data[at];
            if (std::isnan(centre)) {
                out[at] = kNaN;
                continue;
            }
            Window window(which, centre, how);
            const int y0 = std::max(0, y - ky), y1 = std::min(g.yLen - 1, y + ky);
            for (int yy = y0; yy <= y1; ++yy) {
                // Offsets are in axis units divided by the half-width, so the window's edge lies
                // at r = 1 along each axis.
                const double uy = normalised((yy - y) * g.yStep, yWid);
                const double* row = g.data + std::size_t(yy) * std::size_t(g.xLen);
                for (int xx = x0; xx <= x1; ++xx) {
                    const double v = row[xx];
                    if (!std::isnan(v))
                        window.add(v, std::hypot(uy, normalised((xx - x) * g.xStep, xWid)));
                }
            }
            out[at] = window.result();
        }
    }
    return true;
}

// In the polar plane the neighbours of a point are no longer neighbours in the grid: the points
// with a value are sorted by their plane x, and each window is a run of that order.
bool filterPolar(Filter which, const GridView& g, double xWid, double yWid, int how, double* out,
                 ProgressFn progress, void* context) {
    struct PlanePoint {
        double px, py, value;
    };
    const std::size_t n = std::size_t(g.xLen) * std::size_t(g.yLen);
    std::vector<PlanePoint> plane(n);
    std::vector<std::size_t> order;
    order.reserve(n);
    for (int y = 0; y < g.yLen; ++y)
        for (int x = 0; x < g.xLen; ++x) {
            const std::size_t at = std::size_t(x) + std::size_t(y) * std::size_t(g.xLen);
            const double angle = (g.xStart + x * g.xStep) * kDegToRad;
            const double radius = g.yStart + y * g.yStep;
            plane[at] = {radius * std::cos(angle), radius * std::sin(angle), g.data[at]};
            // Points without a value still get a plane position but stay out of `order`, so they
            // never enter a window.
            if (!std::isnan(g.data[at]))
                order.push_back(at);
        }
    // A stable sort keeps grid order among equal px, so ties are visited in a fixed order whatever
    // the sort's implementation.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return plane[a].px < plane[b].px; });

    for (int x = 0; x < g.xLen; ++x) {
        if (report(progress, context, 100.0 * x / g.xLen))
            return false;
        for (int y = 0; y < g.yLen; ++y) {
            const std::size_t at = std::size_t(x) + std::size_t(y) * std::size_t(g.xLen);
            const PlanePoint& c = plane[at];
            if (std::isnan(c.value)) {
                out[at] = kNaN;
                continue;
            }
            Window window(which, c.value, how);
            // Starts at the first point with px ≥ centre px − xWid. The loop stops past centre px
            // + xWid, and the |dy| test trims the run to the plane rectangle.
            auto it = std::lower_bound(order.begin(), order.end(), c.px - xWid,
                                       [&](std::size_t i, double px) { return plane[i].px < px; });
            for (; it != order.end() && plane[*it].px <= c.px + xWid; ++it) {
                const PlanePoint& p = plane[*it];
                const double dy = p.py - c.py;
                if (std::fabs(dy) <= yWid)
                    window.add(p.value, std::hypot(normalised(dy, yWid), normalised(p.px - c.px, xWid)));
            }
            out[at] = window.result();
        }
    }
    return true;
}

} // namespace

double windowWeight(double r, int how) {
    // For r = 0.36: how 1 gives 0.64, how 2 gives 0.4096, how 3 gives 0.8.
    const double t = 1 - r;
    switch (how) {
    case 1:
        return t < 0 ? 0 : t;
    case 2:
        return t < 0 ? 0 : t * t;
    case 3:
        return t < 0 ? 0 : std::sqrt(t);
    default:
        return 1;
    }
}

bool filter2D(Filter which, const GridView& grid, double xWid, double yWid, bool polar, int how, double* out,
              ProgressFn progress, void* context) {
    // An empty grid still gets the closing progress call, and its answer decides the result.
    if (grid.xLen <= 0 || grid.yLen <= 0)
        return !report(progress, context, 0);
    // A width that is not a number admits no neighbour, like a zero width.
    xWid = std::isnan(xWid) ? 0 : std::fabs(xWid);
    yWid = std::isnan(yWid) ? 0 : std::fabs(yWid);
    const bool done = polar ? filterPolar(which, grid, xWid, yWid, how, out, progress, context)
                            : filterCartesian(which, grid, xWid, yWid, how, out, progress, context);
    if (!done)
        return false;
    // The closing call can still stop the filter: a true answer there returns false even though
    // out is complete.
    return !report(progress, context, 0);
}

} // namespace ordexa::filters2d
