#pragma once
// Numerical kernels of the line-shape family: the Voigt profile by Humlicek's W4 approximation, the
// Doniach-Sunjic shape, the Gaussian convolution of a sampled shape, and a linear interpolation that
// finds its segment by bisection. None of them allocates.
#include <cstddef>
#include <span>
#include <vector>

namespace ordexa {

class TWave;

namespace lineshape {

inline constexpr double halfPi = 1.5707963267948966;

// Re w(X + iY), the real part of the complex probability function, by Humlicek's four-region
// rational approximation (J. Quant. Spectrosc. Radiat. Transfer 27 (1982) 437, routine W4), with
// the published constants.
double humlicekW4(double X, double Y);

// The Voigt profile of area `area`, Lorentzian FWHM wL and Gaussian FWHM wG at offset d from the
// centre. A Gaussian width of 0 is taken as 1e-6.
double voigt(double d, double area, double wL, double wG);

// The partial derivatives of humlicekW4 with respect to X and Y. They are those of the same rational
// approximation (not of the exact function), so that a fit's gradient belongs to the cost it lowers.
struct W4Slope {
    double dX;
    double dY;
};
W4Slope humlicekW4Slope(double X, double Y);

// The partial derivatives of voigt(d, area, wL, wG) with respect to d, area, wL and wG, in that order.
// Returns voigt(d, area, wL, wG) itself, bit for bit: the fit takes its cost from the same pass.
double voigtDerivatives(double d, double area, double wL, double wG, double out[4]);
// voigt(x[i] - pos, area, wL, wG) added to sum[i] for i in 0..n-1, bit for bit.
void voigtValues(const double* x, std::size_t n, double pos, double area, double wL, double wG, double* sum);
// voigtDerivatives of one profile centred at pos over the points x[0..n-1], the first derivative taken
// with respect to pos rather than d: adds every value to sum[i] (voigt()'s, bit for bit) and writes
// point i's four derivatives to out[stride i .. stride i + 3].
void voigtColumn(const double* x, std::size_t n, double pos, double area, double wL, double wG, double* sum,
                 double* out, long stride);

// The Doniach-Sunjic shape with half width gamma and asymmetry `asym` at signed offset u (the tail
// lies on the positive side of u); height amp at u = 0 when asym = 0.
double doniachSunjic(double u, double amp, double gamma, double asym);
// Its partial derivatives with respect to u, amp, gamma and asym, in that order.
void doniachSunjicDerivatives(double u, double amp, double gamma, double asym, double out[4]);

// The non-zero part of a convolution kernel: taps outside [first, last] are exactly 0.
struct KernelSpan {
    std::size_t first = 0;
    std::size_t last = 0;
};
KernelSpan nonZeroTaps(std::span<const double> kernel);

// out[i] = sum_j k[c] y[j] / sum_j k[c], c = j + half - i clamped to [0, K] (K + 1 = kernel size,
// half = K / 2): the kernel is renormalised at the ends. With `taps` only the j whose tap can be
// non-zero are visited; skipped taps are exactly 0, so the result is the same. `out` must have the
// size of `y` and must not alias it. Fewer than 2 points or an empty kernel copy y to out.
void convolve(std::span<const double> y, std::span<const double> kernel, std::span<double> out);
void convolve(std::span<const double> y, std::span<const double> kernel, const KernelSpan& taps,
              std::span<double> out);

// How interpolateFast may search a wave's X.
enum class XOrder { unsorted, ascending, descending };
XOrder xOrder(const TWave& wave);
// TWave::interpolateByX, to the bit, found by bisection when X is sorted.
double interpolateFast(const TWave& wave, XOrder order, double x);

} // namespace lineshape
} // namespace ordexa
