#pragma once
// TCurve: a parametrised function y = f(x) with a named, ordered list of coefficients, each with a
// value, a lower and an upper limit and a fixed flag. The fit varies curves through these
// coefficients; the multi-peak model sums them.
//
// Evaluation (getY, getYbyIndex) is the inner loop of every fit: implementations compute without
// allocating and without throwing.
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TWave;

// What TCurve::getPrm reports. The model (TMultiPeakCurve) also reports on its bound wave: its
// integral, either plain or with linearBackgroundAvgCount end points ("Ends"), and its mesh value.
enum CurvePrm : int {
    prmArea = 0,
    prmFwhm = 1,
    prmDataIntegralPerMesh = -1,
    prmDataIntegralEndsPerMesh = -2,
    prmDataMesh = -3,
    prmDataIntegral = -4,
    prmDataIntegralEnds = -5,
};

class TCurve {
public:
    std::vector<double> coefs;
    std::vector<std::string> coefNames;
    // A deque, so that getCoefFix can hand out a reference to a real bool.
    std::deque<bool> coefFix;
    std::vector<double> coefMin;
    std::vector<double> coefMax;
    std::string name;
    int coefCount = 0;

    // Coefficient j is named names[j], or the letter 'A' + j when fewer names are given. Values
    // start at 0, flags at false, limits at -inf and +inf.
    TCurve(std::string name, const std::vector<std::string>& names, int count);
    virtual ~TCurve();
    TCurve(const TCurve&) = delete;
    TCurve& operator=(const TCurve&) = delete;

    // Accessors by index: nullptr for an index outside 0..coefCount-1.
    virtual double* getCoef(int index);
    // Also nullptr when the name is empty.
    virtual const std::string* getCoefName(int index);
    // The first coefficient whose name equals `name` ignoring letter case, or -1.
    virtual int getCoefIndex(std::string_view coefName);
    virtual bool* getCoefFix(int index);
    virtual double* getCoefMin(int index);
    virtual double* getCoefMax(int index);

    virtual double getY(double x) = 0;
    // The value at the index-th X point of the data of the last update; 0 for shapes that are
    // always evaluated through getY.
    virtual double getYbyIndex(int index) = 0;
    // The partial derivatives of the value with respect to every coefficient, into dyda[0..coefCount-1]:
    // of getYbyIndex(index) for a curve that evaluates by index, of getY(x) otherwise (index -1). A
    // data-dependent shape (a Shirley curve) counts as held fixed. False, with dyda untouched, for a
    // curve that has no closed form (always the same answer for one curve); a fit then differences it.
    virtual bool getDerivatives(double x, int index, double* dyda);
    // getDerivatives together with the value it differentiates (getYbyIndex(index), or getY(x) for
    // index -1) in `value`, exactly as those give it; shapes whose value falls out of their derivative
    // arithmetic override it to spare the fit a second evaluation. `value` is untouched when false.
    virtual bool getValueAndDerivatives(double x, int index, double* dyda, double& value);
    // getValueAndDerivatives at every point 0..n-1 (by index for a curve that evaluates by index,
    // else at X[i]): adds the value to sum[i], writes the derivatives to dyda[i * stride ...] (stride
    // at least coefCount). A shape overrides it where the work shared by all points is worth doing once.
    virtual bool addValuesAndDerivatives(const double* X, int n, bool byIndex, double* sum, double* dyda,
                                         long stride);
    // getYbyIndex(i) (byIndex) or getY(X[i]) added to sum[i] at every point 0..n-1, exactly as those
    // give it.
    virtual void addValues(const double* X, int n, bool byIndex, double* sum);
    // How many evaluations so far failed and gave 0 in place of a value (custom curves); a fit
    // compares counts to see whether a trial's cost rests on such stand-ins.
    virtual long evaluationFailures() const;
    // A CurvePrm: area or full width at half maximum; any other value gives 0. An int, because scan
    // files store the selector as a number.
    virtual double getPrm(int prm) = 0;
    // The data (may be null) or coefficient `coef` (-1 = all) changed.
    virtual void update(const TWave* XSource, int coef);
    // No shape guesses its coefficients from the data.
    virtual void initialGuess(const TWave* data, std::vector<double>& guess);
    // Sets coefficients from a mouse gesture: x and y of the press point, x and y of the pointer.
    // Fewer than four values do nothing.
    virtual void manualDraw(std::span<const double> values);
    virtual bool isBck() const;
    // True only for the independent fit parameter.
    virtual bool isPrm() const;

    // lower[j] and upper[j] where given, else -inf and +inf.
    void loadConstrains(std::span<const double> lower, std::span<const double> upper);
    // Secant search from x0 (and xguess) for an x with f(x) = yf.
    double findXofY(double x0, double xguess, double yf);
    // Full width at half of f(pos); assumes pos is at the maximum.
    double findFWHM(double pos, double fwhmGuess);
    // round((x2 - x1) / step) + 1 points from x1 in steps of `step`, owned by the caller; nullptr
    // for a step of 0, an empty wave when x2 lies on the other side of x1 than the step goes.
    std::unique_ptr<TWave> getWave(double x1, double x2, double step);
    // Y[i] := getY(X[i]) for every point.
    void fillWave(TWave& wave);
    // Sets the fixed flag to `how` on the coefficients that `what` selects: 1 names containing
    // "pos", 2 containing "amp", 4 containing "wid", 8 containing none of the three.
    void fix(int what, bool how);

protected:
    // Sets value and limits of coefficient `index` (used by the shapes' constructors).
    void setCoef(int index, double value, double lower, double upper);
};

} // namespace ordexa
