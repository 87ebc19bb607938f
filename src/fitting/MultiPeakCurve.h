#pragma once
// TMultiPeakCurve: the fit model of one spectrum. An ordered list of component curves (peaks,
// backgrounds, independent parameters) whose coefficients form one flat numbering, so that the fit
// varies the model like any curve. A coefficient may instead be calculated from an expression over
// the others ("amp2 * 0.5", "area1 / 3", "fwhm1"); such a coefficient is never varied by a fit.
//
// Global numbering: the coefficients of component 0 in their own order, then those of component 1, and
// so on. Expressions and the fit grid name global coefficient g by its own name and the 1-based
// component number: pos1, amp2, gwid3.
//
// Implementation files by topic: MultiPeakCurve.cpp (components, numbering, evaluation, areas,
// curve output), CoefExpressions.cpp (expression rewriting, compiling, calculated coefficients),
// MultiPeakText.cpp (the line-oriented text form inside regions and fit files), FitSettingsFile.cpp
// (".fit" files).
#include "waves/Wave.h"
#include "fitting/Axis.h"
#include "fitting/Curve.h"
#include "fitting/ExpressionManager.h"
#include "support/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TMultiPeakCurve : public TCurve {
public:
    // Energy axis of the display; a composite or loss background read back takes it.
    TAxis axis = axisKin;
    // The data the model is bound to (the part of the spectrum inside its fit range); null before the
    // first assignWave or update with data. Always the model's own copy.
    std::unique_ptr<TWave> wave;
    // The model's expression manager. Its handle() is the key that converted area(H, n) and
    // fwhm(H, n) calls carry to find this model again.
    std::unique_ptr<TExpressionManager> evaluator;

    TMultiPeakCurve();
    ~TMultiPeakCurve() override;

    // --- TCurve: by global index (nullptr outside 0..coefCount-1) -----------------------------------

    double* getCoef(int index) override;
    const std::string* getCoefName(int index) override;
    // "amp2": the trailing digits are the 1-based component, the rest the coefficient name (any
    // case); -1 without digits, for a component out of range or a name the component lacks.
    int getCoefIndex(std::string_view coefName) override;
    bool* getCoefFix(int index) override;
    double* getCoefMin(int index) override;
    double* getCoefMax(int index) override;

    // The sum of every component except Fermi edges; the last Fermi edge F, when there is one, turns
    // it into F(x) * sum + F.ofs. Earlier Fermi edges do nothing.
    double getY(double x) override;
    // The same at point `index` of the bound wave, without allocating; 0 on any failure.
    double getYbyIndex(int index) override;
    // The sum over the components.
    long evaluationFailures() const override;
    // prmArea: total area of the peaks (lines, linear, Shirley and Fermi backgrounds left out); the
    // prmData... selectors: the bound wave's integral (0 / linearBackgroundAvgCount end points), over
    // its mesh value (NaN for a zero mesh), and the mesh value; anything else 0.
    double getPrm(int prm) override;
    // XSource (when given) becomes the bound wave; calculated coefficients are computed, then every
    // component (coef = -1) or only the one owning global coefficient `coef` is updated, then the
    // calculated coefficients are computed again. Last, every active Shirley receives the sum of the
    // peaks at the bound wave's points.
    void update(const TWave* XSource, int coef) override;
    // Whether a component counts among the peaks whose running integral an active Shirley is: neither
    // a background nor the independent parameter.
    static bool feedsActiveShirley(const TCurve& component);

    // --- components ----------------------------------------------------------------------------------

    // Takes ownership; appends for a negative index or one beyond the end. The new coefficients are
    // not calculated; later coefficients move up. Recompiles every expression.
    void addPeak(std::unique_ptr<TCurve> peak, int insertAtIndex = -1);
    // Removes component `index` (nothing for an invalid index) and returns it when !freeCurve.
    std::unique_ptr<TCurve> deletePeak(int index, bool freeCurve = true);
    void deleteAllPeaks();
    // Makes the components an exact copy of `other`'s: the same classes, values, limits, fixed flags
    // and expressions, and its axis; not its data (MultiPeakCopy.cpp).
    void copyComponentsFrom(const TMultiPeakCurve& other);
    // Swaps two valid, different components; each keeps its expressions.
    void exchangePeaks(int index1, int index2);
    TCurve* getPeak(int index) const;
    int peakCount() const { return int(peaks_.size()); }
    // Global index of coefficient `coefIdx` of component `peakIdx`, or -1.
    int getIndex(int peakIdx, int coefIdx) const;
    // The component of global coefficient `index` and its index inside that component; -1 outside
    // 0..coefCount-1.
    int peakOf(int index) const;
    int coefInPeak(int index) const;
    // "pos1", "amp2": the expression name of a global coefficient ("" outside the range).
    std::string getCoefExp(int index) const;

    // --- calculated coefficients (CoefExpressions.cpp) --------------------------------------------

    // Stores the text only; it is compiled by the next compileExpressions.
    void setCoefCalc(int index, std::string_view exp);
    std::string getCoefCalcExp(int index) const;
    bool isCalculated(int index) const;
    // Evaluates the compiled expression and stores its value unless it is NaN. Evaluation errors
    // propagate.
    void calculateCoef(int index);
    // Recompiles every expression; returns the first compile error ("" when all compiled). The
    // failing coefficient and all after it are left without compiled expression.
    std::string compileExpressions();
    // A compiled expression for `expr` (converted first), none for blank text.
    TCompiledExpression compileExpression(std::string_view expr) const;
    // The same with further variables known to this compilation only (the variables of a scan point):
    // name and the storage the expression reads. A name that is no identifier is left out.
    TCompiledExpression compileExpression(std::string_view expr,
                                          const std::vector<std::pair<std::string, double*>>& variables) const;
    // The value of a one-off expression.
    double evaluateExpression(std::string_view expr) const;
    // A value the expressions read by name beside the coefficients (a coefficient of the same name
    // wins): the fit window's place of a region in its list ("index"). It lives with this model
    // through every recompile; it is no part of the model's text nor of copyComponentsFrom, so an undo
    // or a copied fit does not carry it elsewhere. Setting a new name recompiles nothing; removing one
    // recompiles the expressions, which then fail where they read it.
    void setVariable(std::string_view name, double value);
    void removeVariable(std::string_view name);
    // By lower-case name.
    const std::map<std::string, double>& variables() const { return variables_; }
    // The text actually compiled: comment from "'" dropped, the words area, areaN and fwhmN turned
    // into area(H,0), area(H,N) and fwhm(H,N). EExpressionError for a bad index or fwhm without one.
    std::string convertExpression(std::string_view expr) const;

    // --- data and coefficient values ------------------------------------------------------------------

    // False when an independent parameter holds a value beyond one of its finite limits.
    bool checkIndPrmLimits() const;
    // Binds a copy of aWave's points inside its fit range (nullptr: releases the bound wave), copies
    // the wave's stored fit coefficients into the model and updates every component.
    void assignWave(const TWave* aWave);
    // The first min(coefCount, values) global coefficients from `values`.
    void loadCoefs(const std::vector<double>& values);
    // Every global coefficient value, in order.
    void saveCoefs(std::vector<double>& coefs) const;

    // --- curve output -------------------------------------------------------------------------------

    // peak = -1: the model at every point (the wave must have the bound wave's points); otherwise
    // component `peak` alone.
    void fillWave(TWave& out, int peak);
    using TCurve::fillWave;
    // The sum of the non-background (background) components at every X, Fermi edges not applied.
    void fillWaveWithoutBck(TWave& out);
    void fillWaveByBck(TWave& out);
    // The display range: the bound wave's range, each end replaced by its smallest/largest X when not
    // set. False when there is no bound wave with points.
    bool displayRange(double& x1, double& x2) const;
    // The X grid a view draws the model on: the display range at twice the data's point density. A
    // single data point (or a range of zero width) gives that one point; null without bound data.
    std::unique_ptr<TWave> displayGrid();
    // Appends new waves sampled over the display range at the data's mean spacing: the model without
    // backgrounds (showWave), the background sum (showBck), one wave per non-background component
    // (showPeaks, offset by the peak offset when offsetPeaks), coloured from componentColor.
    void makeWaves(std::vector<std::unique_ptr<TWave>>& waves, bool showWave, bool showBck, bool showPeaks,
                   bool offsetPeaks);
    // 1.1 min(Y) - 0.1 max(Y) of the bound wave, 0 when negative or without data.
    double peakOffset() const;
    // The colour of component k (red in the lowest byte).
    static std::uint32_t componentColor(int k);

    // --- text form (MultiPeakText.cpp) ------------------------------------------------------------

    // "PeakType <name>", then one line per coefficient: name, value, True/False, lower, upper and the
    // expression, tab-separated.
    void saveToStringList(StringList& sl) const;
    // Reads from sl[line] up to (not including) the first line starting with "["; `line` is left
    // there. Without merge the model is emptied first. A wave (may be null) updates every created
    // component. Unreadable numbers raise EConvertError; compile errors are left for the caller's
    // compileExpressions.
    void loadFromStringList(const StringList& sl, int& line, const TWave* data, bool merge,
                            TAxis defaultAxis);

private:
    // The components, and for every global coefficient: its component, its index inside that
    // component, its expression text ("" = free or fixed) and the compiled form of that text (none
    // where not calculated). Only the operations above change them, so the five stay in step.
    std::vector<std::unique_ptr<TCurve>> peaks_;
    std::vector<int> peakIndex_;
    std::vector<int> coefIndex_;
    std::vector<std::string> coefCalc_;
    std::vector<TCompiledExpression> coefCalcExpr_;
    std::vector<std::vector<std::string>> calcTextsByPeak() const;

    class PeakLink;
    IPeakInfo* peakInfo() const;
    // The manager's tables are filled on first use: regions that never fit stay small.
    void ensureInitialised() const;
    mutable bool initialised_ = false;
    // Node storage: the evaluator reads the values where they are.
    std::map<std::string, double> variables_;
    void rebuildNumbering();
    // Calculates every calculated coefficient; marks in dirty_ the components whose values changed.
    void calculateAll() noexcept;
    double sumAt(int index, double x, bool byIndex);

    std::unique_ptr<PeakLink> link_;
    // Per component: evaluated by index (TCurveVar), a Fermi edge; and the last Fermi edge (-1: none).
    std::vector<char> byIndex_;
    std::vector<char> fermi_;
    int lastFermi_ = -1;
    // Components whose calculated coefficients changed during an update and need their own update.
    std::vector<char> dirty_;
    // The active Shirley components, and the peaks' sum at the bound wave's points they integrate.
    std::vector<int> activeShirleys_;
    std::vector<double> peakSum_;
    void integratePeaksIntoShirleys();
};

// The component that the text form's "PeakType" token names (lower case), or nullptr. A custom curve
// of that name takes precedence over a built-in one. `modelAxis` serves the composite and the loss
// backgrounds.
std::unique_ptr<TCurve> createComponent(std::string_view token, TAxis defaultAxis, TAxis modelAxis);

// --- fit settings files (FitSettingsFile.cpp) ---------------------------------------------------------

inline constexpr std::string_view fitSettingsHeader = "[Ordexa Fit settings]";

// Writes the header line and the model's text, Windows-1252 (the format's 8-bit code page), CR LF,
// atomically. Characters without a Windows-1252 byte become "?".
void saveFitSettings(const std::filesystem::path& file, const TMultiPeakCurve& model);
// Reads a ".fit" file into the model (a byte-order mark selects UTF-8 or UTF-16, otherwise the bytes
// are Windows-1252 unless they are valid UTF-8). False, and the model untouched, when the first line
// is not the header.
bool loadFitSettings(const std::filesystem::path& file, TMultiPeakCurve& model, bool merge,
                     TAxis defaultAxis);
// The same from the lines of such a file, already decoded.
bool loadFitSettingsLines(const StringList& lines, TMultiPeakCurve& model, bool merge, TAxis defaultAxis);

} // namespace ordexa
