/*
 * Reads user-written curve definitions and evaluates them through a per-curve expression manager.
 * parseDefinition walks the lines of one definition into a Definition record. The private
 * constructor hands that record to the base, binds x and every coefficient slot by address,
 * compiles y and the calculated parameters, and then applies the values and limits. getY stores x
 * and evaluates the compiled formula, counting failures in place of throwing. The catalogue
 * functions write the demo file when needed, split the file into one text block per definition,
 * and rebuild curves from those blocks by name.
 */
#include "fitting/CurveCustom.h"

#include "fitting/FitEnvironment.h"
#include "support/AppFolders.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ordexa {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// The line without its comment (from the first "'" on), trimmed.
std::string clean(std::string_view line) {
    // Without a quote, find gives npos and substr keeps the whole line.
    const auto quote = line.find('\'');
    return trim(line.substr(0, quote));
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sameText(text.substr(0, prefix.size()), prefix);
}

bool endsDefinition(std::string_view cleaned) {
    return startsWithIgnoringCase(cleaned, "CustomCurve") || startsWithIgnoringCase(cleaned, "PeakType") ||
           (!cleaned.empty() && cleaned.front() == '[');
}

// Up to three numbers separated by commas, blanks or tabs; a missing or unreadable token keeps the
// default.
void readCoefficientNumbers(std::string_view text, double (&values)[3]) {
    std::size_t pos = 0;
    for (double& value : values) {
        // Runs of separators collapse, so "1,,5" gives value 1 and lower 5 and leaves upper at its
        // default.
        while (pos < text.size() && (text[pos] == ',' || text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        if (pos >= text.size())
            return;
        std::size_t end = pos;
        while (end < text.size() && text[end] != ',' && text[end] != ' ' && text[end] != '\t')
            ++end;
        double parsed = 0;
        // An unreadable token still uses up its slot: "x,2" keeps the default value and sets lower
        // to 2.
        if (tryParseDoubleEx(text.substr(pos, end - pos), parsed))
            value = parsed;
        pos = end;
    }
}

} // namespace

struct TCurveCustom::Definition {
    std::string name;
    std::vector<std::string> coefNames;
    std::vector<double> values, lower, upper;
    std::string yExpr;
    std::vector<std::pair<std::string, std::string>> calculated;
};

TCurveCustom::Definition TCurveCustom::parseDefinition(const StringList& lines, std::size_t& line) {
    const std::string at = formatInt((long long)line);
    // The header must start at the line's first character and be followed by at least one more
    // line; `at`, the number in the messages, is zero-based.
    if (line + 1 >= lines.size() || !startsWithIgnoringCase(lines[line], "customcurve"))
        throw ECustomCurveError("Error loading CustomCurve at line " + at);
    const std::string& header = lines[line];
    TCurveCustom::Definition def;
    // The character after "CustomCurve" separates the name, whatever it is.
    def.name = header.size() > 12 ? clean(std::string_view(header).substr(12)) : std::string();
    if (def.name.empty())
        throw ECustomCurveError("Bad CustomCurve name at line " + at);
    ++line;
    // On exit `line` is the line that ended the definition, or lines.size() at the end of input,
    // and the next definition is read from there.
    for (; line < lines.size(); ++line) {
        const std::string text = clean(lines[line]);
        if (endsDefinition(text))
            break;
        if (text.empty())
            continue;
        // The "=" test comes first, so a line holding both "=" and ":" is a formula; a later y
        // line replaces an earlier one.
        if (const auto eq = text.find('='); eq != std::string::npos) {
            std::string name = trim(std::string_view(text).substr(0, eq));
            std::string expr = trim(std::string_view(text).substr(eq + 1));
            if (sameText(name, "y"))
                def.yExpr = std::move(expr);
            else
                def.calculated.emplace_back(std::move(name), std::move(expr));
        } else if (const auto colon = text.find(':'); colon != std::string::npos) {
            // Defaults are value 0 and no limits: "wid:1,0.001" gives 1, 0.001 and +infinity.
            double numbers[3] = {0, -inf, inf};
            readCoefficientNumbers(std::string_view(text).substr(colon + 1), numbers);
            def.coefNames.push_back(trim(std::string_view(text).substr(0, colon)));
            def.values.push_back(numbers[0]);
            def.lower.push_back(numbers[1]);
            def.upper.push_back(numbers[2]);
        } else {
            def.coefNames.push_back(text);
            def.values.push_back(0);
            def.lower.push_back(-inf);
            def.upper.push_back(inf);
        }
    }
    return def;
}

TCurveCustom::TCurveCustom(const StringList& lines, std::size_t& line)
    : TCurveCustom(parseDefinition(lines, line)) {}

TCurveCustom::TCurveCustom(Definition def)
    : TCurve(def.name, def.coefNames, int(def.coefNames.size())), yExpr(def.yExpr),
      evaluator(std::make_unique<TExpressionManager>()) {
    // The compiled formulas read the coefficient slots by address, so the values set after
    // compiling are the ones they see.
    bindAndCompile(def.calculated);
    for (std::size_t j = 0; j < def.coefNames.size(); ++j)
        setCoef(int(j), def.values[j], def.lower[j], def.upper[j]);
}

TCurveCustom::TCurveCustom(std::string curveName, const std::vector<std::string>& names,
                           std::string_view yExpression)
    : TCurve(std::move(curveName), names, int(names.size())), yExpr(yExpression),
      evaluator(std::make_unique<TExpressionManager>()) {
    bindAndCompile({});
}

void TCurveCustom::bindAndCompile(const std::vector<std::pair<std::string, std::string>>& calculated) {
    evaluator->init();
    // x is a member, so getY only has to store into it before each evaluation.
    evaluator->addVarSafeDouble("x", &x);
    // coefs never changes size after construction, so the bound slots stay valid.
    for (std::size_t j = 0; j < coefs.size(); ++j)
        evaluator->addVarSafeDouble(coefNames[j], &coefs[j]);
    y = evaluator->compile(yExpr);
    for (const auto& [name, expression] : calculated)
        addCalcPrm(name, expression);
}

double TCurveCustom::getY(double xValue) {
    x = xValue;
    try {
        // Any exception from the evaluation counts as a failure and gives 0, so getY never throws
        // inside a fit.
        return y.evaluate();
    } catch (...) {
        ++failures_;
        return 0;
    }
}

double TCurveCustom::getYbyIndex(int) {
    return 0;
}

double TCurveCustom::getPrm(int prm) {
    if (prm == prmArea)
        return calcPrmExists("area") ? evaluateCalcPrm("area") : 0;
    if (prm == prmFwhm)
        return calcPrmExists("fwhm") ? evaluateCalcPrm("fwhm") : 0;
    return 0;
}

void TCurveCustom::manualDraw(std::span<const double> v) {
    if (v.size() < 4 || coefCount < 3)
        return;
    // Example: press (2, 10) and pointer (4, 1) give pos 2, amp 9 and wid 1; the height is the
    // press y minus the pointer y, and the width is half the x distance.
    coefs[0] = v[0];
    coefs[1] = v[1] - v[3];
    coefs[2] = std::fabs(v[2] - v[0]) / 2;
}

void TCurveCustom::addCalcPrm(std::string_view name, std::string_view expression) {
    TExpression e;
    fillExpression(e, name, expression, *evaluator);
    calcPrms.push_back(std::move(e));
}

bool TCurveCustom::calcPrmExists(std::string_view name) const {
    return findExpression(name, calcPrms) >= 0;
}

double TCurveCustom::evaluateCalcPrm(std::string_view name) const {
    const int i = findExpression(name, calcPrms);
    if (i < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return calcPrms[std::size_t(i)].evaluate.evaluate();
}

void TCurveCustom::saveToStringList(StringList&) const {}

// --- catalogue ---------------------------------------------------------------------------------------

const StringList& demoCustomCurveLines() {
    // A function-local static: built on the first call and shared by later ones.
    static const StringList lines = {
        "' This is automatically generated set of demo custom curves. Will be generated again if you "
        "delete all content.",
        "",
        "CustomCurve gauss                ' demo function uses build-in gauss function",
        "pos:0,-INF,INF                          ' parameter pos, initial value 0, minimum -infinity, "
        "maximum infinity",
        "amp:1,0,INF",
        "wid:1,0.001,INF",
        "y=amp*gauss(x-pos,wid)       ' expression for y=f(x) evaluation,",
        "area=amp*wid                         ' optional expression for area evaluation",
        "fwhm=wid                                ' optional expression for full-width-at-half-maximum "
        "evaluation",
        "",
        "CustomCurve gauss*sin         ' demo, gauss multiplied by a sine",
        "pos:0                                          ' initial value, min. and max. are optional",
        "amp:1",
        "wid:1,0.001,INF",
        "y=amp*gauss(x-pos,wid)*sin((x-pos)/wid)",
        "",
        "CustomCurve poly3                ' demo, cubic polynom",
        "pos                                             ' this parameter is for better fit convergence",
        "a                                                 ' initial value, min. and max. are optional",
        "b",
        "c",
        "d",
        "y = a*(x-pos)*(x-pos)*(x-pos) + b*sqr(x-pos) + c*(x-pos) + d",
    };
    return lines;
}

void makeDemoCustomCurvesIfEmpty(const std::filesystem::path& file) {
    // The error_code overload keeps a failing existence check from throwing; a file holding only
    // comments is not blank and is kept.
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !trimView(readFileBytes(file)).empty())
        return;
    writeTextFileLines(file, demoCustomCurveLines());
}

std::string loadCustomCurves(const std::filesystem::path& file, StringList& names, StringList& texts) {
    makeDemoCustomCurvesIfEmpty(file);
    StringList lines;
    std::error_code ec;
    if (std::filesystem::exists(file, ec))
        lines = readTextFileLines(file);
    names.clear();
    texts.clear();
    std::size_t line = 0;
    // Each pass either skips a blank or comment-only line or reads one definition, whose
    // constructor moves `line` past it, so the loop always advances.
    while (line < lines.size()) {
        if (clean(lines[line]).empty()) {
            ++line;
            continue;
        }
        const std::size_t header = line;
        try {
            // The curve is built only to check the definition and is then dropped; only its name
            // and its text are kept.
            TCurveCustom curve(lines, line);
            names.push_back(curve.name);
            // The block runs from the header to the line before the one that ended the definition,
            // trailing blank and comment lines included.
            StringList block(lines.begin() + std::ptrdiff_t(header), lines.begin() + std::ptrdiff_t(line));
            std::string text = joinLinesCRLF(block);
            texts.push_back(std::move(text));
        } catch (const EOrdexaError& e) {
            // Any other non-blank line, such as a "[" section or a PeakType header, fails here as
            // a bad CustomCurve; entries read before it stay in names and texts.
            return e.message() + " in " + clean(lines[header]);
        }
    }
    return {};
}

void reloadCustomCurves(const std::filesystem::path& file, std::string& errorText) {
    FitEnvironment& env = fitEnvironment();
    // The error goes both to the caller and to the environment field that customCurvesLoadError
    // reads.
    errorText = loadCustomCurves(file, env.customCurveNames, env.customCurveTexts);
    env.customCurvesLoadError = errorText;
}

std::filesystem::path customCurvesFile() {
    return configFile("CustomCurves.ini");
}

void reloadCustomCurves(std::string& errorText) {
    reloadCustomCurves(customCurvesFile(), errorText);
}

const std::string& customCurvesLoadError() {
    return fitEnvironment().customCurvesLoadError;
}

std::unique_ptr<TCurveCustom> createCustomCurveFromText(std::string_view text) {
    const StringList lines = splitLines(text);
    std::size_t line = 0;
    // Leading blank and comment lines are skipped so that the constructor starts on the header.
    while (line < lines.size() && clean(lines[line]).empty())
        ++line;
    return std::make_unique<TCurveCustom>(lines, line);
}

std::unique_ptr<TCurveCustom> createCustomCurve(std::string_view name) {
    const FitEnvironment& env = fitEnvironment();
    // The loop stops at the shorter of the two lists, and the first name that matches ignoring
    // case wins.
    for (std::size_t i = 0; i < env.customCurveNames.size() && i < env.customCurveTexts.size(); ++i)
        if (sameText(env.customCurveNames[i], name))
            return createCustomCurveFromText(env.customCurveTexts[i]);
    return nullptr;
}

} // namespace ordexa
