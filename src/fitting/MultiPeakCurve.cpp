// Components, the global coefficient numbering, evaluation, derived quantities and curve output of
// the multi-peak model.
#include "fitting/MultiPeakCurve.h"

#include "fitting/FitEnvironment.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace ordexa {

namespace {

// What PeakLink reports for a component number that names no component.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

const TCurveVar* asVar(const TCurve* c) {
    return dynamic_cast<const TCurveVar*>(c);
}

bool isFermiEdge(const TCurve* c) {
    const TCurveVar* v = asVar(c);
    return v && (v->typ == curvekind::fermiEdgeB || v->typ == curvekind::fermiEdgeK);
}

// Lines and the linear, Shirley, Fermi and loss backgrounds carry no peak area.
bool countsInTotalArea(const TCurve* c) {
    if (dynamic_cast<const TCurveLinear*>(c))
        return false;
    const TCurveVar* v = asVar(c);
    // Every typ from linear through fermiEdgeK is excluded, so the order of curvekind's values
    // decides which kinds count.
    return !(v && ((v->typ >= curvekind::linear && v->typ <= curvekind::fermiEdgeK) || v->isLossBackground()));
}

bool isActiveShirley(const TCurve* c) {
    const TCurveVar* v = asVar(c);
    return v && v->typ == curvekind::shirleyActive;
}

} // namespace

// What area() and fwhm() of the model's own expressions see of the model.
class TMultiPeakCurve::PeakLink final : public IPeakInfo {
public:
    explicit PeakLink(TMultiPeakCurve& model) : model_(model) {}
    int coefCount() const override { return model_.coefCount; }
    std::string getCoefExp(int index) const override { return model_.getCoefExp(index); }
    double* coefStorage(int index) override { return model_.getCoef(index); }
    int componentCount() const override { return model_.peakCount(); }
    // Numbers are 1-based, with 0 meaning the model's total area: area(2) reads the second
    // component.
    double area(int n) override {
        if (n == 0)
            return model_.getPrm(prmArea);
        TCurve* peak = model_.getPeak(n - 1);
        return peak ? peak->getPrm(prmArea) : NaN;
    }
    // fwhm has no model-wide case: fwhm(0) asks getPeak(-1) and yields NaN.
    double fwhm(int n) override {
        TCurve* peak = model_.getPeak(n - 1);
        return peak ? peak->getPrm(prmFwhm) : NaN;
    }

private:
    TMultiPeakCurve& model_;
};

IPeakInfo* TMultiPeakCurve::peakInfo() const {
    return link_.get();
}

// Starts with no coefficients; the link holds a reference to this model and is owned by it, so
// peakInfo() stays valid while the model lives.
TMultiPeakCurve::TMultiPeakCurve()
    : TCurve("Multi-peak", {}, 0), evaluator(std::make_unique<TExpressionManager>()),
      link_(std::make_unique<PeakLink>(*this)) {}

TMultiPeakCurve::~TMultiPeakCurve() {
    // Compiled expressions read the components' storage: release them first.
    coefCalcExpr_.clear();
    if (evaluator)
        evaluator->clearVars();
}

// --- numbering ---------------------------------------------------------------------------------------

void TMultiPeakCurve::rebuildNumbering() {
    // Global numbering runs through the components in order, each one's coefficients consecutive:
    // components of 3 and 4 coefficients give indices 0-2 to component 0 and 3-6 to component 1
    // (local 0-3). The per-component flags are rebuilt alongside, and lastFermi_ ends on the last
    // Fermi edge.
    peakIndex_.clear();
    coefIndex_.clear();
    byIndex_.assign(peaks_.size(), 0);
    dirty_.assign(peaks_.size(), 0);
    fermi_.assign(peaks_.size(), 0);
    lastFermi_ = -1;
    activeShirleys_.clear();
    for (std::size_t p = 0; p < peaks_.size(); ++p) {
        const TCurve* peak = peaks_[p].get();
        for (int j = 0; j < peak->coefCount; ++j) {
            peakIndex_.push_back(int(p));
            coefIndex_.push_back(j);
        }
        // Variable curves are evaluated by data index wherever the model evaluates by index.
        byIndex_[p] = asVar(peak) != nullptr;
        fermi_[p] = isFermiEdge(peak);
        if (fermi_[p])
            lastFermi_ = int(p);
        if (isActiveShirley(peak))
            activeShirleys_.push_back(int(p));
    }
    coefCount = int(peakIndex_.size());
    // resize keeps the texts already grouped to match the new numbering.
    coefCalc_.resize(std::size_t(coefCount));
}

namespace {

std::vector<std::string> join(const std::vector<std::vector<std::string>>& blocks) {
    std::vector<std::string> all;
    for (const auto& b : blocks)
        all.insert(all.end(), b.begin(), b.end());
    return all;
}

} // namespace

// The expression texts grouped by component, so that structural changes move them with their
// components.
std::vector<std::vector<std::string>> TMultiPeakCurve::calcTextsByPeak() const {
    std::vector<std::vector<std::string>> blocks(peaks_.size());
    for (std::size_t g = 0; g < peakIndex_.size(); ++g)
        blocks[std::size_t(peakIndex_[g])].push_back(g < coefCalc_.size() ? coefCalc_[g] : std::string());
    for (std::size_t p = 0; p < peaks_.size(); ++p)
        blocks[p].resize(std::size_t(peaks_[p]->coefCount));
    return blocks;
}

void TMultiPeakCurve::addPeak(std::unique_ptr<TCurve> peak, int insertAtIndex) {
    if (!peak)
        return;
    auto blocks = calcTextsByPeak();
    // A negative or too large position appends the component.
    const std::size_t at = insertAtIndex < 0 || std::size_t(insertAtIndex) > peaks_.size()
                               ? peaks_.size()
                               : std::size_t(insertAtIndex);
    // The new component's coefficients get empty texts, so existing texts stay with their
    // components when the numbering shifts.
    blocks.insert(blocks.begin() + std::ptrdiff_t(at),
                  std::vector<std::string>(std::size_t(peak->coefCount)));
    peaks_.insert(peaks_.begin() + std::ptrdiff_t(at), std::move(peak));
    // Compiled expressions refer to the old numbering; they are dropped before it changes and
    // compiled anew afterwards.
    coefCalcExpr_.clear();
    coefCalc_ = join(blocks);
    rebuildNumbering();
    compileExpressions();
}

std::unique_ptr<TCurve> TMultiPeakCurve::deletePeak(int index, bool freeCurve) {
    if (index < 0 || std::size_t(index) >= peaks_.size())
        return nullptr;
    auto blocks = calcTextsByPeak();
    blocks.erase(blocks.begin() + index);
    // The expressions may read the storage of the component that goes.
    coefCalcExpr_.clear();
    evaluator->clearVars();
    std::unique_ptr<TCurve> removed = std::move(peaks_[std::size_t(index)]);
    peaks_.erase(peaks_.begin() + index);
    coefCalc_ = join(blocks);
    rebuildNumbering();
    compileExpressions();
    // With freeCurve the removed component is destroyed when removed leaves scope; otherwise the
    // caller takes ownership.
    if (freeCurve)
        return nullptr;
    return removed;
}

void TMultiPeakCurve::deleteAllPeaks() {
    // Removing from the front renumbers and recompiles once per component.
    while (!peaks_.empty())
        deletePeak(0, true);
}

void TMultiPeakCurve::exchangePeaks(int index1, int index2) {
    const int n = peakCount();
    // Equal or out-of-range indices leave the model unchanged.
    if (index1 == index2 || index1 < 0 || index2 < 0 || index1 >= n || index2 >= n)
        return;
    auto blocks = calcTextsByPeak();
    std::swap(blocks[std::size_t(index1)], blocks[std::size_t(index2)]);
    std::swap(peaks_[std::size_t(index1)], peaks_[std::size_t(index2)]);
    coefCalcExpr_.clear();
    coefCalc_ = join(blocks);
    rebuildNumbering();
    compileExpressions();
}

TCurve* TMultiPeakCurve::getPeak(int index) const {
    return index >= 0 && std::size_t(index) < peaks_.size() ? peaks_[std::size_t(index)].get() : nullptr;
}

int TMultiPeakCurve::peakOf(int index) const {
    return index >= 0 && std::size_t(index) < peakIndex_.size() ? peakIndex_[std::size_t(index)] : -1;
}

int TMultiPeakCurve::coefInPeak(int index) const {
    return index >= 0 && std::size_t(index) < coefIndex_.size() ? coefIndex_[std::size_t(index)] : -1;
}

int TMultiPeakCurve::getIndex(int peakIdx, int coefIdx) const {
    const TCurve* peak = getPeak(peakIdx);
    if (!peak || coefIdx < 0 || coefIdx >= peak->coefCount)
        return -1;
    // The sum of the preceding components' counts, matching rebuildNumbering's order; -1 for an
    // invalid pair.
    int g = 0;
    for (int p = 0; p < peakIdx; ++p)
        g += peaks_[std::size_t(p)]->coefCount;
    return g + coefIdx;
}

std::string TMultiPeakCurve::getCoefExp(int index) const {
    if (index < 0 || index >= coefCount)
        return {};
    TCurve& peak = *peaks_[std::size_t(peakIndex_[std::size_t(index)])];
    const std::string* name = peak.getCoefName(coefIndex_[std::size_t(index)]);
    // The coefficient's name followed by its 1-based component number: a coefficient named w in
    // the third component reads w3. Without a name only the number remains.
    return (name ? *name : std::string()) + std::to_string(peakIndex_[std::size_t(index)] + 1);
}

// --- coefficient access ------------------------------------------------------------------------------

double* TMultiPeakCurve::getCoef(int index) {
    if (index < 0 || index >= coefCount)
        return nullptr;
    return peaks_[std::size_t(peakIndex_[std::size_t(index)])]->getCoef(coefIndex_[std::size_t(index)]);
}

const std::string* TMultiPeakCurve::getCoefName(int index) {
    if (index < 0 || index >= coefCount)
        return nullptr;
    return peaks_[std::size_t(peakIndex_[std::size_t(index)])]->getCoefName(coefIndex_[std::size_t(index)]);
}

int TMultiPeakCurve::getCoefIndex(std::string_view coefName) {
    // All trailing digits form the component number: w12 names coefficient w of component 12, so a
    // coefficient name that ends in a digit is read with that digit as part of the number.
    std::size_t digits = coefName.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(coefName[digits - 1])))
        --digits;
    const std::string_view number = coefName.substr(digits);
    // Beyond nine digits no component number can match.
    if (number.empty() || number.size() > 9)
        return -1;
    // At most nine digits always fit in an int, so stoi cannot overflow; a number of 0 reaches
    // getPeak(-1) and gives -1.
    const int n = std::stoi(std::string(number));
    TCurve* peak = getPeak(n - 1);
    if (!peak)
        return -1;
    const int local = peak->getCoefIndex(coefName.substr(0, digits));
    return local < 0 ? -1 : getIndex(n - 1, local);
}

bool* TMultiPeakCurve::getCoefFix(int index) {
    if (index < 0 || index >= coefCount)
        return nullptr;
    return peaks_[std::size_t(peakIndex_[std::size_t(index)])]->getCoefFix(coefIndex_[std::size_t(index)]);
}

double* TMultiPeakCurve::getCoefMin(int index) {
    if (index < 0 || index >= coefCount)
        return nullptr;
    return peaks_[std::size_t(peakIndex_[std::size_t(index)])]->getCoefMin(coefIndex_[std::size_t(index)]);
}

double* TMultiPeakCurve::getCoefMax(int index) {
    if (index < 0 || index >= coefCount)
        return nullptr;
    return peaks_[std::size_t(peakIndex_[std::size_t(index)])]->getCoefMax(coefIndex_[std::size_t(index)]);
}

// --- evaluation --------------------------------------------------------------------------------------

double TMultiPeakCurve::sumAt(int index, double x, bool byIndex) {
    double sum = 0;
    const std::size_t n = peaks_.size();
    for (std::size_t p = 0; p < n; ++p) {
        if (fermi_[p])
            continue;
        TCurve& c = *peaks_[p];
        // With byIndex only the variable curves use the data index; the others are evaluated at x.
        sum += byIndex && byIndex_[p] ? c.getYbyIndex(index) : c.getY(x);
    }
    if (lastFermi_ >= 0) {
        TCurve& f = *peaks_[std::size_t(lastFermi_)];
        const double edge = byIndex ? f.getYbyIndex(index) : f.getY(x);
        sum = edge * sum + f.coefs[2];
    }
    return sum;
}

long TMultiPeakCurve::evaluationFailures() const {
    long sum = 0;
    for (const auto& peak : peaks_)
        sum += peak->evaluationFailures();
    return sum;
}

double TMultiPeakCurve::getY(double x) {
    return sumAt(-1, x, false);
}

double TMultiPeakCurve::getYbyIndex(int index) {
    // Outside the model's data, or without data, the value is 0.
    if (!wave || index < 0 || index >= wave->N())
        return 0;
    try {
        return sumAt(index, wave->X[std::size_t(index)], true);
    } catch (...) {
        // A broken component must not stop a fit's cost evaluation.
        return 0;
    }
}

double TMultiPeakCurve::getPrm(int prm) {
    if (prm == prmArea) {
        double total = 0;
        for (const auto& peak : peaks_)
            if (countsInTotalArea(peak.get()))
                total += peak->getPrm(prmArea);
        return total;
    }
    // Without data the data quantities come from an empty wave.
    static const TWave noData;
    const TWave& w = wave ? *wave : noData;
    switch (prm) {
    case prmDataIntegralPerMesh:
    case prmDataIntegralEndsPerMesh: {
        const double mesh = w.getMesh();
        // A zero mesh gives NaN rather than a division by zero.
        if (mesh == 0)
            return NaN;
        return w.integrate(prm == prmDataIntegralPerMesh ? 0 : fitEnvironment().linearBackgroundAvgCount) /
               mesh;
    }
    case prmDataMesh:
        return w.getMesh();
    case prmDataIntegral:
        return w.integrate(0);
    case prmDataIntegralEnds:
        return w.integrate(fitEnvironment().linearBackgroundAvgCount);
    default:
        return 0;
    }
}

void TMultiPeakCurve::update(const TWave* XSource, int coef) {
    // The source is copied only when it is not the model's own wave, and components then see the
    // model's copy.
    if (XSource && XSource != wave.get())
        wave = TWave::createCopy(XSource);
    const TWave* source = XSource ? wave.get() : nullptr;
    std::fill(dirty_.begin(), dirty_.end(), 0);
    calculateAll();
    // coef = -1 updates every component, a valid global index only its owner with the local index;
    // any other value updates none.
    if (coef == -1) {
        for (auto& peak : peaks_)
            peak->update(source, -1);
        // Every component has just seen the values of the first calculation.
        std::fill(dirty_.begin(), dirty_.end(), 0);
    } else if (coef >= 0 && coef < coefCount) {
        peaks_[std::size_t(peakIndex_[std::size_t(coef)])]->update(source, coefIndex_[std::size_t(coef)]);
    }
    calculateAll();
    // A component whose coefficient follows an expression must rebuild its cached shape too, or a
    // tied shape (a second Doniach-Sunjic at pos1 + 6) would keep its old curve while its
    // coefficients move.
    for (std::size_t p = 0; p < dirty_.size(); ++p)
        if (dirty_[p])
            peaks_[p]->update(nullptr, -1);
    // Active Shirleys come last: they integrate the peaks' values as updated above.
    integratePeaksIntoShirleys();
}

bool TMultiPeakCurve::feedsActiveShirley(const TCurve& component) {
    return !component.isBck() && !component.isPrm();
}

void TMultiPeakCurve::integratePeaksIntoShirleys() {
    if (activeShirleys_.empty() || !wave)
        return;
    const int n = wave->N();
    // The fast path adds each feeding component over all points at once.
    peakSum_.assign(std::size_t(n), 0.0);
    const double* X = wave->X.data();
    try {
        for (std::size_t p = 0; p < peaks_.size(); ++p)
            if (feedsActiveShirley(*peaks_[p]))
                peaks_[p]->addValues(X, n, byIndex_[p] != 0, peakSum_.data());
    } catch (...) {
        // Point by point, a failing point counting 0, as the model's own evaluation has it.
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            try {
                for (std::size_t p = 0; p < peaks_.size(); ++p)
                    if (feedsActiveShirley(*peaks_[p]))
                        sum += byIndex_[p] ? peaks_[p]->getYbyIndex(i) : peaks_[p]->getY(X[i]);
            } catch (...) {
                sum = 0;
            }
            peakSum_[std::size_t(i)] = sum;
        }
    }
    // Every active Shirley receives the same sum of all feeding components.
    for (int p : activeShirleys_)
        static_cast<TCurveVar&>(*peaks_[std::size_t(p)]).integratePeaks(peakSum_);
}

// --- data and coefficient values ---------------------------------------------------------------------

bool TMultiPeakCurve::checkIndPrmLimits() const {
    // Only parameter components are checked; a non-finite limit, NaN included, is not enforced,
    // and a NaN value passes every comparison.
    for (const auto& peak : peaks_) {
        if (!peak->isPrm())
            continue;
        for (int j = 0; j < peak->coefCount; ++j) {
            const double v = peak->coefs[std::size_t(j)];
            const double lo = peak->coefMin[std::size_t(j)];
            const double hi = peak->coefMax[std::size_t(j)];
            if ((std::isfinite(lo) && v < lo) || (std::isfinite(hi) && v > hi))
                return false;
        }
    }
    return true;
}

void TMultiPeakCurve::assignWave(const TWave* aWave) {
    // A null wave leaves the model without data and its coefficients unchanged.
    wave.reset();
    if (!aWave)
        return;
    wave = aWave->getRangeWave();
    if (!wave)
        wave = std::make_unique<TWave>();
    // The data's stored coefficients are loaded before update, so the first calculation already
    // uses them.
    loadCoefs(aWave->fitCoefs);
    update(wave.get(), -1);
}

void TMultiPeakCurve::loadCoefs(const std::vector<double>& values) {
    // Only the shorter of the two lengths is copied: extra values are ignored, and coefficients
    // beyond the values keep their own.
    const int n = std::min(coefCount, int(values.size()));
    for (int g = 0; g < n; ++g)
        *getCoef(g) = values[std::size_t(g)];
}

void TMultiPeakCurve::saveCoefs(std::vector<double>& out) const {
    // Written in global order, after resizing to coefCount.
    out.resize(std::size_t(coefCount));
    for (int g = 0; g < coefCount; ++g)
        out[std::size_t(g)] =
            peaks_[std::size_t(peakIndex_[std::size_t(g)])]->coefs[std::size_t(coefIndex_[std::size_t(g)])];
}

// --- curve output ------------------------------------------------------------------------------------

void TMultiPeakCurve::fillWave(TWave& out, int peak) {
    const int n = out.N();
    if (peak == -1) {
        // The whole model is read by index from the model's own data, so out must share its
        // points; out.X is not consulted, and points beyond the data give 0.
        for (int i = 0; i < n; ++i)
            out.Y[std::size_t(i)] = getYbyIndex(i);
        return;
    }
    TCurve* c = getPeak(peak);
    if (!c)
        return;
    // A single component is evaluated by index when it is a variable curve, otherwise at out.X; an
    // invalid component number leaves out unchanged.
    const bool byIndex = asVar(c) != nullptr;
    for (int i = 0; i < n; ++i)
        out.Y[std::size_t(i)] = byIndex ? c->getYbyIndex(i) : c->getY(out.X[std::size_t(i)]);
}

void TMultiPeakCurve::fillWaveWithoutBck(TWave& out) {
    // A plain sum of the non-background components at out.X; sumAt's Fermi-edge product is not
    // applied here.
    for (std::size_t i = 0; i < out.X.size(); ++i) {
        double sum = 0;
        for (auto& peak : peaks_)
            if (!peak->isBck())
                sum += peak->getY(out.X[i]);
        out.Y[i] = sum;
    }
}

void TMultiPeakCurve::fillWaveByBck(TWave& out) {
    for (std::size_t i = 0; i < out.X.size(); ++i) {
        double sum = 0;
        for (auto& peak : peaks_)
            if (peak->isBck())
                sum += peak->getY(out.X[i]);
        out.Y[i] = sum;
    }
}

bool TMultiPeakCurve::displayRange(double& x1, double& x2) const {
    if (!wave || wave->N() == 0)
        return false;
    const auto [lo, hi] = std::minmax_element(wave->X.begin(), wave->X.end());
    // A NaN bound on the data falls back to the data's extreme X.
    x1 = std::isnan(wave->x1) ? *lo : wave->x1;
    x2 = std::isnan(wave->x2) ? *hi : wave->x2;
    return true;
}

double TMultiPeakCurve::peakOffset() const {
    if (!wave || wave->N() == 0)
        return 0;
    const auto [lo, hi] = std::minmax_element(wave->Y.begin(), wave->Y.end());
    // o = lo - 0.1 (hi - lo): Y from 200 to 1000 gives 220 - 100 = 120, Y from 100 to 1100 gives
    // 0; a negative or NaN offset becomes 0.
    const double o = 1.1 * *lo - 0.1 * *hi;
    return o < 0 || std::isnan(o) ? 0 : o;
}

std::uint32_t TMultiPeakCurve::componentColor(int k) {
    // #RRGGBB in the order users know from the fit view.
    static constexpr std::uint32_t rgb[15] = {0xFF0000, 0x008000, 0x0000FF, 0xFF00FF, 0x00D0D0,
                                              0x00D000, 0x800000, 0x000080, 0x808000, 0x800080,
                                              0xC0C0C0, 0xFFFF00, 0x008080, 0x000000, 0xFFFFFF};
    // k is taken modulo 15 with a non-negative result (k = -1 gives 14, k = 16 gives 1); the
    // return swaps the first and last bytes, 0x123456 becoming 0x563412.
    const std::uint32_t c = rgb[((k % 15) + 15) % 15];
    return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

std::unique_ptr<TWave> TMultiPeakCurve::displayGrid() {
    double x1 = 0, x2 = 0;
    if (!displayRange(x1, x2))
        return nullptr;
    const int n = wave->N();
    std::unique_ptr<TWave> grid;
    if (n > 1) {
        // Half the mean spacing, so the grid has about twice the data's density: x1 = 0, x2 = 10
        // and n = 11 give a step of 0.5.
        const double step = (x2 - x1) / (n - 1) / 2;
        if (step != 0 && std::isfinite(step))
            grid = getWave(x1, x2, step);
    }
    // Without a usable grid the result is a single point at x1.
    if (!grid || grid->N() == 0) {
        grid = std::make_unique<TWave>(1);
        grid->X[0] = x1;
    }
    return grid;
}

void TMultiPeakCurve::makeWaves(std::vector<std::unique_ptr<TWave>>& waves, bool showWave, bool showBck,
                                bool showPeaks, bool offsetPeaks) {
    double x1 = 0, x2 = 0;
    if (!displayRange(x1, x2) || peaks_.empty())
        return;
    const int n = wave->N();
    // A single data point has no spacing: the curves are sampled at that one point.
    const double step = n > 1 ? (wave->X[std::size_t(n - 1)] - wave->X[0]) / (n - 1) : 0;
    std::unique_ptr<TWave> grid;
    if (step != 0 && std::isfinite(step))
        grid = getWave(x1, x2, x2 >= x1 ? std::abs(step) : -std::abs(step));
    if (!grid || grid->N() == 0) {
        grid = std::make_unique<TWave>(1);
        grid->X[0] = x1;
    }
    const double o = offsetPeaks ? peakOffset() : 0;
    auto sample = [&](auto&& fill) {
        auto w = TWave::createCopy(grid.get());
        fill(*w);
        return w;
    };
    if (showWave) {
        waves.push_back(sample([&](TWave& w) {
            // The data curve is the full model, Fermi edge included, less every background
            // component.
            for (std::size_t i = 0; i < w.X.size(); ++i) {
                double bck = 0;
                for (auto& peak : peaks_)
                    if (peak->isBck())
                        bck += peak->getY(w.X[i]);
                w.Y[i] = getY(w.X[i]) - bck;
            }
        }));
    }
    if (showBck)
        waves.push_back(sample([&](TWave& w) { fillWaveByBck(w); }));
    if (showPeaks) {
        // The colour follows the component's position in the model, skipped components included,
        // so a component's colour does not depend on which others are shown.
        for (std::size_t k = 0; k < peaks_.size(); ++k) {
            TCurve& peak = *peaks_[k];
            if (peak.isBck() || peak.isPrm())
                continue;
            auto w = sample([&](TWave& v) {
                for (std::size_t i = 0; i < v.X.size(); ++i)
                    v.Y[i] = peak.getY(v.X[i]) + o;
            });
            w->color = componentColor(int(k));
            waves.push_back(std::move(w));
        }
    }
}

} // namespace ordexa
