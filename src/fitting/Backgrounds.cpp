#include "fitting/Backgrounds.h"

#include "waves/Wave.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ordexa::background {

namespace {

void subtractMinimum(std::vector<double>& Y) {
    if (Y.empty())
        return;
    const double m = *std::min_element(Y.begin(), Y.end());
    for (double& y : Y)
        y -= m;
}

} // namespace

double buildShirley(const TWave& data, bool bindingVariant, TWave& out) {
    std::unique_ptr<TWave> bck;
    data.ShirleyBackground(bck, bindingVariant);
    out = std::move(*bck);
    const double offset = std::min(out.Y.front(), out.Y.back());
    for (double& y : out.Y)
        y -= offset;
    return offset;
}

void buildIntegral(const TWave& data, TAxis axis, TWave& out) {
    const int n = data.N();
    if (n < 2)
        return;
    out = data;
    const bool toEnd = (data.X[0] < data.X[std::size_t(n - 1)]) != (axis == axisBind);
    // The integral over the single end point is 0 (zero = true): that point has no extent, and
    // taking its Y instead would put a spike of the height of the data at the background's end.
    for (int i = 0; i < n; ++i)
        out.Y[std::size_t(i)] =
            toEnd ? data.integrateRangeByIndex(i, n - 1, true) : data.integrateRangeByIndex(0, i, true);
    subtractMinimum(out.Y);
}

void buildRangedShirley(const TWave& data, double left, double right, TAxis axis, TWave& out) {
    const std::unique_ptr<TWave> part = data.getRangeWave(left, right);
    std::unique_ptr<TWave> bck;
    part->ShirleyBackground(bck, axis == axisBind);
    out = data;
    const double mid = (left + right) / 2;
    const double first = bck->Y.front(), last = bck->Y.back();
    for (std::size_t i = 0; i < out.X.size(); ++i) {
        const double x = out.X[i];
        if (left <= x && x <= right)
            out.Y[i] = bck->interpolateByX(x);
        else
            out.Y[i] = x < mid ? first : last;
    }
    subtractMinimum(out.Y);
}

double fermiEdge(double x, double pos, double wid, int sigma) {
    if (wid == 0) {
        // The limit of the edge for a vanishing width: a step (u = 0 would make it 0.5 everywhere).
        const double side = (x - pos) * sigma;
        if (side > 0)
            return 0;
        if (side < 0)
            return 1;
        return side == 0 ? 0.5 : side; // NaN stays NaN
    }
    const double u = (x - pos) / (0.25 * wid * sigma);
    if (u > 100)
        return 0;
    return 1 / (std::exp(u) + 1);
}

} // namespace ordexa::background
