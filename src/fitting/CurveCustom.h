#pragma once
// TCurveCustom: a curve whose shape the user writes as a formula in "CustomCurves.ini", with named
// coefficients (value and limits) and optional calculated parameters ("area", "fwhm", others). The
// catalogue of definitions (customCurveNames / customCurveTexts of fitting/FitEnvironment.h) is read
// at start-up and on request; a fit model builds a fresh curve from the stored text whenever it needs
// one.
//
// Definition file, one definition after another, "'" starting a comment on any line:
//   CustomCurve <name>
//   <coefficient>[: value[, lower[, upper]]]      one line per coefficient, in order
//   y = <formula in x and the coefficients>
//   <parameter> = <formula>                       "area" and "fwhm" feed getPrm
// A definition ends at the next line starting with "CustomCurve", "PeakType" or "[".
#include "fitting/Curve.h"
#include "fitting/ExpressionManager.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ordexa {

// A definition that cannot be read (its message names the zero-based line).
class ECustomCurveError : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

class TCurveCustom : public TCurve {
public:
    // The variable "x" of the formulas; set before every evaluation.
    double x = 0;
    std::string yExpr;
    // The curve's own manager; declared before the expressions so that it goes after them.
    std::unique_ptr<TExpressionManager> evaluator;
    TCompiledExpression y;
    TExpressionArray calcPrms;

    // Reads the definition whose header is lines[line]; `line` is left on the line that ended it.
    // ECustomCurveError for a bad header, EExpressionError for a formula that does not compile.
    TCurveCustom(const StringList& lines, std::size_t& line);
    // A curve from its parts (no calculated parameters, values 0, no limits).
    TCurveCustom(std::string name, const std::vector<std::string>& coefNames, std::string_view yExpression);

    // The formula's value; 0 when its evaluation fails in any way.
    double getY(double x) override;
    double getYbyIndex(int index) override;
    long evaluationFailures() const override { return failures_; }
    // The calculated parameters "area" (0) and "fwhm" (1); 0 when the curve has no such parameter.
    double getPrm(int prm) override;
    // The first three coefficients as a Gaussian's pos, amp and wid.
    void manualDraw(std::span<const double> values) override;

    // Appends a calculated parameter, compiled at once.
    void addCalcPrm(std::string_view name, std::string_view expression);
    bool calcPrmExists(std::string_view name) const;
    // NaN for a name the curve does not have; evaluation errors propagate.
    double evaluateCalcPrm(std::string_view name) const;
    // Custom curves are saved by their name only and rebuilt from the catalogue.
    void saveToStringList(StringList& lines) const;

private:
    long failures_ = 0;
    struct Definition;
    static Definition parseDefinition(const StringList& lines, std::size_t& line);
    explicit TCurveCustom(Definition definition);
    void bindAndCompile(const std::vector<std::pair<std::string, std::string>>& calculated);
};

// The definition texts: fills `names` and `texts` (one block of lines, joined with CR LF, per name)
// from `file`, writing the demo definitions first when the file is missing or blank. Stops at the
// first bad definition and returns its message followed by " in " and its header line; "" when all
// definitions were read. Read errors of the file itself propagate.
std::string loadCustomCurves(const std::filesystem::path& file, StringList& names, StringList& texts);

// "CustomCurves.ini" in the settings folder.
std::filesystem::path customCurvesFile();
// Re-reads customCurvesFile() into the global catalogue; `errorText`
// receives the first error or becomes empty.
void reloadCustomCurves(std::string& errorText);
// The same with a given file (absolute path).
void reloadCustomCurves(const std::filesystem::path& file, std::string& errorText);

// The error of the last catalogue load (start-up or reload), "" when it succeeded.
const std::string& customCurvesLoadError();

// Writes the demo definitions when `file` is missing or holds only white space.
void makeDemoCustomCurvesIfEmpty(const std::filesystem::path& file);
// The demo definitions, line by line.
const StringList& demoCustomCurveLines();

// A fresh curve from the catalogue entry named `name` (ignoring case); nullptr when there is none.
// Errors of the stored definition propagate.
std::unique_ptr<TCurveCustom> createCustomCurve(std::string_view name);
// A fresh curve from one catalogue text block.
std::unique_ptr<TCurveCustom> createCustomCurveFromText(std::string_view text);

} // namespace ordexa
