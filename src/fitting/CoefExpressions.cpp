// Calculated coefficients of the multi-peak model: the rewriting of the words area, areaN and fwhmN
// into calls that carry the model's key, compiling, and evaluating.
//
// The key is the model's expression-manager handle, a number that only the manager resolves and only
// to its own model. Users never type it: every "area" and "fwhm" word is rewritten, so a call such as
// area(123, 1) cannot reach any other model or memory.
#include "fitting/MultiPeakCurve.h"

#include "support/TextUtils.h"

#include <cmath>
#include <limits>

namespace ordexa {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The index after `word` when it is the function word at `pos`: not preceded by a letter or digit and
// not followed by a letter; npos otherwise.
std::size_t wordEnd(std::string_view text, std::size_t pos, std::string_view word) {
    if (text.compare(pos, word.size(), word) != 0)
        return std::string_view::npos;
    if (pos > 0 && (isAsciiLetter(text[pos - 1]) || isAsciiDigit(text[pos - 1])))
        return std::string_view::npos;
    const std::size_t end = pos + word.size();
    if (end < text.size() && isAsciiLetter(text[end]))
        return std::string_view::npos;
    return end;
}

// A component number of decimal digits, or -1 when it is too long to be one.
long long componentNumber(std::string_view digits) {
    if (digits.size() > 9)
        return -1;
    long long n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

} // namespace

std::string TMultiPeakCurve::convertExpression(std::string_view expr) const {
    const std::size_t quote = expr.find('\'');
    if (quote != std::string_view::npos)
        expr = expr.substr(0, quote);
    const std::string handle = std::to_string(evaluator->handle());
    const long long components = peakCount();

    std::string out;
    out.reserve(expr.size() + 16);
    std::size_t i = 0;
    while (i < expr.size()) {
        const bool isArea = wordEnd(expr, i, "area") != std::string_view::npos;
        const bool isFwhm = !isArea && wordEnd(expr, i, "fwhm") != std::string_view::npos;
        if (!isArea && !isFwhm) {
            out += expr[i++];
            continue;
        }
        std::size_t end = i + 4;
        std::size_t digitsEnd = end;
        while (digitsEnd < expr.size() && isAsciiDigit(expr[digitsEnd]))
            ++digitsEnd;
        const std::string_view digits = expr.substr(end, digitsEnd - end);
        if (isArea) {
            if (!digits.empty()) {
                const long long n = componentNumber(digits);
                if (n < 0 || n > components)
                    throw EExpressionError("Bad index of area parameter");
            }
            out += "area(" + handle + "," + (digits.empty() ? std::string("0") : std::string(digits)) + ")";
        } else {
            if (digits.empty())
                throw EExpressionError("Fwhm parameter must have an index");
            const long long n = componentNumber(digits);
            if (n < 1 || n > components)
                throw EExpressionError("Bad index of fwhm parameter");
            out += "fwhm(" + handle + "," + std::string(digits) + ")";
        }
        i = digitsEnd;
    }
    return out;
}

void TMultiPeakCurve::ensureInitialised() const {
    if (initialised_)
        return;
    evaluator->clearVars();
    evaluator->init();
    // Bound first: a coefficient of the same name replaces the variable. Expressions only read them.
    for (auto& [name, value] : const_cast<std::map<std::string, double>&>(variables_))
        evaluator->addVarSafeDouble(name, &value);
    evaluator->addFromMpc(peakInfo());
    initialised_ = true;
}

void TMultiPeakCurve::setVariable(std::string_view name, double value) {
    const std::string key = lowerCase(name);
    const auto [it, added] = variables_.insert_or_assign(key, value);
    // Bound models see a new name at once; expressions compiled before it was known failed anyway.
    if (added && initialised_ && !evaluator->hasVar(key))
        evaluator->addVarSafeDouble(key, &it->second);
}

void TMultiPeakCurve::removeVariable(std::string_view name) {
    const auto it = variables_.find(lowerCase(name));
    if (it == variables_.end())
        return;
    // The compiled expressions may read the value that goes.
    coefCalcExpr_.clear();
    evaluator->clearVars();
    initialised_ = false;
    variables_.erase(it);
    compileExpressions();
}

TCompiledExpression TMultiPeakCurve::compileExpression(std::string_view expr) const {
    ensureInitialised();
    const std::string text = convertExpression(expr);
    if (trimView(text).empty())
        return {};
    return evaluator->compile(text);
}

TCompiledExpression
TMultiPeakCurve::compileExpression(std::string_view expr,
                                   const std::vector<std::pair<std::string, double*>>& variables) const {
    ensureInitialised();
    // The model's own names (its coefficients) keep their meaning.
    std::vector<std::string> added;
    for (const auto& [name, storage] : variables)
        if (!evaluator->hasVar(name)) {
            evaluator->addVarSafeDouble(name, storage);
            added.push_back(name);
        }
    // Compiled expressions keep reading the storage they were compiled with; the names go again so
    // that the model's own expressions never see them.
    struct Unbind {
        const TMultiPeakCurve& model;
        const std::vector<std::string>& names;
        ~Unbind() {
            for (const auto& name : names)
                model.evaluator->removeVar(name);
        }
    } unbind{*this, added};
    return compileExpression(expr);
}

double TMultiPeakCurve::evaluateExpression(std::string_view expr) const {
    const TCompiledExpression e = compileExpression(expr);
    if (!e)
        return std::numeric_limits<double>::quiet_NaN();
    return e.evaluate();
}

std::string TMultiPeakCurve::compileExpressions() {
    coefCalcExpr_.clear();
    coefCalcExpr_.resize(std::size_t(coefCount));
    coefCalc_.resize(std::size_t(coefCount));
    // The bindings of a previous pass may point into components that are gone.
    initialised_ = false;
    ensureInitialised();
    for (int g = 0; g < coefCount; ++g) {
        try {
            coefCalcExpr_[std::size_t(g)] = compileExpression(coefCalc_[std::size_t(g)]);
        } catch (const EOrdexaError& e) {
            return e.what();
        }
    }
    return {};
}

void TMultiPeakCurve::setCoefCalc(int index, std::string_view exp) {
    if (index < 0 || index >= coefCount)
        return;
    coefCalc_[std::size_t(index)] = std::string(exp);
}

std::string TMultiPeakCurve::getCoefCalcExp(int index) const {
    if (index < 0 || index >= coefCount)
        return {};
    return coefCalc_[std::size_t(index)];
}

bool TMultiPeakCurve::isCalculated(int index) const {
    return index >= 0 && std::size_t(index) < coefCalcExpr_.size() && bool(coefCalcExpr_[std::size_t(index)]);
}

void TMultiPeakCurve::calculateCoef(int index) {
    if (!isCalculated(index))
        return;
    const double v = coefCalcExpr_[std::size_t(index)].evaluate();
    if (!std::isnan(v))
        *getCoef(index) = v;
}

void TMultiPeakCurve::calculateAll() noexcept {
    for (int g = 0; g < coefCount; ++g) {
        if (!isCalculated(g))
            continue;
        try {
            const double before = *getCoef(g);
            calculateCoef(g);
            const double after = *getCoef(g);
            if (after != before && !(std::isnan(after) && std::isnan(before)))
                dirty_[std::size_t(peakIndex_[std::size_t(g)])] = 1;
        } catch (...) {
            // A failing expression leaves its coefficient as it was.
        }
    }
}

} // namespace ordexa
