// Parameters, sizes, axes and the pixel-to-angle mapping of the scan image projections. Sizes come
// from user parameters and files, so every one is checked before anything is allocated.
#include "data/XPD.h"
#include "data/XPDImage.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"
#include "waves/Wave.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kElectronCharge = 1.602e-19;

// Every refusal in this file goes through here, so a caller can tell a size or range the
// parameters cannot give by the one EOrdexaError prefix "cannot compute image: ".
[[noreturn]] void cannotCompute(const std::string& why) {
    throw EOrdexaError("cannot compute image: " + why);
}

// A Boolean or text form value counts as set when its trimmed text compares equal to "true" under
// sameTextAscii or when it reads as a nonzero number; any other kind counts only by its number,
// with 0 as the fallback passed to toReal.
bool frmFlag(const TXPD& x, int field) {
    const TFrmValue v = x.getFrmVar(field);
    if (v.kind() == TFrmValue::Kind::Boolean || v.kind() == TFrmValue::Kind::Text)
        return sameTextAscii(trimView(v.toText()), "true") || v.toReal(0) != 0;
    return v.toReal(0) != 0;
}

// round(span·e/step) as a pixel index, checked: a zero or not finite step, a negative span or one
// beyond the pixel budget cannot make an image.
int lastIndex(double span, double step, int e, const char* axis) {
    // The negated comparison rejects both 0 and NaN, and the finiteness test rejects infinities,
    // so the division below always has a usable step.
    if (!(step != 0) || !std::isfinite(step))
        cannotCompute(std::string("the ") + axis + " step is " + formatGeneral(step));
    // Example: span 60, expansion 4, step 2 give n = 120, i.e. pixels 0..120. A span that runs
    // against its step's sign gives a negative n and is refused.
    const double n = std::round(span * e / step);
    if (!std::isfinite(n) || n < 0)
        cannotCompute(std::string("the ") + axis + " range " + formatGeneral(span) + " does not run in the direction of its step " + formatGeneral(step));
    // Checked while still a double, so the int conversion below cannot overflow.
    if (n >= double(maxImagePixels))
        cannotCompute(std::string("the ") + axis + " axis would need " + formatGeneral(n + 1) + " pixels");
    return int(n);
}

// On a binding-energy axis the kinetic energy is the excitation minus the axis value: excitation
// 100, energy 30 give 70.
double kineticOf(double energy, bool binding, double excitation) {
    return binding ? excitation - energy : energy;
}

// True as soon as any polar row, azimuth point and region slot holds a wave; an empty Waves also
// reads as no spectrum.
bool hasAnySpectrum(const TXPD& x) {
    for (const auto& row : x.Waves)
        for (const auto& point : row)
            for (const auto& w : point)
                if (w)
                    return true;
    return false;
}

} // namespace

TImageParams TImageParams::fromItem(const TXPD& x) {
    TImageParams p;
    p.plot = x.getFrmInt(frPlot, 0);
    const double expand = x.getFrmFloat(frExpand, 1);
    // NaN falls back to 1; otherwise rounded and clamped: 0.4 rounds to 0 and becomes 1, 7.6
    // becomes 8, 35 becomes 20.
    p.expand = std::isnan(expand) ? 1 : int(std::clamp(std::round(expand), 1.0, 20.0));
    // Only the value exactly 1 selects the absolute colour range; any other number keeps the
    // relative one.
    p.absoluteRange = x.getFrmInt(frRange, 0) == 1;
    p.rMin = x.getFrmFloat(frRMin, 0);
    p.rMax = x.getFrmFloat(frRMax, 100);
    p.aMin = x.getFrmFloat(frAMin, 0);
    p.aMax = x.getFrmFloat(frAMax, 1);
    p.az1 = x.getFrmFloat(frAz1, 0);
    p.az2 = x.getFrmFloat(frAz2, 60);
    // Read with default 0 so that an unset field and an explicit 0 both turn into a full 360°
    // sector.
    p.rangeWidth = x.getFrmFloat(frRW, 0);
    if (p.rangeWidth == 0)
        p.rangeWidth = 360;
    p.mirror = frmFlag(x, frMirror);
    p.rotation = x.getFrmFloat(frRot, 0);
    p.gamma = x.getFrmFloat(frGamma, 0);
    p.interpolation = x.getFrmInt(frInterpol, 1);
    p.palette = x.getFrmInt(frPal, 0);
    p.xNorm = frmFlag(x, frXnorm);
    p.yNorm = frmFlag(x, frYnorm);
    p.feNorm = frmFlag(x, frFEnorm);
    p.fePos = x.getFrmVar(frFEpos).toText();
    p.feWid = x.getFrmFloat(frFEwid, 0);
    p.xHighPass = frmFlag(x, frXHP);
    p.xHighPassWidth = x.getFrmFloat(frXHPw, 0);
    p.yHighPass = frmFlag(x, frYHP);
    p.yHighPassWidth = x.getFrmFloat(frYHPw, 0);
    p.xSmooth = frmFlag(x, frXS);
    p.xSmoothWidth = x.getFrmFloat(frXSw, 0);
    p.ySmooth = frmFlag(x, frYS);
    p.ySmoothWidth = x.getFrmFloat(frYSw, 0);
    p.kmax = x.getFrmFloat(frkmax, 0);
    // 0 and NaN become 2 Å⁻¹; a negative kmax is kept as it is.
    if (p.kmax == 0 || std::isnan(p.kmax))
        p.kmax = 2;
    // The NaN default lets a missing field be told apart from a stored value, so only a missing or
    // NaN work function becomes 5.22.
    p.workFunction = x.getFrmFloat(frWF, TWave::NaN);
    if (std::isnan(p.workFunction))
        p.workFunction = 5.22;
    p.polComp = x.getFrmFloat(frPolComp, 0);
    // Values below -9 and NaN both read as no compensation.
    if (p.polComp < -9 || std::isnan(p.polComp))
        p.polComp = 0;
    return p;
}

std::string imagePlotCaption(const TXPD& x, int plot) {
    switch (plot) {
    case ipCartesian:
        return "Cartesian";
    case ipPolar:
        return "Polar";
    case ipPizza:
        return "Full Pizza";
    case ipEnergyAzimuth:
        return "E vs. " + x.AzTitle;
    case ipEnergyPolar:
        return "E vs. " + x.PolTitle;
    case ipEnergyMomentum:
        return "E vs. k||";
    case ipMomentum:
        return "k||x vs. k||y";
    default:
        return "";
    }
}

TImageGeometry::TImageGeometry(const TXPD& x, const TImageParams& params, int width, int height)
    : p_(params), plot_(params.plot) {
    if (plot_ < 0 || plot_ >= imagePlotCount)
        cannotCompute("there is no projection " + formatInt(plot_) + " (0 to 6)");
    // The product is formed in long long so two large ints cannot overflow before the budget
    // check; a 0 in either side passes here and is checked again at the end once the real size is
    // known.
    if (width < 0 || height < 0 || (long long)width * height > maxImagePixels)
        cannotCompute("the size " + formatInt(width) + " x " + formatInt(height) + " is not possible");
    const TXPSRegion* region = x.getRegion(x.reg);
    if (!region)
        cannotCompute("the scan has no region " + formatInt(x.reg + 1));
    polStart_ = x.polStart;
    polEnd_ = x.polEnd;
    azStart_ = x.azStart;
    azEnd_ = x.azEnd;
    polA_ = x.polA;
    azA_ = x.azA;
    binding_ = region->AxisBind;
    excitation_ = region->EExcit;
    // Leaving here keeps lastCol_ and lastRow_ at 0, giving the 1 x 1 image, after the grid ranges
    // above were still recorded for mapKey and sample.
    if (!hasAnySpectrum(x)) {
        empty_ = true; // a 1 x 1 image without a value
        return;
    }

    const int e = p_.expand;
    if (isCircle()) {
        setCircle(x, width, height);
    } else {
        // True for projections 3, 4 and 5: the circle plots took the other branch, so only the
        // Cartesian one runs azimuth along X.
        const bool energyMap = plot_ != ipCartesian;
        if (energyMap) {
            lastCol_ = lastIndex(region->EEnd - region->EStart, region->EStep, e, "energy");
            x0_ = region->EStart;
            // One grid step spread over `e` pixels: an energy step of 0.5 eV at expansion 5 gives
            // 0.1 eV per pixel.
            dx_ = region->EStep / e;
            dimX_.caption = binding_ ? "Binding energy" : "Kinetic energy";
            dimX_.reverse = binding_;
            prms_[0] = region->EStart;
            prms_[1] = region->EStep;
        } else {
            lastCol_ = lastIndex(x.azEnd - x.azStart, x.azStep, e, "azimuth");
            x0_ = x.azStart;
            dx_ = x.azStep / e;
            dimX_.caption = x.AzTitle;
            prms_[0] = x.azStart;
            prms_[1] = x.azStep;
        }
        if (plot_ == ipEnergyAzimuth) {
            lastRow_ = lastIndex(x.azEnd - x.azStart, x.azStep, e, "azimuth");
            y0_ = x.azStart;
            dy_ = x.azStep / e;
            dimY_.caption = x.AzTitle;
        } else if (plot_ == ipEnergyMomentum) {
            // The momentum step: the free-electron momentum at the lowest kinetic energy and the
            // largest polar angle, a hundredth of it per row.
            const double eMin = std::min(kineticOf(region->EStart, binding_, excitation_),
                                         kineticOf(region->EEnd, binding_, excitation_));
            // For a lowest kinetic energy below the work function the square root is NaN, and a
            // polar range at or below 0° makes the sine non-positive; both are refused by the
            // check after.
            const double q = std::sin(std::max(x.polStart, x.polEnd) / kDegPerRad) * 1.278e17 *
                             std::sqrt((eMin - p_.workFunction) * kElectronCharge);
            if (!(q > 0) || !std::isfinite(q))
                cannotCompute("no momentum range at the lowest kinetic energy " + formatGeneral(eMin) +
                              " eV, work function " + formatGeneral(p_.workFunction) + " eV and polar angles up to " +
                              formatGeneral(std::max(x.polStart, x.polEnd)));
            // kmax in Å⁻¹ times 1e10 is the same momentum in 1/m, the unit of q; kmax 2, expansion
            // 1 and q 2e8 give 100 rows.
            const double rows = std::round(e * 1e10 * p_.kmax / q);
            if (!std::isfinite(rows) || rows < 0 || rows >= double(maxImagePixels))
                cannotCompute("the momentum axis up to " + formatGeneral(p_.kmax) + " would need " +
                              formatGeneral(rows + 1) + " pixels");
            lastRow_ = int(rows);
            y0_ = 0;
            // Momentum per pixel in 1/m, starting at 0 on row 0; sample() multiplies the row by
            // it.
            dy_ = q / e;
            dimY_.caption = "k||";
            dimY_.start = 0;
            // The axis is labelled in Å⁻¹ from kmax rather than from dy_, and the guard keeps a
            // single-row image from dividing by 0.
            dimY_.step = lastRow_ > 0 ? p_.kmax / lastRow_ : p_.kmax;
            prms_[2] = 0;
            prms_[3] = q;
        } else {
            lastRow_ = lastIndex(x.polEnd - x.polStart, x.polStep, e, "polar");
            y0_ = x.polStart;
            dy_ = x.polStep / e;
            dimY_.caption = x.PolTitle;
            if (plot_ == ipCartesian) {
                prms_[2] = x.polStart;
                prms_[3] = x.polStep;
            }
        }
        // The angle-along-energy maps store the identity scale in PizzaPrms.
        if (plot_ == ipEnergyAzimuth || plot_ == ipEnergyPolar)
            prms_[0] = 0, prms_[1] = 1, prms_[2] = 0, prms_[3] = 1;
        // Asked for another size: the same data spread over that many pixels.
        if (width > 0) {
            // Keeps the data span and spreads it over the asked width: 200 columns of 0.1 (span
            // 20) asked as width 101 become 100 steps of 0.2; width 1 gives step 0.
            const double span = lastCol_ * dx_;
            lastCol_ = width - 1;
            dx_ = lastCol_ > 0 ? span / lastCol_ : 0;
        }
        if (height > 0) {
            const double span = lastRow_ * dy_;
            lastRow_ = height - 1;
            dy_ = lastRow_ > 0 ? span / lastRow_ : 0;
            // The momentum axis has to be relabelled for the new row count, since its step comes
            // from kmax and not from dy_.
            if (plot_ == ipEnergyMomentum)
                dimY_.step = lastRow_ > 0 ? p_.kmax / lastRow_ : p_.kmax;
        }
        dimX_.start = x0_;
        dimX_.step = dx_;
        // The momentum map keeps the Å⁻¹ axis set above instead of the 1/m pixel step.
        if (plot_ != ipEnergyMomentum) {
            dimY_.start = y0_;
            dimY_.step = dy_;
        }
    }
    // This final check also covers the circle sizes and a resize where only one side was given.
    if ((long long)(lastCol_ + 1) * (lastRow_ + 1) > maxImagePixels)
        cannotCompute("an image of " + formatInt(lastCol_ + 1) + " x " + formatInt(lastRow_ + 1) + " pixels is too large");
}

void TImageGeometry::setCircle(const TXPD& x, int width, int height) {
    const int e = p_.expand;
    // Without an asked size the circle is 70·e + 1 pixels a side: expansion 2 gives 141 x 141 with
    // the centre at 70.
    lastCol_ = width > 0 ? width - 1 : 70 * e;
    lastRow_ = height > 0 ? height - 1 : 70 * e;
    cx_ = lastCol_ / 2.0;
    cy_ = lastRow_ / 2.0;
    // The picture's radius for the largest angle or momentum keeps a small margin to the edge.
    const int side = std::min(lastCol_, lastRow_);
    // Side 140 gives radius 67.9; a tiny side such as 6 would give 0.9, so a quarter of the side
    // (1.5) is taken instead.
    double radius = side / 2.0 - 2.1;
    if (radius < side / 4.0)
        radius = side / 4.0;
    // The full radius stands for kmax in the momentum map and for the largest polar angle
    // otherwise, so perPixel_ is data per pixel of distance.
    const double full = plot_ == ipMomentum ? p_.kmax : x.polEnd;
    perPixel_ = radius > 0 ? full / radius : 0;
    prms_[0] = 0;
    // Stored before the momentum map scales perPixel_ to 1/m, so PizzaPrms keeps Å⁻¹ or degrees
    // per pixel.
    prms_[1] = perPixel_;
    prms_[2] = 0;
    prms_[3] = 360;
    double half, step;
    if (plot_ == ipMomentum) {
        half = p_.kmax;
        perPixel_ *= 1e10; // momentum in 1/m
        dimX_.caption = "k||x";
        dimY_.caption = "k||y";
        // Without a cursor wave or with NaN bounds momentumEnergy_ stays 0, which sample() and
        // pixelOf() then treat as at or below the work function.
        if (const TWave* w = x.getWaveByIndex(x.az, x.pol, x.reg); w && !std::isnan(w->x1) && !std::isnan(w->x2))
            momentumEnergy_ = kineticOf((w->x1 + w->x2) / 2, binding_, excitation_);
    } else {
        half = std::sin(x.polEnd / kDegPerRad);
    }
    // Side 140 with half 1 gives step 1/70, and the axes then start at -step·70 = -1.
    step = side > 0 ? 2 * half / side : 0;
    // A zero side or a non-finite half leaves unit axes rather than a zero or infinite step.
    if (step == 0 || !std::isfinite(step)) {
        dimX_.start = dimY_.start = 0;
        dimX_.step = dimY_.step = 1;
    } else {
        dimX_.start = -step * lastCol_ / 2;
        dimY_.start = -step * lastRow_ / 2;
        dimX_.step = dimY_.step = step;
    }
}

// Maps a turn angle into the measured sector: with width 60 and no mirror, 150° gives folded 30
// and returns halfway from az1 to az2; with mirror, 90° gives folded 90, reflected to 30.
double TImageGeometry::foldAzimuth(double phi, bool& valid) const {
    phi = std::fmod(phi, 360);
    if (phi < 0)
        phi += 360;
    const double w = p_.rangeWidth;
    double folded;
    if (p_.mirror) {
        const double u = phi / (2 * w);
        folded = (u - std::trunc(u)) * 2 * w;
        if (folded > w)
            folded = 2 * w - folded;
    } else {
        const double u = phi / w;
        folded = (u - std::trunc(u)) * w;
    }
    // A NaN angle fails both comparisons, so such a pixel is outside the sector.
    valid = folded >= 0 && folded <= w;
    return p_.az1 + folded / w * (p_.az2 - p_.az1);
}

// The cache compares this vector whole, so each value that changes which grid point or divisor a
// pixel reads appears here, including the grid's steps and shape from the scan.
std::vector<double> TImageGeometry::mapKey(const TXPD& x) const {
    return {double(plot_), empty_ ? 1.0 : 0.0, double(lastCol_), double(lastRow_), prms_[0], prms_[1], prms_[2],
            prms_[3], x0_, dx_, y0_, dy_, cx_, cy_, perPixel_, polStart_, polEnd_, azStart_, azEnd_, polA_, azA_,
            binding_ ? 1.0 : 0.0, excitation_, momentumEnergy_, double(p_.expand), p_.az1, p_.az2, p_.rangeWidth,
            p_.mirror ? 1.0 : 0.0, p_.rotation, p_.kmax, p_.workFunction, double(p_.interpolation), p_.polComp,
            x.polStep, x.azStep, double(x.getWaveCount()), double(x.getMaxAzCount())};
}

bool TImageGeometry::pixelOf(double polar, double azimuth, double& column, double& row) const {
    column = row = TWave::NaN;
    if (empty_)
        return false;
    if (isCircle()) {
        double distance;
        if (plot_ == ipMomentum) {
            // At or below the work function the free-electron momentum has no real value, so no
            // point shows.
            if (momentumEnergy_ <= p_.workFunction || !(perPixel_ > 0))
                return false;
            const double k = std::sin(polar / kDegPerRad) *
                             (std::sqrt((momentumEnergy_ - p_.workFunction) * kElectronCharge) * 1.279e19);
            distance = k / perPixel_;
        } else {
            if (!(perPixel_ > 0))
                return false;
            distance = polar / perPixel_;
        }
        double phi = azimuth;
        if (plot_ != ipPolar) {
            // The first sector shows the measured one as it is.
            if (p_.az2 == p_.az1)
                return false;
            // Scales the measured sector onto the first displayed one: az1 0, az2 60, range width
            // 120 put azimuth 30 at phi 60.
            phi = (azimuth - p_.az1) / (p_.az2 - p_.az1) * p_.rangeWidth;
        }
        // Inverse of sample(), where phi is minus the screen angle plus the rotation; the row is
        // subtracted because rows count downwards from the centre.
        const double angle = -(phi - p_.rotation) / kDegPerRad;
        column = cx_ + distance * std::cos(angle);
        row = cy_ - distance * std::sin(angle);
        return std::isfinite(column) && std::isfinite(row);
    }
    switch (plot_) {
    case ipCartesian:
        // A zero step gives an infinity here, which the finiteness test turns into false.
        column = (azimuth - x0_) / dx_;
        row = (polar - y0_) / dy_;
        return std::isfinite(column) && std::isfinite(row);
    case ipEnergyAzimuth:
        // Only the row is known; the column stays NaN since the point covers the whole energy row.
        row = (azimuth - y0_) / dy_;
        return std::isfinite(row);
    case ipEnergyPolar:
        row = (polar - y0_) / dy_;
        return std::isfinite(row);
    // Also reached by the energy-momentum map, which has no fixed row for an angle.
    default:
        return false;
    }
}

TPixelSample TImageGeometry::sample(int column, int row) const {
    TPixelSample s;
    if (empty_)
        return s;
    if (isCircle()) {
        // cy_ - row makes rows above the centre positive, the same sense pixelOf() uses.
        const double distance = std::hypot(column - cx_, cy_ - row);
        if (plot_ == ipMomentum) {
            const double k = distance * perPixel_;
            if (momentumEnergy_ <= p_.workFunction) {
                s.polar = 0;
            } else {
                const double arg = k / (std::sqrt((momentumEnergy_ - p_.workFunction) * kElectronCharge) * 1.279e19);
                if (std::fabs(arg) > 1)
                    return s; // beyond the free-electron limit
                s.polar = std::asin(arg) * kDegPerRad;
            }
        } else {
            s.polar = distance * perPixel_;
        }
        // Screen angle from the +x axis, negated and shifted by the rotation.
        double phi = -std::atan2(cy_ - row, column - cx_) * kDegPerRad + p_.rotation;
        bool inSector = true;
        if (plot_ == ipPolar) {
            // Whole turns only, so that a huge rotation or start cannot keep the loops going.
            if (std::fabs(phi - azStart_) > 720)
                phi = azStart_ + std::fmod(phi - azStart_, 360);
            // Each loop moves at most four turns, enough after the reduction above to bring phi
            // into [azStart, azEnd] when that range allows; otherwise the range test below marks
            // the pixel invalid.
            for (int i = 0; phi < azStart_ && i < 4; ++i)
                phi += 360;
            for (int i = 0; phi > azEnd_ && i < 4; ++i)
                phi -= 360;
        } else {
            phi = foldAzimuth(phi, inSector);
        }
        s.azimuth = phi;
        // A pixel shows a value only inside the sector and inside the grid's polar and azimuth
        // ranges.
        s.valid = inSector && s.polar >= polStart_ && s.polar <= polEnd_ && phi >= azStart_ && phi <= azEnd_;
        return s;
    }
    switch (plot_) {
    case ipCartesian:
        s.azimuth = x0_ + column * dx_;
        s.polar = y0_ + row * dy_;
        s.valid = s.polar >= polStart_ && s.polar <= polEnd_ && s.azimuth >= azStart_ && s.azimuth <= azEnd_;
        return s;
    case ipEnergyAzimuth:
        s.energy = x0_ + column * dx_;
        s.azimuth = y0_ + row * dy_;
        // The energy map cuts the grid at the cursor, so the polar angle is the cursor's for every
        // pixel.
        s.polar = polA_;
        // No range check here: energy and azimuth are used as the map computes them.
        s.valid = true;
        return s;
    case ipEnergyPolar:
        s.energy = x0_ + column * dx_;
        s.polar = y0_ + row * dy_;
        s.azimuth = azA_;
        s.valid = true;
        return s;
    case ipEnergyMomentum: {
        s.energy = x0_ + column * dx_;
        s.azimuth = azA_;
        const double k = row * dy_;
        const double kinetic = kineticOf(s.energy, binding_, excitation_);
        const double arg = k / (1.28e19 * std::sqrt((kinetic - p_.workFunction) * kElectronCharge));
        // Written as a negated test so a NaN argument, from a kinetic energy below the work
        // function, also leaves the pixel invalid.
        if (!(std::fabs(arg) <= 1))
            return s;
        s.polar = std::asin(arg) * kDegPerRad;
        s.valid = true;
        return s;
    }
    default:
        return s;
    }
}

} // namespace ordexa
