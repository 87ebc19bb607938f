#pragma once
// TFitLogic: what the fit view does to a fit model, without widgets. It binds a spectrum and its
// model, lays the model out as grid rows (one per global coefficient), applies what is typed into a
// cell, adds, deletes and moves components, fixes and releases coefficient sets, and writes the status
// texts. (Undo is the document's: every change the view makes is a step of the document's history.) The view shows what this class says; tests
// drive it directly.
//
// The model's data are the part of the spectrum inside its fit range, averaged over `reduction()`
// points and sorted by X. After every change the model's coefficients are stored into the spectrum's
// fit coefficients, so that the spectrum's views and files see them.
#include "data/RegionFit.h"
#include "fitting/Axis.h"
#include "fitting/FitResult.h"
#include "support/TextLines.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordexa {

class IFitMethod;
class TCurve;
class TMultiPeakCurve;
class TWave;

class TFitLogic {
public:
    enum Column { colCoef = 0, colPeakNo, colPeak, colCoefName, colValue, colFix, colMin, colMax, colExpression };
    static constexpr int columnCount = 9;
    static const std::array<const char*, columnCount>& headers();
    // After a fit that estimates them, one more column shows each coefficient's standard error.
    static constexpr int colError = columnCount;

    // Fix/release sets of the popup ("All peaks" 15, "Current peak" 16, "Positions" 1, ...).
    static constexpr int fixCurrentPeak = 16;
    struct FixChoice {
        const char* caption;
        int bits;
    };
    static const std::vector<FixChoice>& fixChoices();

    TFitLogic();
    ~TFitLogic();

    // --- binding -------------------------------------------------------------------------------------

    // Binds the spectrum and its model (both not owned; null detaches). `inverted`: the X axis shows
    // binding energies. The model takes the spectrum's fit coefficients.
    void assign(TWave* source, TMultiPeakCurve* model, bool inverted);
    void detach() { assign(nullptr, nullptr, false); }
    bool attached() const { return model_ != nullptr; }
    TMultiPeakCurve* model() const { return model_; }
    TWave* source() const { return source_; }
    bool inverted() const { return inverted_; }
    bool hasData() const;
    // Rebuilds the model's data from the spectrum (range, reduction, order) and updates it.
    void rebind();
    // Rebinds when something else (the region view's chart) bound the model to other data since.
    void ensureBound();
    // The model's coefficients into the spectrum's fit coefficients.
    void storeCoefs();
    // Recalculates expressions and updates every component after coefficients changed.
    void modelChanged();

    // --- grid ----------------------------------------------------------------------------------------

    // Rows below the header; an empty model keeps one blank row.
    int rowCount() const;
    // The text of a cell with the value's full precision (what an edit starts from); row 1 is the
    // first coefficient.
    std::string cell(int row, int column) const;
    // The text the grid shows: a value rounded for reading ("75.7"), otherwise as cell().
    std::string shownCell(int row, int column) const;
    // Component and coefficient inside it of a row; -1 for none.
    int peakOfRow(int row) const;
    int coefOfRow(int row) const;
    // The first row of a component (0 when there is none).
    int firstRowOf(int peak) const;

    struct Edit {
        bool applied = false;      // the model took the text
        bool valueChanged = false; // coefficient values changed: curves and error need redrawing
        std::string shown;         // what the cell shows afterwards
        bool hasStatus = false;    // the expression status ("OK" or the compile error)
        std::string status;
    };
    // The standard errors of the last fit that estimated them; any change of the model drops them.
    void setUncertainty(const TFitUncertainty& u) { errors_ = u.coef; }
    bool hasErrors() const { return !errors_.empty(); }
    // Applies a typed cell text by the grid's rules; ignored on the header row, the first four
    // columns and for a model without components.
    Edit setCell(int row, int column, std::string_view text);
    // Double-click: toggles the fixed flag (Fix column) or comments the expression in or out.
    Edit toggleCell(int row, int column);

    // --- components ----------------------------------------------------------------------------------

    // Appends a component that is already updated with the data; returns its last row.
    int addComponent(std::unique_ptr<TCurve> component);
    void deleteComponent(int peak);
    void deleteAllComponents();
    // Swaps with the neighbour above (-1) or below (+1); returns the component's new index (the old
    // one when there is no neighbour).
    int shiftComponent(int peak, int direction);
    // Ctrl-drag on the chart: the component follows the gesture.
    void manualDraw(int peak, double x0, double y0, double x1, double y1);

    // --- fixed flags ---------------------------------------------------------------------------------

    // Sets (value true) or clears the fixed flag of a set: fixCurrentPeak names every coefficient of
    // `currentPeak`, other bits go to the model's own selection by coefficient name.
    void applyFix(int bits, bool value, int currentPeak);
    std::vector<bool> fixedFlags() const;
    void setFixedFlags(const std::vector<bool>& flags);
    // "Fit only": fixes everything, releases the chosen set, fixes again what was fixed before; returns
    // the flags to restore after the fit.
    std::vector<bool> prepareFitOnly(int bits, int currentPeak);

    // --- stop threshold and data reduction -------------------------------------------------------------

    int stopExponent() const { return iError_; }
    // How a fit of the bound model runs with `method` (data/RegionFit.h): this stop threshold and
    // reduction.
    TFitSettings fitSettings(const IFitMethod& method, bool quickPosition) const;
    // 1..11; 11 means never.
    void setStopExponent(int e);
    std::string stopText() const;
    double derrStop() const;
    int reduction() const { return iReduce_; }
    // 1..10; rebinds the model's data.
    void setReduction(int r);
    std::string reductionText() const;

    // --- status texts --------------------------------------------------------------------------------

    static std::string errText(double err);
    std::string errPerNText(double err) const;
    static std::string dErrText(double derr);
    static std::string iterationText(int iteration);
    // "AreaOfPeak ..." and "AreaOfAllPeaks ..." of a row's component.
    std::string peakAreaText(int peak) const;
    std::string totalAreaText() const;
    std::string areaText() const;
    // The value of an expression over the model with all its digits (also into `value`), or the
    // error message (ok false); `variables` are names it may use besides the model's (a scan
    // point's angles and energies).
    std::string evaluate(std::string_view expression, bool& ok,
                         const std::vector<std::pair<std::string, double*>>& variables = {},
                         double* value = nullptr) const;

private:
    TWave* source_ = nullptr;
    TMultiPeakCurve* model_ = nullptr;
    const TWave* bound_ = nullptr;
    bool inverted_ = false;
    int iError_ = 4;
    int iReduce_ = 1;
    std::vector<TCoefError> errors_;
    TAxis axis() const;
};

// The grid's number parsing: a plain decimal number ("1.5", "-2e3"); false for anything else,
// "inf" and "nan" included.
bool parseCellNumber(std::string_view text, double& value);

} // namespace ordexa
