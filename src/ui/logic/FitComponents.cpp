/*
 * Builds the fit view's add-component menu and makes new fit components with starting values taken
 * from the data. createFitComponent first checks that the model has bound data, then hands the
 * menu index to one of three builders: backgrounds, doublets or single peaks. The peak and doublet
 * builders start from the smoothed residual of the model against its bound wave, where autoFind
 * picks the highest point and its half-height width; doublets then search what the first line
 * leaves for the second line. Each component made here is updated once with the model's data
 * before it is returned, and none is added to the model.
 */
#include "ui/logic/FitComponents.h"

#include "fitting/CurveCustom.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "fitting/MultiPeakCurve.h"
#include "waves/Wave.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

// Built once, on the first call. An entry's position is its menu index, and each entry holds a
// caption, a hint and a short caption, in that order.
const std::vector<FitMenuEntry>& fitMenuEntries() {
    static const std::vector<FitMenuEntry> entries{
        {"Linear background", "Linear background from the first to the last point", "Linear b."},
        {"Shirley background", "Shirley background of the data", "Shirley b."},
        {"Ranged Shirley background", "Shirley background inside the fit range", "R-Shirley"},
        {"Fermi edge", "Fermi edge found in the data", "Fermi e."},
        {"Gaussian", "Gaussian at the largest residual", "Gauss."},
        {"Lorentzian", "Lorentzian at the largest residual", "Lorenz."},
        {"GL Sum", "Gaussian plus Lorentzian", "G+L"},
        {"GL Product", "Gaussian times Lorentzian", "G*L"},
        {"Voigt", "Voigt profile", "Voigt"},
        {"Doniach Sunjic", "Doniach-Sunjic line", "DS"},
        {"DS conv G", "Doniach-Sunjic convolved with a Gaussian", "DS°G"},
        {"L conv G", "Lorentzian convolved with a Gaussian", "L°G"},
        {"L conv G Doublet", "Spin-orbit doublet of L°G lines", "2xL°G"},
        {"GL Product Doublet", "Spin-orbit doublet of G*L lines", "2xG*L"},
        {"Voigt Doublet", "Spin-orbit doublet of Voigt lines", "2xVoigt"},
        {"DS conv G Doublet", "Spin-orbit doublet of DS°G lines", "2xDS°G"},
        {"Composite background", "Linear plus integral background", "CBCK"},
        {"Ranged linear background", "Linear background inside a range", "R-Lin"},
        {"Tougaard background", "Loss background of the data, universal cross-section (C fixed)", "Tougaard"},
        {"Tougaard3 background", "Loss background of the data, three-parameter cross-section (C, D fixed)",
         "Tougaard3"},
        {"Active Shirley background", "Shirley background fitted with the peaks: its step follows their area",
         "A-Shirley"},
    };
    return entries;
}

// Entries 16 and 17 are backgrounds but lie between the two bounds, so they are remembered as
// curves: for 17, both 17 <= 3 and 17 >= 18 are false.
bool fitMenuRemembersAsBackground(int index) {
    return index <= fitMenuLastBackground || index >= fitMenuFirstLossBackground;
}

bool autoFind(const TWave& w, double& pos, double& amp, double& wid) {
    const int n = w.N();
    if (n == 0)
        return false;
    // max_element takes the first of several equal maxima, and the walk starts there.
    const int i0 = int(std::max_element(w.Y.begin(), w.Y.end()) - w.Y.begin());
    pos = w.X[std::size_t(i0)];
    amp = w.Y[std::size_t(i0)];
    // k grows by one each pass and the left point is tested before the right, so the nearer half
    // point wins and the left one wins a tie. Example: X = 0..4 and Y = {1, 3, 10, 6, 2} give i0 =
    // 2 and amp = 10; at k = 1, Y[1] = 3 <= 5, so wid = 2 * |2 - 1| = 2. The walk stops as soon as
    // either side would leave the wave.
    for (int k = 0; i0 - k >= 0 && i0 + k < n; ++k) {
        int half = -1;
        if (w.Y[std::size_t(i0 - k)] <= amp / 2)
            half = i0 - k;
        else if (w.Y[std::size_t(i0 + k)] <= amp / 2)
            half = i0 + k;
        if (half >= 0) {
            wid = 2 * std::fabs(pos - w.X[std::size_t(half)]);
            return true;
        }
    }
    // pos and amp stay set, and wid keeps the caller's value.
    return false;
}

std::unique_ptr<TWave> residual(TMultiPeakCurve& model) {
    if (!model.wave || model.wave->N() == 0)
        return nullptr;
    // The copy keeps the bound wave's X values, so the residual lines up point by point with
    // getYbyIndex.
    auto r = TWave::createCopy(model.wave.get());
    for (int i = 0; i < r->N(); ++i)
        r->Y[std::size_t(i)] -= model.getYbyIndex(i);
    return r;
}

std::unique_ptr<TWave> smoothedResidual(TMultiPeakCurve& model) {
    auto r = residual(model);
    if (!r)
        return nullptr;
    const int n = r->N();
    // The width is five mean point spacings: X from 0 to 10 over 11 points gives 5 * 10 / 10 = 5.
    // A single point has no spacing and stays unsmoothed.
    if (n > 1)
        r->convolveWithGauss2(5 * (r->X.back() - r->X.front()) / (n - 1));
    return r;
}

void setCoefByName(TCurve& curve, std::string_view name, double value) {
    // A negative index means the curve has no such coefficient, and the call then does nothing.
    // This lets builders name coefficients that some kinds lack.
    const int i = curve.getCoefIndex(name);
    if (i >= 0)
        curve.coefs[std::size_t(i)] = value;
}

namespace {

// These are the values when there is no residual: position 0, amplitude 0, width 1. A walk that
// fails still leaves the position and amplitude of the maximum, with width 1.
struct Found {
    double pos = 0, amp = 0, wid = 1;
};

Found findPeak(TMultiPeakCurve& model) {
    Found f;
    if (auto r = smoothedResidual(model))
        autoFind(*r, f.pos, f.amp, f.wid);
    return f;
}

// The first line from the residual with the second line switched off (ratio 1e6), then the second
// line from what the first leaves: split and ratio follow from the two.
void doubletSearch(TCurve& c, TMultiPeakCurve& model, double pos, double firstAmpUsed) {
    auto r = smoothedResidual(model);
    if (!r)
        return;
    setCoefByName(c, "ratio", 1000000);
    // The curve is updated with the data before it is sampled, so the values subtracted below
    // follow the coefficients just set.
    c.update(model.wave.get(), -1);
    for (int i = 0; i < r->N(); ++i)
        r->Y[std::size_t(i)] -= c.getY(r->X[std::size_t(i)]);
    double pos2 = pos, a2 = 0, w2 = 0;
    autoFind(*r, pos2, a2, w2);
    // pos2 starts at the first position, so a remainder where nothing is found gives a split of 0.
    // The ratio is set only when a second amplitude was found.
    setCoefByName(c, "split", std::fabs(pos2 - pos));
    if (a2 != 0)
        setCoefByName(c, "ratio", firstAmpUsed / a2);
}

std::unique_ptr<TCurve> peakShape(int index, TMultiPeakCurve& model) {
    const Found f = findPeak(model);
    const TAxis axis = model.axis;
    // Shared setup for the variable-kind peaks: the found amplitude is divided by ampDiv and both
    // widths by widDiv. For the Voigt entry, a found width of 3.32 gives lwid = gwid = 3.32 / 1.66
    // = 2.
    auto lg = [&](int kind, double ampDiv, double widDiv) {
        auto c = std::make_unique<TCurveVar>(kind, axis);
        setCoefByName(*c, "pos", f.pos);
        setCoefByName(*c, "amp", f.amp / ampDiv);
        setCoefByName(*c, "lwid", f.wid / widDiv);
        setCoefByName(*c, "gwid", f.wid / widDiv);
        return c;
    };
    std::unique_ptr<TCurve> c;
    switch (index) {
    case 4:
        c = std::make_unique<TCurveGauss>();
        break;
    case 5:
        c = std::make_unique<TCurveLorenz>();
        break;
    case 6:
        c = std::make_unique<TCurveGLSum>();
        break;
    case 7:
        c = std::make_unique<TCurveGLProd>();
        break;
    case 8: {
        auto v = lg(curvekind::voigt, 1, 1.66);
        // The Voigt amplitude replaces the one lg set and scales with the width: height 10 and
        // width 1.5 give 10 * 1.5 / 0.75 = 20.
        setCoefByName(*v, "amp", f.amp * f.wid / 0.75);
        return v;
    }
    case 9: {
        auto d = std::make_unique<TCurveVar>(curvekind::doniachSunjic, axis);
        setCoefByName(*d, "pos", f.pos);
        setCoefByName(*d, "amp", f.amp);
        setCoefByName(*d, "wid", f.wid);
        return d;
    }
    case 10:
        return lg(curvekind::doniachSunjicGauss, 0.7, 1.7);
    case 11:
        return lg(curvekind::lorentzGauss, 0.75, 1.66);
    // Indexes outside 4 to 11 make nothing here.
    default:
        return nullptr;
    }
    // The simple peaks: position, height and width are their first three coefficients.
    c->coefs[0] = f.pos;
    c->coefs[1] = f.amp;
    c->coefs[2] = f.wid;
    return c;
}

std::unique_ptr<TCurve> doublet(int index, TMultiPeakCurve& model) {
    const Found f = findPeak(model);
    const TAxis axis = model.axis;
    std::unique_ptr<TCurveVar> c;
    // ampUsed is both the amplitude set on the curve and the first amplitude the doublet search
    // divides by the second line's amplitude, so the ratio is taken against the value actually
    // set.
    double ampUsed = f.amp;
    switch (index) {
    case 12:
        c = std::make_unique<TCurveVar>(curvekind::doubletLG, axis);
        ampUsed = f.amp / 0.75;
        setCoefByName(*c, "lwid", f.wid / 1.66);
        setCoefByName(*c, "gwid", f.wid / 1.66);
        break;
    case 13:
        c = std::make_unique<TCurveVar>(curvekind::doubletGL, axis);
        setCoefByName(*c, "wid", f.wid);
        setCoefByName(*c, "shape", 0.5);
        break;
    case 14:
        c = std::make_unique<TCurveVar>(curvekind::doubletVoigt, axis);
        ampUsed = f.amp * f.wid / 0.75;
        setCoefByName(*c, "lwid", f.wid / 1.66);
        setCoefByName(*c, "gwid", f.wid / 1.66);
        break;
    case 15:
        c = std::make_unique<TCurveVar>(curvekind::doubletDSG, axis);
        ampUsed = f.amp / 0.7;
        setCoefByName(*c, "lwid", f.wid / 1.7);
        setCoefByName(*c, "gwid", f.wid / 1.7);
        setCoefByName(*c, "lasm", 0);
        break;
    default:
        return nullptr;
    }
    setCoefByName(*c, "pos", f.pos);
    setCoefByName(*c, "amp", ampUsed);
    doubletSearch(*c, model, f.pos, ampUsed);
    return c;
}

// True as soon as any component reports itself a background; the ranged Shirley uses this to
// choose its offset.
bool hasBackground(const TMultiPeakCurve& model) {
    for (int p = 0; p < model.peakCount(); ++p)
        if (model.getPeak(p)->isBck())
            return true;
    return false;
}

// The data's points of highest and lowest kinetic energy: where a loss background is 0 and where it
// has gathered all it will.
struct KineticEnds {
    int high = 0, low = 0;
};

KineticEnds kineticEnds(const TWave& d, TAxis axis) {
    // On the binding axis kinetic energy runs against X, so the comparisons are flipped: binding X
    // = {280, 285, 290} gives high = 0 and low = 2. Both ends start at point 0, so a one-point
    // wave leaves both at 0.
    const double sign = axis == axisBind ? -1 : 1;
    KineticEnds e;
    for (int i = 1; i < d.N(); ++i) {
        if (sign * d.X[std::size_t(i)] > sign * d.X[std::size_t(e.high)])
            e.high = i;
        if (sign * d.X[std::size_t(i)] < sign * d.X[std::size_t(e.low)])
            e.low = i;
    }
    return e;
}

// B such that the loss background rises as much as the data from the high-kinetic-energy end to the
// low one (the default B where the data do not rise).
std::unique_ptr<TCurve> tougaard(int kind, TMultiPeakCurve& model) {
    const TWave& d = *model.wave;
    auto c = std::make_unique<TCurveVar>(kind, model.axis);
    const KineticEnds e = kineticEnds(d, model.axis);
    const double rise = d.Y[std::size_t(e.low)] - d.Y[std::size_t(e.high)];
    // B is the curve's default first coefficient. The curve is evaluated once with it, and its
    // value at the low end divided by B is taken as the rise per unit of B. Example: a rise of
    // 500, with a default curve reaching 50 at B = 10, gives reached = 5, so B becomes 100.
    // Otherwise B keeps its default.
    const double B = c->coefs[0];
    c->update(&d, -1);
    const double reached = c->getYbyIndex(e.low) / B;
    if (rise > 0 && reached > 0)
        c->coefs[0] = rise / reached;
    return c;
}

// ofs at the data's high-kinetic-energy end; amp the rise of the data toward the other end over the
// area of the model's peaks, or, before there are any, over the area above the data's own Shirley.
std::unique_ptr<TCurve> activeShirley(TMultiPeakCurve& model) {
    const TWave& d = *model.wave;
    auto c = std::make_unique<TCurveVar>(curvekind::shirleyActive, model.axis);
    const KineticEnds e = kineticEnds(d, model.axis);
    const double rise = d.Y[std::size_t(e.low)] - d.Y[std::size_t(e.high)];
    setCoefByName(*c, "ofs", d.Y[std::size_t(e.high)]);
    double area = 0;
    // Only components that feedsActiveShirley accepts add their area parameter.
    for (int p = 0; p < model.peakCount(); ++p)
        if (TMultiPeakCurve::feedsActiveShirley(*model.getPeak(p)))
            area += model.getPeak(p)->getPrm(prmArea);
    // If this area is zero, negative or NaN (the negated test also catches NaN), and the data have
    // at least two points, the data's own Shirley is subtracted and the absolute integral of what
    // remains above it is used instead.
    if (!(area > 0) && d.N() > 1) {
        std::unique_ptr<TWave> shirley;
        d.ShirleyBackground(shirley, model.axis == axisBind);
        TWave above = d;
        for (int i = 0; i < d.N(); ++i)
            above.Y[std::size_t(i)] -= shirley->Y[std::size_t(i)];
        area = std::fabs(above.integrate(0));
    }
    if (rise > 0 && area > 0)
        setCoefByName(*c, "amp", rise / area);
    return c;
}

std::unique_ptr<TCurve> newBackground(int index, TMultiPeakCurve& model, bool inverted) {
    const TWave& d = *model.wave;
    // createFitComponent has already refused an empty wave, so the front and back points exist
    // here.
    const double firstY = d.Y.front(), lastY = d.Y.back();
    const TAxis axis = model.axis;
    switch (index) {
    case 0: {
        auto c = std::make_unique<TCurveVar>(curvekind::linear, axis);
        c->coefs[0] = firstY;
        c->coefs[1] = lastY;
        return c;
    }
    case 1: {
        // inverted picks the binding or the kinetic Shirley kind. After one update with the data,
        // the offset coefficient takes the offset the curve computed.
        auto c = std::make_unique<TCurveVar>(inverted ? curvekind::shirleyB : curvekind::shirleyK, axis);
        c->update(&d, -1);
        setCoefByName(*c, "ofs", c->originalOffset);
        return c;
    }
    case fitMenuRangedShirley: {
        auto c = std::make_unique<TCurveVar>(curvekind::rangedShirley, axis);
        // A NaN range end on the data means no range is set, and the data's first or last X is
        // used instead.
        const double left = std::isnan(d.x1) ? d.X.front() : d.x1;
        const double right = std::isnan(d.x2) ? d.X.back() : d.x2;
        setCoefByName(*c, "left", left);
        setCoefByName(*c, "right", right);
        *c->getCoefFix(c->getCoefIndex("left")) = true;
        *c->getCoefFix(c->getCoefIndex("right")) = true;
        // A second background would count the same intensity twice: this one adds no offset then.
        const int ofs = c->getCoefIndex("ofs");
        if (hasBackground(model)) {
            c->coefs[std::size_t(ofs)] = 0;
            c->coefFix[std::size_t(ofs)] = true;
        } else {
            // With no other background, the offset starts at the lower end value: ends 120 and 80
            // give 80.
            c->coefs[std::size_t(ofs)] = std::min(firstY, lastY);
        }
        return c;
    }
    case 3: {
        auto c = std::make_unique<TCurveVar>(inverted ? curvekind::fermiEdgeB : curvekind::fermiEdgeK, axis);
        TWave s = d;
        // The search runs on a smoothed copy, with a width of five times the first spacing, so
        // that noise does not cause an early crossing.
        if (s.N() > 1)
            s.convolveWithGauss2(5 * std::fabs(s.X[0] - s.X[1]));
        // sign lets one test serve both edge directions. With first Y 100 and last Y 10, mid = 55,
        // and pos becomes the first X whose smoothed Y is at most 55; with the ends swapped, it is
        // the first X whose Y is at least 55. If no point crosses, pos stays at the middle of the
        // X range.
        const double sign = s.Y.front() > s.Y.back() ? 1 : -1;
        const double mid = (s.Y.front() + s.Y.back()) / 2;
        double pos = (s.X.front() + s.X.back()) / 2;
        for (int i = 0; i < s.N(); ++i)
            if (sign * s.Y[std::size_t(i)] <= sign * mid) {
                pos = s.X[std::size_t(i)];
                break;
            }
        setCoefByName(*c, "pos", pos);
        // The offset starts at the minimum of the smoothed data.
        setCoefByName(*c, "ofs", *std::min_element(s.Y.begin(), s.Y.end()));
        return c;
    }
    case 16: {
        auto c = std::make_unique<TCurveVar>(curvekind::compBck, axis);
        setCoefByName(*c, "ofs", std::min(firstY, lastY));
        return c;
    }
    case 17: {
        // The data are sorted by X, so the range runs from the first to the last point on either axis;
        // swapping the ends for binding energies would leave a range no X lies in.
        auto c = std::make_unique<TCurveVar>(curvekind::rangedLinear, axis);
        setCoefByName(*c, "posL", std::min(d.X.front(), d.X.back()));
        setCoefByName(*c, "posR", std::max(d.X.front(), d.X.back()));
        return c;
    }
    // The first loss entry makes the universal Tougaard and the next one the three-parameter kind.
    case fitMenuFirstLossBackground:
    case fitMenuFirstLossBackground + 1:
        return tougaard(index == fitMenuFirstLossBackground ? curvekind::tougaard : curvekind::tougaard3, model);
    case fitMenuFirstLossBackground + 2:
        return activeShirley(model);
    default:
        return nullptr;
    }
}

} // namespace

std::unique_ptr<TCurve> createFitComponent(int index, TMultiPeakCurve& model, bool inverted) {
    // Refuses a model without data before any builder reads its wave, and refuses any index
    // outside the menu.
    if (!model.wave || model.wave->N() == 0 || index < 0 || index >= int(fitMenuEntries().size()))
        return nullptr;
    std::unique_ptr<TCurve> c;
    // Routing by menu index: 0 to 3 and 16 to 20 go to the background builder, 12 to 15 to the
    // doublets, and 4 to 11 to the single peaks.
    if (index <= fitMenuLastBackground || index >= 16)
        c = newBackground(index, model, inverted);
    else if (index >= 12)
        c = doublet(index, model);
    else
        c = peakShape(index, model);
    // A builder returns null for an index it has no case for. Otherwise one update with the data
    // follows, so the returned curve's values match its starting coefficients.
    if (c)
        c->update(model.wave.get(), -1);
    return c;
}

std::unique_ptr<TCurve> createCustomFitComponent(std::string_view name, TMultiPeakCurve& model) {
    // Errors raised by the catalogue's definition pass through unhandled.
    std::unique_ptr<TCurve> c = createCustomCurve(name);
    if (!c || c->coefCount == 0)
        return nullptr;
    // Curves with fewer than three coefficients keep their own start values. Without bound data,
    // findPeak yields position 0, amplitude 0 and width 1.
    if (c->coefCount >= 3) {
        const Found f = findPeak(model);
        c->coefs[0] = f.pos;
        c->coefs[1] = f.amp;
        c->coefs[2] = f.wid;
    }
    // Without data, the curve is returned without the update.
    if (model.wave)
        c->update(model.wave.get(), -1);
    return c;
}

std::unique_ptr<TCurve> createIndependentParameter() {
    // Constructed with its kind only, with no axis argument.
    return std::make_unique<TCurveVar>(curvekind::prm);
}

} // namespace ordexa
