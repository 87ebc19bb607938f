/*
 * Implements a curve whose kind is chosen at run time by the integer typ: backgrounds (linear,
 * Shirley variants, Fermi edge, integral, ranged, Tougaard, and an active Shirley fed from the
 * peaks) and peaks (Voigt, Doniach-Sunjic, convolved and doublet forms). kindOf maps typ and axis
 * to a name and a coefficient table, which both the constructor and buildCoefficients read. For
 * kinds that read the cached wave, update with an X source has to run before values mean anything.
 * It fills wave, and ds, gauss, taps_, tougaard_ or grid_ where the kind uses them; getY and
 * getYbyIndex then interpolate or index that cache. getPrm and findMax derive area, FWHM and apex
 * from the coefs and the cache, and manualDraw seeds coefs from a mouse drag.
 */
#include "fitting/CurveVar.h"

#include "fitting/Backgrounds.h"
#include "fitting/CurveShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace ordexa {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// C and D of the Tougaard cross-sections stay above these (eV^2): K then stays finite at every energy
// loss, also where two points share one energy (T = 0) or, for the three-parameter form, T^2 = C.
constexpr double kTougaardLowest = 1e-3;

// One row of a kind's table: the start value, the bounds passed to setCoef, and whether the
// coefficient starts fixed.
struct Coef {
    const char* name;
    double value;
    double lower;
    double upper;
    bool fixed;
};

struct Kind {
    std::string name;
    std::vector<Coef> coefs;
};

// The table is built anew on each call; axis-dependent kinds append the axis suffix to their name.
Kind kindOf(int typ, TAxis axis) {
    using namespace curvekind;
    const std::string sfx(axisSuffix(axis));
    // Shared rows: a free position starting at 0 and a non-negative height starting at 1.
    const Coef pos{"pos", 0, -inf, inf, false};
    const Coef amp{"amp", 1, 0, inf, false};
    switch (typ) {
    case prm:
        return {"PRM", {{"prm", 0, -inf, inf, false}}};
    case linear:
        return {"Linear_B", {{"ofsL", 0, -inf, inf, false}, {"ofsR", 0, -inf, inf, false}}};
    case shirleyB:
    case shirleyK:
        return {typ == shirleyB ? "Shirley_B" : "Shirley_K", {{"ofs", 0, -inf, inf, false}, amp}};
    case fermiEdgeB:
    case fermiEdgeK:
        return {typ == fermiEdgeB ? "FermiEdge_B" : "FermiEdge_K",
                {pos, {"wid", 0.2, 0, inf, false}, {"ofs", 0, -inf, inf, false}}};
    case compBck:
        return {
            "CompBck",
            {{"ofs", 0, -inf, inf, false}, {"ramp", 0, -inf, inf, false}, {"intconst", 0, 0, inf, false}}};
    case rangedShirley:
        return {"RangedShirley" + sfx,
                {{"ofs", 0, -inf, inf, false},
                 {"amp", 1, 0, inf, true},
                 {"left", 0, -inf, inf, false},
                 {"right", 0, -inf, inf, false}}};
    case rangedLinear:
        // Every coefficient of the ranged line starts fixed.
        return {"RangedLinear" + sfx,
                {{"ofsL", 0, -inf, inf, true},
                 {"ofsR", 0, -inf, inf, true},
                 {"posL", 0, -inf, inf, true},
                 {"posR", 0, -inf, inf, true}}};
    case voigt:
        return {"Voigt", {pos, amp, {"lwid", 0.1, 0, inf, false}, {"gwid", 0.1, 0.001, inf, false}}};
    case doniachSunjic:
        // The asymmetry asm is kept within 0..0.3.
        return {"D-S" + sfx, {pos, amp, {"wid", 0.1, 0.001, inf, false}, {"asm", 0, 0, 0.3, false}}};
    case doniachSunjicGauss:
        return {"D-S°G" + sfx,
                {pos,
                 amp,
                 {"lwid", 0.1, 0.001, inf, false},
                 {"lasm", 0, 0, 0.3, false},
                 {"gwid", 0.1, 0, inf, false}}};
    case lorentzGauss:
        return {"L°G", {pos, amp, {"lwid", 0.1, 0.001, inf, false}, {"gwid", 0.1, 0, inf, false}}};
    case doubletGL:
        return {"2xG*L",
                {pos,
                 amp,
                 {"wid", 0.1, 0.001, inf, false},
                 {"shape", 0.5, 0, 1, false},
                 {"split", 1, -inf, inf, false},
                 {"ratio", 2, 1, 3, false}}};
    case doubletLG:
        return {"2xL°G",
                {pos,
                 amp,
                 {"lwid", 0.1, 0.001, inf, false},
                 {"gwid", 0.1, 0, inf, false},
                 {"split", 1, -inf, inf, false},
                 {"ratio", 0.5, 1, 3, false}}};
    case doubletVoigt:
        return {"2xVoigt",
                {pos,
                 amp,
                 {"lwid", 0.1, 0, inf, false},
                 {"gwid", 0.1, 0.001, inf, false},
                 {"split", 1, -inf, inf, false},
                 {"ratio", 0.5, 1, 3, false}}};
    case doubletDSG:
        return {"2xD-S°G" + sfx,
                {pos,
                 amp,
                 {"lwid", 0.1, 0.001, inf, false},
                 {"lasm", 0, 0, 0.3, false},
                 {"gwid", 0.1, 0, inf, false},
                 {"split", 0, -inf, inf, false},
                 {"ratio", 0, 1, 3, false}}};
    case tougaard:
        // The universal cross-section: B = 2866 eV^2 and C = 1643 eV^2 describe most metals and their
        // oxides; C stays fixed unless the user frees it.
        return {"Tougaard", {{"B", 2866, 0, inf, false}, {"C", 1643, kTougaardLowest, inf, true}}};
    case tougaard3:
        // C and D of the class of polymers; B starts where the loss summed over all T equals the
        // two-parameter default's (B / 2C = 0.872).
        return {"Tougaard3",
                {{"B", 345, 0, inf, false},
                 {"C", 551, kTougaardLowest, inf, true},
                 {"D", 436, kTougaardLowest, inf, true}}};
    case shirleyActive:
        return {"ShirleyActive", {{"ofs", 0, -inf, inf, false}, amp}};
    default:
        // Codes 8-12 (and any other) name no kind: no coefficients, 0 everywhere.
        return {"", {}};
    }
}

std::vector<std::string> namesOf(const Kind& kind) {
    std::vector<std::string> names;
    for (const Coef& c : kind.coefs)
        names.emplace_back(c.name);
    return names;
}

} // namespace

// kindOf runs three times because the base constructor needs the name, names and count before
// members exist; all three calls see the same typ and axis, so they agree.
TCurveVar::TCurveVar(int aTyp, TAxis aAxis)
    : TCurve(kindOf(aTyp, aAxis).name, namesOf(kindOf(aTyp, aAxis)), int(kindOf(aTyp, aAxis).coefs.size())),
      typ(aTyp), axis(aAxis) {
    // Values, bounds and fixed flags are applied once the base is built.
    buildCoefficients();
}

void TCurveVar::buildCoefficients() {
    const Kind kind = kindOf(typ, axis);
    for (std::size_t j = 0; j < kind.coefs.size(); ++j) {
        setCoef(int(j), kind.coefs[j].value, kind.coefs[j].lower, kind.coefs[j].upper);
        // Also clears the flag for rows marked not fixed.
        coefFix[j] = kind.coefs[j].fixed;
    }
}

bool TCurveVar::isBck() const {
    // Codes 0 to 9 count as background whatever their kind, as do the loss backgrounds.
    return (typ >= 0 && typ <= 9) || isLossBackground();
}

bool TCurveVar::isLossBackground() const {
    using namespace curvekind;
    return typ == tougaard || typ == tougaard3 || typ == shirleyActive;
}

const TWave& TCurveVar::tougaardValues() {
    // The three-parameter form passes D as the second argument; the two-parameter form passes 0.
    return tougaard_.values(coefs[1], typ == curvekind::tougaard3 ? coefs[2] : 0);
}

void TCurveVar::integratePeaks(const std::vector<double>& peaks) {
    // Does nothing unless this is the active Shirley and the peak sum and the grid both match the
    // cached wave in size; on a mismatch the previous wave is kept.
    if (typ != curvekind::shirleyActive || peaks.size() != wave.Y.size() || grid_.size() != wave.N())
        return;
    // The running integral of the peak sum becomes wave.Y, which getY scales by amp and shifts by
    // ofs.
    grid_.runningIntegral(peaks.data(), 1, wave.Y.data(), 1);
}

bool TCurveVar::isPrm() const {
    return typ == curvekind::prm;
}

bool TCurveVar::isConvolved() const {
    using namespace curvekind;
    return typ == doniachSunjicGauss || typ == lorentzGauss || typ == doubletLG || typ == doubletDSG;
}

// --- values ------------------------------------------------------------------------------------------

double TCurveVar::doubletVoigtValue(double x) {
    const double pos = coefs[0], amp = coefs[1], lwid = coefs[2], gwid = coefs[3];
    const double split = coefs[4], ratio = coefs[5];
    // A ratio of 0 would divide by zero, so the second component then gets the full height.
    const double amp2 = ratio != 0 ? amp / ratio : amp;
    return lineshape::voigt(x - pos, amp, lwid, gwid) +
           lineshape::voigt(x - (pos + doubletSign(axis) * split), amp2, lwid, gwid);
}

double TCurveVar::doubletGLValue(double x) {
    const double pos = coefs[0], amp = coefs[1], wid = coefs[2], m = coefs[3];
    const double split = coefs[4], ratio = coefs[5];
    if (wid == 0)
        return 0;
    const double d = x - pos;
    const double q1 = 2 * d / wid;
    const double q2 = 2 * (d - doubletSign(axis) * split) / wid;
    const double t1 = q1 * q1;
    const double t2 = q2 * q2;
    // At x = pos, t1 = 0 and the first term is amp; the second is divided by ratio, e.g. ratio 2
    // gives half height.
    return amp * (shape::glProduct(t1, m) + shape::glProduct(t2, m) / ratio);
}

double TCurveVar::getY(double x) {
    using namespace curvekind;
    switch (typ) {
    case linear: {
        const double ofsL = coefs[0], ofsR = coefs[1];
        if (wave.X.empty())
            return ofsL;
        const double X0 = wave.X.front(), Xn = wave.X.back();
        // Data of a single X have no slope to spread over; the left offset holds.
        if (Xn == X0)
            return ofsL;
        // Interpolates from ofsL at the first X to ofsR at the last, e.g. X from 0 to 10 with ofsL
        // 1 and ofsR 3 gives 2 at x = 5.
        return ofsL + (x - X0) / (Xn - X0) * (ofsR - ofsL);
    }
    case shirleyB:
    case shirleyK:
    case rangedShirley:
        // The shape built by update is interpolated at x, scaled by amp and shifted by ofs.
        return coefs[1] * lineshape::interpolateFast(wave, order_, x) + coefs[0];
    case fermiEdgeB:
    case fermiEdgeK:
        // The last argument is -1 for fermiEdgeB and 1 for fermiEdgeK.
        return background::fermiEdge(x, coefs[0], coefs[1], typ == fermiEdgeB ? -1 : 1);
    case compBck: {
        const double X0 = wave.X.empty() ? 0 : wave.X.front();
        // intconst scales the integral, ramp adds a slope measured from the first X, and ofs adds
        // a constant.
        return coefs[2] * lineshape::interpolateFast(wave, order_, x) + (x - X0) * coefs[1] + coefs[0];
    }
    case rangedLinear: {
        const double ofsL = coefs[0], ofsR = coefs[1], posL = coefs[2], posR = coefs[3];
        // Outside [posL, posR], or when the range has zero width, the ranged line contributes 0.
        if (posL <= x && x <= posR && posR != posL)
            return ofsL + (x - posL) / (posR - posL) * (ofsR - ofsL);
        return 0;
    }
    case voigt:
        return lineshape::voigt(x - coefs[0], coefs[1], coefs[2], coefs[3]);
    case doniachSunjic: {
        // gamma is half of wid, with 0.001 used for a zero width; tailSign mirrors x - pos for the
        // axis.
        const double gamma = coefs[2] == 0 ? 0.001 : coefs[2] / 2;
        return lineshape::doniachSunjic((x - coefs[0]) * tailSign(axis), coefs[1], gamma, coefs[3]);
    }
    case doniachSunjicGauss:
    case lorentzGauss:
    case doubletLG:
    case doubletDSG:
        // Convolved kinds return the wave computed by update, interpolated at x; amp is already
        // inside it.
        return lineshape::interpolateFast(wave, order_, x);
    case doubletGL:
        return doubletGLValue(x);
    case doubletVoigt:
        return doubletVoigtValue(x);
    case tougaard:
    case tougaard3:
        // Returns 0 until update supplies points, then scales the Tougaard loss by B.
        return wave.N() == 0 ? 0 : coefs[0] * lineshape::interpolateFast(tougaardValues(), order_, x);
    case shirleyActive:
        // With no points the active Shirley is just ofs.
        return wave.N() == 0 ? coefs[0] : coefs[1] * lineshape::interpolateFast(wave, order_, x) + coefs[0];
    default:
        return 0;
    }
}

double TCurveVar::getYbyIndex(int index) {
    using namespace curvekind;
    // Any out-of-range index, including every index on an empty wave, gives 0.
    if (index < 0 || index >= wave.N())
        return 0;
    const auto i = std::size_t(index);
    switch (typ) {
    case linear:
    case fermiEdgeB:
    case fermiEdgeK:
    case compBck:
    case rangedLinear:
    case voigt:
    case doniachSunjic:
    case doubletGL:
    case doubletVoigt:
        // Closed-form kinds evaluate getY at the stored X.
        return getY(wave.X[i]);
    case shirleyB:
    case shirleyK:
    case rangedShirley:
    case shirleyActive:
        // Cached kinds read the point directly, with no interpolation.
        return coefs[1] * wave.Y[i] + coefs[0];
    case tougaard:
    case tougaard3:
        return coefs[0] * tougaardValues().Y[i];
    case doniachSunjicGauss:
    case lorentzGauss:
    case doubletLG:
    case doubletDSG:
        return wave.Y[i];
    default:
        return 0;
    }
}

// --- derived quantities ------------------------------------------------------------------------------

double TCurveVar::getPrm(int prm) {
    using namespace curvekind;
    // Only area and FWHM are derived; any other parameter code gives 0.
    if (prm != prmArea && prm != prmFwhm)
        return 0;
    const bool area = prm == prmArea;
    auto hyp = [](double a, double b) { return std::sqrt(a * a + b * b); };
    switch (typ) {
    case linear:
        if (!area || wave.X.empty())
            return 0;
        // Trapezoid under the line: mean offset times the X span, e.g. offsets 1 and 3 over X
        // 0..10 give 20.
        return (coefs[0] + coefs[1]) / 2 * (wave.X.back() - wave.X.front());
    case shirleyB:
    case shirleyK:
        return area ? wave.integrate(0) * coefs[1] : 0;
    case rangedShirley:
        // Only the part between left and right is integrated.
        return area ? wave.integrateRange(coefs[2], coefs[3]) * coefs[1] : 0;
    case shirleyActive:
        return area ? wave.integrate(0) * coefs[1] : 0;
    case tougaard:
    case tougaard3:
        return area ? tougaardValues().integrate(0) * coefs[0] : 0;
    case rangedLinear:
        return area ? std::fabs(coefs[3] - coefs[2]) * (coefs[0] + coefs[1]) / 2 : 0;
    case voigt:
        // Voigt's amp is taken as the area itself; the widths combine in quadrature for the FWHM.
        return area ? coefs[1] : findFWHM(coefs[0], hyp(coefs[2], coefs[3]));
    case doniachSunjic:
        // The asymmetric apex is found first with findMax, starting from pos.
        return area ? coefs[1] * coefs[2] * shape::lorentzAreaFactor : findFWHM(findMax(coefs[0]), coefs[2]);
    case doniachSunjicGauss:
        return area ? coefs[1] * coefs[2] * shape::lorentzAreaFactor
                    : findFWHM(findMax(coefs[0]), hyp(coefs[2], coefs[4]));
    case lorentzGauss:
        return area ? coefs[1] * coefs[2] * shape::lorentzAreaFactor
                    : findFWHM(coefs[0], hyp(coefs[2], coefs[3]));
    case doubletGL:
        // The second component counts at 1/ratio of the first, e.g. ratio 2 multiplies the single
        // area by 1.5.
        return area ? shape::glProductAreaFactor(coefs[3]) * (1 / coefs[5] + 1) * coefs[1] * coefs[2]
                    : findFWHM(coefs[0], coefs[2]);
    case doubletLG:
        return area ? coefs[1] * coefs[2] * shape::lorentzAreaFactor * (1 / coefs[5] + 1)
                    : findFWHM(coefs[0], hyp(coefs[2], coefs[3]));
    case doubletVoigt:
        return area ? (1 / coefs[5] + 1) * coefs[1] : findFWHM(coefs[0], hyp(coefs[2], coefs[3]));
    case doubletDSG:
        // Here ratio is the seventh coefficient, because lasm shifts it by one.
        return area ? coefs[1] * coefs[2] * shape::lorentzAreaFactor * (1 / coefs[6] + 1)
                    : findFWHM(findMax(coefs[0]), hyp(coefs[2], coefs[4]));
    default:
        return 0;
    }
}

// Walks uphill over the cached values from the point found for x and returns that point's X. It
// returns x itself if there are no points, if x is not located, or if that point is already a
// peak.
double TCurveVar::findMax(double x) {
    const int n = wave.N();
    if (n == 0)
        return x;
    const int b = wave.findX(x);
    if (b < 0 || b >= n)
        return x;
    const double yb = getYbyIndex(b);
    // At an end the missing neighbour counts as yb - 1, below yb, so an end point can still be a
    // peak.
    const double yl = b == 0 ? yb - 1 : getYbyIndex(b - 1);
    const double yr = b == n - 1 ? yb - 1 : getYbyIndex(b + 1);
    if (yb > yl && yb > yr)
        return x;
    // Climbs toward the higher neighbour; on a tie it goes left.
    const int dir = yl < yr ? 1 : -1;
    int cur = b + dir;
    // Only NaN values can point the climb off the ends.
    if (cur < 0 || cur >= n)
        return x;
    double yc = getYbyIndex(cur);
    while (cur + dir >= 0 && cur + dir < n) {
        const double next = getYbyIndex(cur + dir);
        // Written as !(next > yc) so that a NaN stops the climb; an equal value stops it too, so a
        // plateau ends the walk.
        if (!(next > yc))
            break;
        cur += dir;
        yc = next;
    }
    // The apex is a grid X, not a value between points.
    return wave.X[std::size_t(cur)];
}

// --- mouse drawing -----------------------------------------------------------------------------------

void TCurveVar::manualDraw(std::span<const double> v) {
    using namespace curvekind;
    if (v.size() < 4)
        return;
    // The drag runs from (x1, y1) to (x2, y2).
    const double x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3];
    switch (typ) {
    case linear: {
        // Without horizontal movement there is no line; the offsets stay as they are.
        if (x2 == x1 || wave.X.empty())
            return;
        const double k = (y2 - y1) / (x2 - x1);
        const double c = y1 - x1 * k;
        // The drawn line is stored as its values at the first and last X, the points getY
        // interpolates between.
        coefs[0] = k * wave.X.front() + c;
        coefs[1] = c + k * wave.X.back();
        return;
    }
    case fermiEdgeB:
    case fermiEdgeK:
        // The edge sits at the drag's midpoint with half its span as width, and the offset is the
        // lower of the two heights.
        coefs[0] = (x1 + x2) / 2;
        coefs[1] = std::fabs(x1 - x2) / 2;
        coefs[2] = std::min(y1, y2);
        return;
    case rangedShirley:
        coefs[2] = x1;
        coefs[3] = x2;
        return;
    case rangedLinear:
        coefs[0] = y1;
        coefs[1] = y2;
        coefs[2] = x1;
        coefs[3] = x2;
        return;
    case voigt:
        coefs[0] = x1;
        // Both widths get the full drag width and the height is twice height times width, e.g. a
        // drag 1 wide and 3 high gives widths 1 and amp 6.
        coefs[2] = coefs[3] = std::fabs(x1 - x2);
        coefs[1] = (y1 - y2) * coefs[2] * 2;
        return;
    case doniachSunjic:
    case doniachSunjicGauss:
        coefs[0] = x1;
        coefs[2] = std::fabs(x2 - x1) / 2;
        coefs[1] = (y1 - y2) * coefs[2];
        coefs[3] = 0;
        if (typ == doniachSunjicGauss) {
            // For D-S°G the half-width is halved again and shared with gwid, and the height is
            // doubled.
            coefs[2] = coefs[2] / 2;
            coefs[4] = coefs[2];
            coefs[1] = coefs[1] * 2;
        }
        return;
    case lorentzGauss:
        coefs[0] = x1;
        coefs[2] = std::fabs(x2 - x1) / 2;
        coefs[1] = y1 - y2;
        coefs[3] = coefs[2];
        return;
    case doubletGL:
    case doubletLG:
    case doubletVoigt:
    case doubletDSG:
        // The main line takes the higher X on the kinetic axis and the lower X otherwise; the drag
        // width becomes split, at index 5 in the D-S°G doublet.
        coefs[0] = axis == axisKin ? std::max(x1, x2) : std::min(x1, x2);
        coefs[typ == doubletDSG ? 5 : 4] = std::fabs(x2 - x1);
        // The height is twice the drag height.
        coefs[1] = std::fabs(y1 - y2) * 2;
        return;
    default:
        return;
    }
}

// --- caches ------------------------------------------------------------------------------------------

void TCurveVar::update(const TWave* XSource, int coef) {
    using namespace curvekind;
    // Convolved kinds keep the unconvolved profile in ds and the convolved result in wave; coef
    // names the coefficient that changed, with -1 meaning all.
    if (isConvolved()) {
        // g is the index of gwid: 4 where lasm comes before it, 3 otherwise.
        const int g = (typ == doniachSunjicGauss || typ == doubletDSG) ? 4 : 3;
        if (XSource) {
            ds = *XSource;
            wave = ds;
            order_ = lineshape::xOrder(ds);
            // A new X source invalidates everything, so it is treated as a change of every
            // coefficient.
            coef = -1;
        }
        if (ds.N() == 0)
            return;
        // Only a change of gwid alone skips recomputing the unconvolved profile.
        if (coef != g)
            computeUnconvolved();
        if (coef == -1 || coef == g) {
            // The Gaussian kernel and its non-zero taps are rebuilt only when gwid or everything
            // changed.
            ds.computeArrayForConvolution(gauss, coefs[std::size_t(g)]);
            taps_ = lineshape::nonZeroTaps(gauss);
        }
        // With skipZeroTaps_ set, the convolution uses only the taps listed in taps_.
        if (skipZeroTaps_)
            lineshape::convolve(ds.Y, gauss, taps_, wave.Y);
        else
            lineshape::convolve(ds.Y, gauss, wave.Y);
        return;
    }
    // The other kinds rebuild their cache only when given an X source; a coefficient change alone
    // leaves it as it is.
    if (!XSource)
        return;
    switch (typ) {
    case shirleyB:
    case shirleyK:
        // The Shirley builder also returns an offset, kept in originalOffset.
        originalOffset = background::buildShirley(*XSource, typ == shirleyB, wave);
        break;
    case compBck:
        background::buildIntegral(*XSource, axis, wave);
        break;
    case rangedShirley:
        // Built from the current left and right, so moved ends take effect only after another
        // update with a source.
        background::buildRangedShirley(*XSource, coefs[2], coefs[3], axis, wave);
        break;
    case tougaard:
    case tougaard3:
        wave = *XSource;
        // wave takes the source; the loss values themselves live in tougaard_.
        tougaard_.assign(*XSource, axis,
                         typ == tougaard ? background::TougaardKind::twoParameter
                                         : background::TougaardKind::threeParameter);
        break;
    case shirleyActive:
        // No peaks yet: a flat background at ofs until the model hands them over.
        wave = *XSource;
        std::fill(wave.Y.begin(), wave.Y.end(), 0.0);
        grid_.assign(wave.X, axis);
        break;
    case prm:
    case linear:
    case fermiEdgeB:
    case fermiEdgeK:
    case rangedLinear:
    case voigt:
    case doniachSunjic:
    case doubletGL:
    case doubletVoigt:
        wave = *XSource;
        break;
    default:
        return;
    }
    // The X order is recomputed for every kind that stored a new wave; the default case returns
    // before this line.
    order_ = lineshape::xOrder(wave);
}

void TCurveVar::computeUnconvolved() {
    using namespace curvekind;
    const double pos = coefs[0], amp = coefs[1], lwid = coefs[2];
    const std::size_t n = ds.X.size();
    const double* X = ds.X.data();
    double* Y = ds.Y.data();
    switch (typ) {
    case lorentzGauss:
    case doubletLG: {
        // p is 2/lwid, so q counts half-widths; a zero lwid uses p = 2000, as if lwid were 0.001.
        const double p = lwid == 0 ? 2000 : 2 / lwid;
        if (typ == lorentzGauss) {
            for (std::size_t i = 0; i < n; ++i) {
                const double q = (X[i] - pos) * p;
                // A Lorentzian of height amp; the convolution in update adds the Gaussian part.
                Y[i] = amp / (q * q + 1);
            }
        } else {
            // The second line sits split away, on the side doubletSign gives for the axis, and is
            // scaled by 1/ratio.
            const double c2 = pos + doubletSign(axis) * coefs[4];
            const double inverseRatio = 1 / coefs[5];
            for (std::size_t i = 0; i < n; ++i) {
                const double q1 = (X[i] - pos) * p;
                const double q2 = (X[i] - c2) * p;
                Y[i] = amp * (1 / (q1 * q1 + 1) + inverseRatio / (q2 * q2 + 1));
            }
        }
        return;
    }
    case doniachSunjicGauss:
    case doubletDSG: {
        const double lasm = coefs[3];
        const double gamma = lwid == 0 ? 0.001 : lwid / 2;
        // a mirrors the offset on the kinetic axis, so the asymmetric tail flips direction with
        // the axis.
        const double a = axis == axisKin ? -1 : 1;
        if (typ == doniachSunjicGauss) {
            for (std::size_t i = 0; i < n; ++i)
                Y[i] = lineshape::doniachSunjic((pos - X[i]) * a, amp, gamma, lasm);
        } else {
            // A zero ratio is replaced by 0.001 in coefs itself before the division.
            if (coefs[6] == 0)
                coefs[6] = 0.001;
            const double split = coefs[5], ratio = coefs[6];
            for (std::size_t i = 0; i < n; ++i) {
                const double u1 = (pos - X[i]) * a;
                Y[i] = lineshape::doniachSunjic(u1, amp, gamma, lasm) +
                       lineshape::doniachSunjic(u1 + split, amp, gamma, lasm) / ratio;
            }
        }
        return;
    }
    default:
        return;
    }
}

} // namespace ordexa
