#pragma once
// The closed-form peak shapes (Lorentzian, Gaussian, their sum and product) and the straight line.
// "pos" is the peak position, "amp" the height, "wid" the full width at half maximum.
//
// The numeric constants are the program's historical ones (0.60056 rather than 1/(2 sqrt(ln 2)),
// 1.570796 and 1.064 for the areas): fitted results must match those users obtained before.
#include "fitting/Curve.h"

#include <cmath>

namespace ordexa {

// Shared by the shapes here and the doublet of the line-shape family.
namespace shape {
inline constexpr double gaussWidthFactor = 0.60056;
inline constexpr double lorentzAreaFactor = 1.570796;
inline constexpr double gaussAreaFactor = 1.064;
inline constexpr double minusLn2 = -0.69314718;

// amp / (1 + (2d/wid)^2), 0 when wid = 0.
double lorentz(double d, double amp, double wid);
// amp * exp(-(d / (0.60056 wid))^2), 0 when wid = 0.
double gauss(double d, double amp, double wid);
// The Gaussian-Lorentzian product at t = (2d/wid)^2 with mixing m (0 Gaussian, 1 Lorentzian),
// unit height.
inline double glProduct(double t, double m) {
    return std::exp((1 - m) * minusLn2 * t) / (m * t + 1);
}
// Partial derivatives of lorentz and gauss with respect to pos (d = x - pos), amp and wid.
void lorentzDerivatives(double d, double amp, double wid, double out[3]);
void gaussDerivatives(double d, double amp, double wid, double out[3]);
// Partial derivatives of glProduct with respect to t and m.
void glProductDerivatives(double t, double m, double& dt, double& dm);
// The empirical area factor of the product shape: area = factor * amp * wid.
double glProductAreaFactor(double m);
} // namespace shape

// The Lorentzian and the Gaussian peak (pos, amp, wid): they differ only in their shape and area
// factor, given by Shape.
template <class Shape>
class TCurvePeak : public TCurve {
public:
    TCurvePeak();
    double getY(double x) override;
    double getYbyIndex(int index) override;
    bool getDerivatives(double x, int index, double* dyda) override;
    // Area: factor * amp * wid; width: the full width at half maximum.
    double getPrm(int prm) override;
    void manualDraw(std::span<const double> values) override;
};

struct LorentzShape {
    static constexpr const char* name = "Lorenz";
    static constexpr double areaFactor = shape::lorentzAreaFactor;
    static double value(double d, double amp, double wid) { return shape::lorentz(d, amp, wid); }
    static void derivatives(double d, double amp, double wid, double out[3]) {
        shape::lorentzDerivatives(d, amp, wid, out);
    }
};

struct GaussShape {
    static constexpr const char* name = "Gauss";
    static constexpr double areaFactor = shape::gaussAreaFactor;
    static double value(double d, double amp, double wid) { return shape::gauss(d, amp, wid); }
    static void derivatives(double d, double amp, double wid, double out[3]) {
        shape::gaussDerivatives(d, amp, wid, out);
    }
};

extern template class TCurvePeak<LorentzShape>;
extern template class TCurvePeak<GaussShape>;
using TCurveLorenz = TCurvePeak<LorentzShape>;
using TCurveGauss = TCurvePeak<GaussShape>;

// Lorentzian plus Gaussian with their own heights and widths: pos, lamp, lwid, gamp, gwid.
class TCurveGLSum : public TCurve {
public:
    TCurveGLSum();
    double getY(double x) override;
    double getYbyIndex(int index) override;
    bool getDerivatives(double x, int index, double* dyda) override;
    double getPrm(int prm) override;
    void manualDraw(std::span<const double> values) override;
};

// Gaussian-Lorentzian product: pos, amp, wid, shape (0 Gaussian .. 1 Lorentzian).
class TCurveGLProd : public TCurve {
public:
    TCurveGLProd();
    double getY(double x) override;
    double getYbyIndex(int index) override;
    bool getDerivatives(double x, int index, double* dyda) override;
    double getPrm(int prm) override;
    void manualDraw(std::span<const double> values) override;
};

// k * x + q.
class TCurveLinear : public TCurve {
public:
    TCurveLinear();
    double getY(double x) override;
    double getYbyIndex(int index) override;
    bool getDerivatives(double x, int index, double* dyda) override;
    // The background line of most fits: its points without a virtual call each.
    bool addValuesAndDerivatives(const double* X, int n, bool byIndex, double* sum, double* dyda,
                                 long stride) override;
    void addValues(const double* X, int n, bool byIndex, double* sum) override;
    // A line has no area: 0 (the model's total area leaves lines out); width 0.
    double getPrm(int prm) override;
    void manualDraw(std::span<const double> values) override;
};

} // namespace ordexa
