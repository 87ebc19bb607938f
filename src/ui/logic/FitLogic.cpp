/*
 * Holds the state behind the fit view's coefficient grid: a source wave and its multi-peak model,
 * the last fit's standard errors, the stop exponent and the point reduction. assign binds the
 * pair, and rebind prepares the model's data through bindFitModel and clears the errors;
 * ensureBound keeps the errors when only the bound wave pointer changed. Grid row 0 is the header
 * and row g + 1 shows global coefficient g. setCell and the component operations change the model,
 * re-run modelChanged where values move, and write the coefficients back to the source through
 * storeCoefs. The remaining methods format status texts and build fit settings from the stored
 * exponent and reduction.
 */
#include "ui/logic/FitLogic.h"

#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "waves/Wave.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace ordexa {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Lower-cases byte by byte; the cast keeps negative chars away from std::tolower.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lets any text containing an i, such as inf or -Inf, count as an unbounded limit.
bool containsI(std::string_view text) {
    return text.find_first_of("iI") != std::string_view::npos;
}

} // namespace

bool parseCellNumber(std::string_view text, double& value) {
    return tryParseDouble(text, value);
}

const std::array<const char*, TFitLogic::columnCount>& TFitLogic::headers() {
    // Nine headers, one for each column below columnCount. The error column lies outside them and
    // gets its title in cell.
    static const std::array<const char*, columnCount> h{"C #", "P #", "Peak", "Coef", "Value",
                                                        "Fix", "Min", "Max", "Expression"};
    return h;
}

const std::vector<TFitLogic::FixChoice>& TFitLogic::fixChoices() {
    // Each bit selects a group: 1 positions, 2 amplitudes, 4 widths, 8 other parameters. The pairs
    // and the triple are sums of these (3 = 1 + 2, 7 = 1 + 2 + 4), 15 sets all four, and 16 is the
    // current-peak choice.
    static const std::vector<FixChoice> c{{"All peaks", 15},  {"Current peak", 16}, {"Positions", 1},
                                          {"Amplitudes", 2},  {"Widths", 4},        {"Other params", 8},
                                          {"Pos+Amp", 3},     {"Amp+Wid", 6},       {"Pos+Amp+Wid", 7}};
    return c;
}

TFitLogic::TFitLogic() = default;
TFitLogic::~TFitLogic() = default;

TAxis TFitLogic::axis() const {
    // Inverted means the chart shows binding energies.
    return inverted_ ? axisBind : axisKin;
}

// --- binding -------------------------------------------------------------------------------------------

void TFitLogic::assign(TWave* source, TMultiPeakCurve* model, bool inverted) {
    // The pair is kept only when both are given: a null source drops the model and a null model
    // drops the source, so the other methods never see one without the other.
    source_ = model ? source : nullptr;
    model_ = source ? model : nullptr;
    inverted_ = inverted;
    if (!model_)
        return;
    model_->axis = axis();
    rebind();
}

bool TFitLogic::hasData() const {
    // True only with bound points and at least one component; a model with no components counts as
    // having no data.
    return model_ && model_->wave && model_->wave->N() > 0 && model_->peakCount() > 0;
}

void TFitLogic::rebind() {
    if (!model_)
        return;
    // The data and start values a fit sees, as ordexa-cli fit binds them.
    bindFitModel(*model_, *source_, iReduce_);
    // bound_ records which wave was bound, so that ensureBound can tell when the model's wave has
    // been replaced.
    bound_ = model_->wave.get();
    errors_.clear();
}

void TFitLogic::ensureBound() {
    // Rebinds only when the model's wave pointer differs from the one recorded at the last rebind.
    // The errors are moved out and back because rebind clears them.
    if (model_ && model_->wave.get() != bound_) {
        // The same data bound again: the errors of the last fit still hold.
        std::vector<TCoefError> keep = std::move(errors_);
        rebind();
        errors_ = std::move(keep);
    }
}

void TFitLogic::modelChanged() {
    // Any change of values makes the last fit's errors stale, so they are cleared first, even when
    // the update below fails.
    errors_.clear();
    if (!model_)
        return;
    try {
        model_->update(model_->wave.get(), -1);
    } catch (const EOrdexaError&) {
        // An expression that cannot be evaluated keeps its coefficient; its status shows the error.
    }
}

void TFitLogic::storeCoefs() {
    // Writes back only when both halves are bound. Every operation that changes coefficients ends
    // here, so the source keeps them.
    if (model_ && source_)
        model_->saveCoefs(source_->fitCoefs);
}

// --- grid ----------------------------------------------------------------------------------------------

int TFitLogic::rowCount() const {
    // There is always at least one row, the header, even with no model or no coefficients.
    return model_ ? std::max(1, model_->coefCount) : 1;
}

int TFitLogic::peakOfRow(int row) const {
    // Row 0 is the header and rows run up to coefCount, so row r is global coefficient r - 1;
    // anything outside that range gives -1.
    if (!model_ || row < 1 || row > model_->coefCount)
        return -1;
    return model_->peakOf(row - 1);
}

int TFitLogic::coefOfRow(int row) const {
    if (!model_ || row < 1 || row > model_->coefCount)
        return -1;
    return model_->coefInPeak(row - 1);
}

int TFitLogic::firstRowOf(int peak) const {
    if (!model_)
        return 0;
    // A peak's first row is its first global coefficient plus one for the header. An unknown peak
    // gives 0, the header row.
    const int g = model_->getIndex(peak, 0);
    return g < 0 ? 0 : g + 1;
}

std::string TFitLogic::cell(int row, int column) const {
    if (row == 0)
        return column >= 0 && column < columnCount ? headers()[std::size_t(column)]
                                                   : column == colError ? "Std. error" : "";
    if (!model_ || row > model_->coefCount || row < 1)
        return {};
    const int g = row - 1;
    const int peak = model_->peakOf(g);
    switch (column) {
    case colCoef:
        // colCoef shows the 1-based global coefficient number, and colPeakNo the 1-based component
        // number.
        return formatInt(g + 1);
    case colPeakNo:
        return formatInt(peak + 1);
    case colPeak:
        return model_->getPeak(peak)->name;
    case colCoefName: {
        const std::string* n = model_->getCoefName(g);
        return n ? *n : std::string();
    }
    case colValue:
        return formatGeneral(*model_->getCoef(g));
    case colFix:
        return *model_->getCoefFix(g) ? "True" : "False";
    case colMin:
        return formatGeneral(*model_->getCoefMin(g), 6);
    case colMax:
        return formatGeneral(*model_->getCoefMax(g), 6);
    case colExpression:
        return model_->getCoefCalcExp(g);
    case colError: {
        // Errors exist only after a fit. A coefficient without an error estimate shows its reason
        // instead of a number.
        if (std::size_t(g) >= errors_.size())
            return {};
        const TCoefError& e = errors_[std::size_t(g)];
        return std::isnan(e.error) ? e.reason : formatGeneral(e.error, 6);
    }
    default:
        return {};
    }
}

std::string TFitLogic::shownCell(int row, int column) const {
    // Only the value column differs, formatted for reading; every other cell is what cell gives.
    if (column == colValue && model_ && row >= 1 && row <= model_->coefCount)
        return formatForReading(*model_->getCoef(row - 1));
    return cell(row, column);
}

TFitLogic::Edit TFitLogic::setCell(int row, int column, std::string_view text) {
    Edit e;
    // The header row, rows out of range, a model without components, and the read-only columns
    // left of colValue are all refused with an empty Edit.
    if (!model_ || row < 1 || row > model_->coefCount || model_->peakCount() == 0 || column < colValue ||
        column >= columnCount)
        return e;
    const int g = row - 1;
    double v = 0;
    switch (column) {
    case colValue:
        // An unparsable value leaves both the coefficient and the Edit unapplied.
        if (parseCellNumber(text, v)) {
            *model_->getCoef(g) = v;
            modelChanged();
            e.applied = e.valueChanged = true;
        }
        break;
    case colFix: {
        // The flag is fixed when the text starts with 1, T or t, so True, true and 1 fix it, and
        // anything else, empty text included, frees it. The fit errors are cleared because the set
        // of free coefficients changed.
        const bool fixed = !text.empty() && (text[0] == '1' || text[0] == 'T' || text[0] == 't');
        *model_->getCoefFix(g) = fixed;
        errors_.clear();
        e.applied = true;
        break;
    }
    case colMin:
    case colMax: {
        double* limit = column == colMin ? model_->getCoefMin(g) : model_->getCoefMax(g);
        // A number sets the limit. Otherwise, any text containing an i sets the column's unbounded
        // side, -inf for Min and inf for Max, whatever sign was typed. Any other text is ignored.
        if (parseCellNumber(text, v)) {
            *limit = v;
            e.applied = true;
        } else if (containsI(text)) {
            *limit = column == colMin ? -inf : inf;
            e.applied = true;
        }
        break;
    }
    case colExpression: {
        // Only the first line of the text is kept.
        std::string_view first = text.substr(0, text.find_first_of("\r\n"));
        model_->setCoefCalc(g, first);
        e.applied = e.hasStatus = true;
        // All expressions are recompiled, and an empty error text means OK. A calculated
        // coefficient then takes its value at once; an evaluation error replaces the status.
        const std::string error = model_->compileExpressions();
        e.status = error.empty() ? "OK" : error;
        if (error.empty()) {
            try {
                if (model_->isCalculated(g))
                    model_->calculateCoef(g);
                modelChanged();
                e.valueChanged = true;
            } catch (const EOrdexaError& x) {
                e.status = x.message();
            }
        }
        break;
    }
    default:
        break;
    }
    // shown is the cell as it stands after the edit, so a refused edit shows the old text.
    e.shown = cell(row, column);
    if (e.applied)
        storeCoefs();
    return e;
}

TFitLogic::Edit TFitLogic::toggleCell(int row, int column) {
    if (!model_ || row < 1 || row > model_->coefCount)
        return {};
    // Fix flips between True and False through setCell, so the change is stored like a typed edit.
    if (column == colFix)
        return setCell(row, colFix, *model_->getCoefFix(row - 1) ? "False" : "True");
    if (column == colExpression) {
        std::string exp = model_->getCoefCalcExp(row - 1);
        // Adds a leading apostrophe or removes one: x*2 becomes 'x*2, and 'x*2 becomes x*2.
        exp = !exp.empty() && exp[0] == '\'' ? exp.substr(1) : "'" + exp;
        return setCell(row, colExpression, exp);
    }
    return {};
}

// --- components ----------------------------------------------------------------------------------------

int TFitLogic::addComponent(std::unique_ptr<TCurve> component) {
    if (!model_ || !component)
        return 0;
    model_->addPeak(std::move(component));
    modelChanged();
    storeCoefs();
    // Returns the new coefficient count, which is also the grid row of the added component's last
    // coefficient.
    return model_->coefCount;
}

void TFitLogic::deleteComponent(int peak) {
    if (!model_ || peak < 0 || peak >= model_->peakCount())
        return;
    model_->deletePeak(peak);
    // Expressions are recompiled because removing a component shifts the global coefficient
    // numbering.
    model_->compileExpressions();
    modelChanged();
    storeCoefs();
}

void TFitLogic::deleteAllComponents() {
    if (!model_)
        return;
    model_->deleteAllPeaks();
    // No components remain to update, so only the errors are cleared and the empty set is stored.
    errors_.clear();
    storeCoefs();
}

int TFitLogic::shiftComponent(int peak, int direction) {
    if (!model_)
        return peak;
    const int other = peak + direction;
    // Both the component and its neighbour must exist; otherwise the index comes back unchanged.
    // For example, peak 0 with direction -1 returns 0.
    if (peak < 0 || peak >= model_->peakCount() || other < 0 || other >= model_->peakCount())
        return peak;
    model_->exchangePeaks(peak, other);
    model_->compileExpressions();
    modelChanged();
    storeCoefs();
    // The component now sits at the neighbour's index.
    return other;
}

void TFitLogic::manualDraw(int peak, double x0, double y0, double x1, double y1) {
    if (!model_ || peak < 0 || peak >= model_->peakCount())
        return;
    // The two drawn points go to the component as x0, y0, x1, y1, in that order.
    const double v[4] = {x0, y0, x1, y1};
    model_->getPeak(peak)->manualDraw(v);
    modelChanged();
    storeCoefs();
}

// --- fixed flags ---------------------------------------------------------------------------------------

void TFitLogic::applyFix(int bits, bool value, int currentPeak) {
    if (!model_)
        return;
    // The current-peak choice fixes or frees every coefficient of that one component and leaves
    // the others alone; an invalid index does nothing.
    if (bits == fixCurrentPeak) {
        if (currentPeak < 0 || currentPeak >= model_->peakCount())
            return;
        TCurve& c = *model_->getPeak(currentPeak);
        for (int j = 0; j < c.coefCount; ++j)
            c.coefFix[std::size_t(j)] = value;
        return;
    }
    // Each component selects by its own coefficient names.
    for (int p = 0; p < model_->peakCount(); ++p)
        model_->getPeak(p)->fix(bits, value);
}

// One flag per global coefficient, in grid order.
std::vector<bool> TFitLogic::fixedFlags() const {
    std::vector<bool> flags;
    if (model_)
        for (int g = 0; g < model_->coefCount; ++g)
            flags.push_back(*model_->getCoefFix(g));
    return flags;
}

void TFitLogic::setFixedFlags(const std::vector<bool>& flags) {
    if (!model_)
        return;
    // A list of another length is applied as far as both reach: extra flags are ignored, and
    // coefficients without a flag stay as they are.
    const int n = std::min(model_->coefCount, int(flags.size()));
    for (int g = 0; g < n; ++g)
        *model_->getCoefFix(g) = flags[std::size_t(g)];
}

std::vector<bool> TFitLogic::prepareFitOnly(int bits, int currentPeak) {
    // Fixes everything, frees the chosen groups, then fixes again whatever was fixed before, so
    // only coefficients that were both free and selected remain free. The saved flags are returned
    // so that setFixedFlags can restore them after the fit.
    const std::vector<bool> saved = fixedFlags();
    applyFix(15, true, currentPeak);
    applyFix(bits, false, currentPeak);
    for (std::size_t g = 0; g < saved.size(); ++g)
        if (saved[g])
            *model_->getCoefFix(int(g)) = true;
    return saved;
}

// --- stop threshold and reduction ------------------------------------------------------------------------

void TFitLogic::setStopExponent(int e) {
    // Exponents outside 1 to 11 are clamped, and 11 reads as never.
    iError_ = std::clamp(e, 1, 11);
}

std::string TFitLogic::stopText() const {
    // For example, 6 gives <1e-6.
    return iError_ == 11 ? "never" : "<1e-" + formatInt(iError_);
}

double TFitLogic::derrStop() const {
    // The threshold comes from settings built with the quadratic method and without quick
    // positioning.
    return fitSettings(quadFitMethod(), false).derrStop();
}

TFitSettings TFitLogic::fitSettings(const IFitMethod& method, bool quickPosition) const {
    TFitSettings s;
    // The settings keep a pointer to method, so the method must outlive them.
    s.method = &method;
    s.stopExponent = iError_;
    s.reduction = iReduce_;
    s.quickPosition = quickPosition;
    return s;
}

void TFitLogic::setReduction(int r) {
    // Clamped to 1 to 10. An unchanged value keeps the binding and the errors; any other value
    // rebinds and clears them.
    r = std::clamp(r, 1, 10);
    if (r == iReduce_)
        return;
    iReduce_ = r;
    rebind();
}

std::string TFitLogic::reductionText() const {
    // For example, 3 gives /3x.
    return "/" + formatInt(iReduce_) + "x";
}

// --- status texts ----------------------------------------------------------------------------------------

std::string TFitLogic::errText(double err) {
    // Any exponent letter in the formatted number is lower-cased.
    return "Err=" + lower(formatGeneral(err, 3));
}

std::string TFitLogic::errPerNText(double err) const {
    double v = 0;
    // The root of the mean squared error per point, as a percentage of the mean data value: err
    // 400 over 100 points with mean 20 gives sqrt(4) / 20 * 100 = 10. A zero mean or no data gives
    // 0.
    if (model_ && model_->wave && model_->wave->N() > 0) {
        const TWave& w = *model_->wave;
        double mean = 0;
        for (double y : w.Y)
            mean += y;
        mean /= w.N();
        if (mean != 0)
            v = std::sqrt(err / w.N()) / mean * 100;
    }
    return "Err/N=" + lower(formatGeneral(v, 3));
}

std::string TFitLogic::dErrText(double derr) {
    if (!std::isfinite(derr))
        return "dErr=" + lower(formatGeneral(derr));
    int e = 0;
    double m = 0;
    if (derr != 0) {
        // Mantissa and exponent are split by hand, so the text has one decimal and a signed
        // exponent of at least two digits. If the mantissa would round to 10.0, the exponent moves
        // up: 0.000999 gives e = -4 and m = 9.99, which rounds to 10.0, so e = -3, m = 0.999,
        // shown as 1.0e-03. Zero gives 0.0e+00.
        e = int(std::floor(std::log10(std::fabs(derr))));
        m = derr / std::pow(10.0, e);
        if (std::fabs(std::round(m * 10) / 10) >= 10) {
            ++e;
            m /= 10;
        }
    }
    const int a = std::abs(e);
    return "dErr=" + formatFixed(m, 1) + "e" + (e < 0 ? "-" : "+") + (a < 10 ? "0" : "") + formatInt(a);
}

std::string TFitLogic::iterationText(int iteration) {
    return "It#" + formatInt(iteration);
}

std::string TFitLogic::peakAreaText(int peak) const {
    if (!model_ || peak < 0 || peak >= model_->peakCount() || !model_->wave)
        return {};
    TCurve& c = *model_->getPeak(peak);
    // The component is sampled at each data X in a copy of the data, and that copy's numeric
    // integral is shown beside the component's own area parameter.
    TWave w = *model_->wave;
    for (int i = 0; i < w.N(); ++i)
        w.Y[std::size_t(i)] = c.getY(w.X[std::size_t(i)]);
    return "AreaOfPeak " + formatInt(peak + 1) + " = " + formatGeneral(c.getPrm(prmArea), 5) + " (comp), " +
           formatGeneral(w.integrate(0), 5) + " (int)";
}

std::string TFitLogic::totalAreaText() const {
    if (!model_)
        return {};
    // Shows the components' total area beside two integrals of the data: one with a linear
    // background between the ends, and one plain.
    return "AreaOfAllPeaks  = " + formatGeneral(model_->getPrm(prmArea), 5) + " (comp), " +
           formatGeneral(model_->getPrm(prmDataIntegralEnds), 5) + " (int lin.bck.), " +
           formatGeneral(model_->getPrm(prmDataIntegral), 5) + " (int)";
}

std::string TFitLogic::areaText() const {
    return model_ ? "Area = " + formatGeneral(model_->getPrm(prmArea)) : std::string();
}

std::string TFitLogic::evaluate(std::string_view expression, bool& ok,
                                const std::vector<std::pair<std::string, double*>>& variables, double* value) const {
    // ok stays false unless an evaluation returns; on an error, the error's message is returned
    // instead of the value.
    ok = false;
    if (!model_)
        return {};
    try {
        double v = std::numeric_limits<double>::quiet_NaN();
        // With no variables, the model evaluates the text directly. Otherwise the text is compiled
        // with the variables bound, and a compile that yields no expression leaves the value NaN.
        if (variables.empty())
            v = model_->evaluateExpression(expression);
        else if (const TCompiledExpression e = model_->compileExpression(expression, variables))
            v = e.evaluate();
        ok = true;
        // value is optional; the formatted text is returned either way.
        if (value)
            *value = v;
        return formatGeneral(v);
    } catch (const EOrdexaError& e) {
        return e.message();
    }
}

} // namespace ordexa
