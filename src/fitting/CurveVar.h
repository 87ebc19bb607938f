#pragma once
// TCurveVar: one curve class for every fit component that depends on the measured data or needs a
// numerical method, selected by a kind code: backgrounds (linear, Shirley, ranged, composite, Fermi
// edge), line shapes (Voigt, Doniach-Sunjic, Lorentzian and Doniach-Sunjic convolved with a
// Gaussian), spin-orbit doublets and the independent fit parameter.
//
// Data-dependent kinds keep a copy of the data and build their curve in update(); getY and
// getYbyIndex then only interpolate or index. update must have run once with the data before
// getYbyIndex or findMax is used, and before getY for the cached kinds.
#include "waves/Wave.h"
#include "fitting/Axis.h"
#include "fitting/Curve.h"
#include "fitting/LineShapes.h"
#include "fitting/LossBackgrounds.h"

#include <vector>

namespace ordexa {

// The kind codes (saved in no file; the model maps component names to them).
namespace curvekind {
inline constexpr int prm = -1;
inline constexpr int linear = 0;
inline constexpr int shirleyB = 1;
inline constexpr int shirleyK = 2;
inline constexpr int fermiEdgeB = 3;
inline constexpr int fermiEdgeK = 4;
inline constexpr int compBck = 5;
inline constexpr int rangedShirley = 6;
inline constexpr int rangedLinear = 7;
inline constexpr int voigt = 13;
inline constexpr int doniachSunjic = 14;
inline constexpr int doniachSunjicGauss = 15;
inline constexpr int lorentzGauss = 16;
inline constexpr int doubletGL = 17;
inline constexpr int doubletLG = 18;
inline constexpr int doubletVoigt = 19;
inline constexpr int doubletDSG = 20;
// The loss backgrounds (LossBackgrounds.h), all three in the model's axis.
inline constexpr int tougaard = 21;
inline constexpr int tougaard3 = 22;
inline constexpr int shirleyActive = 23;
} // namespace curvekind

class TCurveVar : public TCurve {
public:
    // The unconvolved shape at the data's X (convolved kinds only).
    TWave ds;
    // The data of the last update; its Y holds the cached curve of the kinds that cache one.
    TWave wave;
    // The Gaussian convolution kernel (convolved kinds only).
    std::vector<double> gauss;
    // The end value subtracted from a Shirley curve when it was built.
    double originalOffset = 0;
    const int typ;
    const TAxis axis;

    explicit TCurveVar(int typ, TAxis axis = axisKin);

    double getY(double x) override;
    double getYbyIndex(int index) override;
    // In closed form for every kind except the convolved ones (15, 16, 18, 20). The cached shape of a
    // Shirley or integral background is held fixed; the range of a ranged Shirley takes effect only
    // with new data, so its derivatives are 0 (CurveVarDerivatives.cpp).
    bool getDerivatives(double x, int index, double* dyda) override;
    bool getValueAndDerivatives(double x, int index, double* dyda, double& value) override;
    bool addValuesAndDerivatives(const double* X, int n, bool byIndex, double* sum, double* dyda,
                                 long stride) override;
    void addValues(const double* X, int n, bool byIndex, double* sum) override;
    double getPrm(int prm) override;
    void update(const TWave* XSource, int coef) override;
    void manualDraw(std::span<const double> values) override;
    bool isBck() const override;
    bool isPrm() const override;

    // The X of the local maximum reached by climbing over the points of `wave` from x.
    double findMax(double x);

    // Active Shirley: the model's peaks at every point of the data of the last update (peaks[i] at
    // wave.X[i]); the background's step becomes their running integral. Other kinds ignore it.
    void integratePeaks(const std::vector<double>& peaks);
    // The order in which the active Shirley integrates, for the fit's derivatives.
    const background::TKineticGrid& kineticGrid() const { return grid_; }
    bool isLossBackground() const;

    // The convolution visits only kernel taps that can be non-zero; switching it off visits them
    // all (same values; kept to measure the difference).
    void setSkipZeroTaps(bool skip) { skipZeroTaps_ = skip; }

private:
    void buildCoefficients();
    bool isConvolved() const;
    void computeUnconvolved();
    double doubletVoigtValue(double x);
    double doubletGLValue(double x);
    // The Tougaard integral per unit B at the current C and D.
    const TWave& tougaardValues();

    lineshape::XOrder order_ = lineshape::XOrder::unsorted;
    lineshape::KernelSpan taps_;
    bool skipZeroTaps_ = true;
    // The loss backgrounds' integrals over the data of the last update.
    background::TTougaardIntegral tougaard_;
    background::TKineticGrid grid_;
};

} // namespace ordexa
