/*
 * Base behaviour shared by every curve shape: the coefficient arrays with their per-index
 * accessors, default no-op or false answers for the optional virtual hooks, and numeric helpers
 * built only on getY. Shapes supply getY and getYbyIndex, and getValueAndDerivatives and the two
 * add-values loops route through these and getDerivatives. The secant search findXofY serves
 * findFWHM, while getWave and fillWave sample getY onto a TWave.
 */
#include "fitting/Curve.h"
#include "support/TextUtils.h"

#include "waves/Wave.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <cmath>
#include <limits>

namespace ordexa {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

TCurve::TCurve(std::string curveName, const std::vector<std::string>& names, int count)
    : name(std::move(curveName)), coefCount(count < 0 ? 0 : count) {
    const auto n = std::size_t(coefCount);
    coefs.assign(n, 0.0);
    coefFix.assign(n, false);
    coefMin.assign(n, -inf);
    coefMax.assign(n, inf);
    coefNames.resize(n);
    for (std::size_t j = 0; j < n; ++j)
        coefNames[j] = j < names.size() ? names[j] : std::string(1, char(65 + j));
}

TCurve::~TCurve() = default;

double* TCurve::getCoef(int index) {
    return index >= 0 && index < coefCount ? &coefs[std::size_t(index)] : nullptr;
}

const std::string* TCurve::getCoefName(int index) {
    if (index < 0 || index >= coefCount || coefNames[std::size_t(index)].empty())
        return nullptr;
    return &coefNames[std::size_t(index)];
}

int TCurve::getCoefIndex(std::string_view coefName) {
    for (int j = 0; j < coefCount; ++j)
        if (sameTextAscii(coefNames[std::size_t(j)], coefName))
            return j;
    return -1;
}

bool* TCurve::getCoefFix(int index) {
    return index >= 0 && index < coefCount ? &coefFix[std::size_t(index)] : nullptr;
}

double* TCurve::getCoefMin(int index) {
    return index >= 0 && index < coefCount ? &coefMin[std::size_t(index)] : nullptr;
}

double* TCurve::getCoefMax(int index) {
    return index >= 0 && index < coefCount ? &coefMax[std::size_t(index)] : nullptr;
}

void TCurve::update(const TWave*, int) {}

bool TCurve::getDerivatives(double, int, double*) {
    return false;
}

bool TCurve::getValueAndDerivatives(double x, int index, double* dyda, double& value) {
    if (!getDerivatives(x, index, dyda))
        return false;
    // The value is fetched only after the derivatives succeeded, so a false return leaves `value`
    // untouched; an index of 0 or more selects the by-index evaluation.
    value = index >= 0 ? getYbyIndex(index) : getY(x);
    return true;
}

void TCurve::addValues(const double* X, int n, bool byIndex, double* sum) {
    for (int i = 0; i < n; ++i)
        sum[i] += byIndex ? getYbyIndex(i) : getY(X[i]);
}

bool TCurve::addValuesAndDerivatives(const double* X, int n, bool byIndex, double* sum, double* dyda,
                                     long stride) {
    for (int i = 0; i < n; ++i) {
        double value = 0;
        // Point i writes its derivatives from dyda + i * stride; the first failing point returns
        // false, and sums already added for earlier points stay added.
        if (!getValueAndDerivatives(X[i], byIndex ? i : -1, dyda + i * stride, value))
            return false;
        sum[i] += value;
    }
    return true;
}

long TCurve::evaluationFailures() const {
    return 0;
}

void TCurve::initialGuess(const TWave*, std::vector<double>&) {}

void TCurve::manualDraw(std::span<const double>) {}

bool TCurve::isBck() const {
    return false;
}

bool TCurve::isPrm() const {
    return false;
}

void TCurve::setCoef(int index, double value, double lower, double upper) {
    // No range check: callers must pass an index in 0..coefCount-1.
    const auto j = std::size_t(index);
    coefs[j] = value;
    coefMin[j] = lower;
    coefMax[j] = upper;
}

void TCurve::loadConstrains(std::span<const double> lower, std::span<const double> upper) {
    for (std::size_t j = 0; j < std::size_t(coefCount); ++j) {
        coefMin[j] = j < lower.size() ? lower[j] : -inf;
        coefMax[j] = j < upper.size() ? upper[j] : inf;
    }
}

double TCurve::findXofY(double x0, double xguess, double yf) {
    double y0 = getY(x0);
    // The tolerance is a thousandth of the starting miss; a miss of 0 means x0 already gives yf.
    const double tol = std::fabs(y0 - yf) / 1000;
    if (tol == 0)
        return x0;
    double y1 = getY(xguess);
    double xa = x0, xb = xguess;
    for (int iteration = 0; iteration <= 1000; ++iteration) {
        if (y1 != y0)
            xa = xa + (xb - xa) * (yf - y0) / (y1 - y0);
        const double y2 = getY(xa);
        if (std::fabs(y2 - yf) < tol)
            return xa;
        y0 = y1;
        y1 = y2;
        // The new point goes to xb with its value in y1 and the older one to xa with y0, so each
        // step uses the two latest estimates.
        std::swap(xa, xb);
    }
    // After the swap the point computed last is xb.
    return xb;
}

double TCurve::findFWHM(double pos, double fwhmGuess) {
    // Searches half a guessed width to each side for half the value at pos; the distance between
    // the two crossings is the width.
    const double yf = getY(pos) / 2;
    return std::fabs(findXofY(pos, pos + fwhmGuess / 2, yf) - findXofY(pos, pos - fwhmGuess / 2, yf));
}

std::unique_ptr<TWave> TCurve::getWave(double x1, double x2, double step) {
    if (step == 0)
        return nullptr;
    // Example: x1 = 0, x2 = 1, step = 0.25 gives 4 steps and so 5 points at 0, 0.25, 0.5, 0.75 and
    // 1.
    const double steps = roundHalfEven((x2 - x1) / step);
    // A range that runs against the step (or is not a number) has no point to sample.
    if (!(steps >= 0))
        return std::make_unique<TWave>();
    if (steps >= double(TWave::maxPointsWithoutData))
        throw ERangeError("Too many points for a curve wave: " + formatGeneral(steps + 1));
    const int n = int(steps);
    auto wave = std::make_unique<TWave>(n + 1);
    for (int i = 0; i <= n; ++i) {
        wave->X[std::size_t(i)] = x1 + i * step;
        wave->Y[std::size_t(i)] = getY(wave->X[std::size_t(i)]);
    }
    return wave;
}

void TCurve::fillWave(TWave& wave) {
    for (std::size_t i = 0; i < wave.X.size(); ++i)
        wave.Y[i] = getY(wave.X[i]);
}

void TCurve::fix(int what, bool how) {
    for (int j = 0; j < coefCount; ++j) {
        const std::string& n = coefNames[std::size_t(j)];
        const bool hasPos = n.find("pos") != std::string::npos;
        const bool hasAmp = n.find("amp") != std::string::npos;
        const bool hasWid = n.find("wid") != std::string::npos;
        // Names are matched by case-sensitive substring search: what = 3 fixes every name
        // containing pos or amp, and a name such as ampwid is selected by bit 2 as well as by bit
        // 4.
        const bool selected = ((what & 1) && hasPos) || ((what & 2) && hasAmp) || ((what & 4) && hasWid) ||
                              ((what & 8) && !hasPos && !hasAmp && !hasWid);
        if (selected)
            coefFix[std::size_t(j)] = how;
    }
}

} // namespace ordexa
