// Scan images: the pixel values of the current region, the pixel map that lets a redraw read only
// the grid, drawing through a standard palette, and the 2-D wave of the same data.
#include "data/XPDImage.h"

#include "data/Palettes.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"
#include "waves/Double2DWave.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace ordexa {

namespace {

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// Reports the share of rows done at most every 100 ms; a user break ends the computation.
class RowProgress {
public:
    RowProgress(IProgress* progress, int rows) : progress_(progress), rows_(rows) {}
    void row(int done) {
        if (!progress_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(100))
            return;
        last_ = now;
        if (isUserBreak(progress_->FitEvent(100.0 * done / rows_)))
            throw EUserBreak("User break");
    }

private:
    IProgress* progress_;
    int rows_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// cos(θ)^polComp, what every pixel is divided by.
double polarCompensation(double polar, double polComp) {
    return std::pow(std::cos(polar * 3.141 / 180), polComp);
}

// The model indexes of the position and width of the Fermi edge peak chosen by number, when the
// compensation reads them from each spectrum's fit.
struct FermiFromFit {
    bool on = false;
    int pos = -1;
    int wid = -1;
};

FermiFromFit fermiFromFit(TXPSRegion& region, TImageParams& p) {
    FermiFromFit f;
    if (!p.feNorm || !sameTextAscii(trimView(p.fePos), "fit"))
        return f;
    TMultiPeakCurve& model = region.fitcurve;
    const double number = std::round(p.feWid);
    if (!(number >= 1 && number <= model.peakCount())) {
        p.feNorm = false;
        return f;
    }
    const int peak = int(number) - 1;
    TCurve* curve = model.getPeak(peak);
    f.on = true;
    f.pos = model.getIndex(peak, curve->getCoefIndex("pos"));
    f.wid = model.getIndex(peak, curve->getCoefIndex("wid"));
    return f;
}

// Characters 3..12 of the "le" text as the equalisation mode.
int equalizationMode(const std::string& text) {
    int mode = 0;
    if (text.size() > 2 && tryParseInt(trimView(std::string_view(text).substr(2, 10)), mode))
        return mode;
    return 0;
}

bool startsWithLe(const std::string& text) {
    return text.size() >= 2 && (text[0] == 'l' || text[0] == 'L') && (text[1] == 'e' || text[1] == 'E');
}

} // namespace

// --- pixel map -------------------------------------------------------------------------------------------

TImagePixelMap::TImagePixelMap(const TXPD& x, const TImageGeometry& geometry, const TImageParams& params)
    : width_(geometry.lastColumn() + 1), height_(geometry.lastRow() + 1), gridStride_(x.getMaxAzCount() + 2) {
    const std::size_t n = std::size_t(width_) * std::size_t(height_);
    entries_.resize(n);
    if (params.polComp != 0)
        compensation_.assign(n, 1.0);
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c) {
            const TPixelSample s = geometry.sample(c, r);
            if (!s.valid)
                continue;
            const TGridStencil stencil = x.gridStencil(s.polar, s.azimuth, params.interpolation);
            if (!stencil.valid)
                continue;
            const std::size_t i = std::size_t(r) * std::size_t(width_) + std::size_t(c);
            Entry& e = entries_[i];
            e.cell = std::uint32_t(stencil.pol * gridStride_ + stencil.az) | kValid |
                     (stencil.alongAz ? kAlongAz : 0) | (stencil.alongPol ? kAlongPol : 0);
            e.fa = float(stencil.fa);
            e.fb = float(stencil.fb);
            if (!compensation_.empty())
                compensation_[i] = polarCompensation(s.polar, params.polComp);
        }
}

TImagePixelMap::Grid TImagePixelMap::readGrid(TXPD& x) {
    Grid g;
    g.rows = x.getWaveCount();
    g.points = x.getMaxAzCount();
    g.values.assign(std::size_t(g.rows + 2) * std::size_t(g.points + 2), TWave::NaN);
    for (int p = 0; p < g.rows; ++p)
        for (int a = 0; a < x.getWaveCount(p); ++a)
            g.values[std::size_t(p) * std::size_t(g.points + 2) + std::size_t(a)] =
                x.getPoint(a, p, x.reg, x.fitpeak, x.fitprm);
    return g;
}

void TImagePixelMap::apply(const Grid& grid, std::vector<std::vector<float>>& rows) const {
    if (grid.points + 2 != gridStride_ || grid.values.size() < std::size_t(grid.rows + 2) * std::size_t(gridStride_))
        throw EOrdexaError("The grid does not have the shape of the image's pixel map");
    rows.resize(std::size_t(height_));
    const double* values = grid.values.data();
    const int stride = gridStride_;
    // Grid indexes are folded into the cell: the stencil reads values[a + p·stride].
    const auto valueAt = [values, stride](int a, int p) { return values[std::size_t(p) * std::size_t(stride) + std::size_t(a)]; };
    for (int r = 0; r < height_; ++r) {
        std::vector<float>& row = rows[std::size_t(r)];
        row.resize(std::size_t(width_));
        const std::size_t base = std::size_t(r) * std::size_t(width_);
        for (int c = 0; c < width_; ++c) {
            const Entry& e = entries_[base + std::size_t(c)];
            if (!(e.cell & kValid)) {
                row[std::size_t(c)] = kNoValue;
                continue;
            }
            TGridStencil s;
            s.valid = true;
            s.az = int(e.cell & kCellMask);
            s.pol = 0;
            s.fa = e.fa;
            s.fb = e.fb;
            s.alongAz = (e.cell & kAlongAz) != 0;
            s.alongPol = (e.cell & kAlongPol) != 0;
            double v = evaluateStencil(s, valueAt);
            if (!compensation_.empty())
                v /= compensation_[base + std::size_t(c)];
            row[std::size_t(c)] = std::isnan(v) ? kNoValue : toPixelValue(v);
        }
    }
}

// --- computeImage ----------------------------------------------------------------------------------------

void computeImage(TXPD& x, IProgress* progress, int width, int height, TDimInfo* axisX, TDimInfo* axisY) {
    TXPSRegion* region = x.getRegion(x.reg);
    if (!region)
        return;
    TImageParams p = TImageParams::fromItem(x);
    const FermiFromFit fit = fermiFromFit(*region, p);
    const TImageGeometry geometry(x, p, width, height);

    const int regions = x.regionCount();
    x.PizzaPrms.resize(std::size_t(regions) * 8, 0.0);
    double* prms = x.PizzaPrms.data() + std::size_t(x.reg) * 8;
    prms[0] = 1e100;
    prms[1] = -1e100;
    prms[2] = geometry.lastColumn();
    prms[3] = geometry.lastRow();
    for (int i = 0; i < 4; ++i)
        prms[4 + i] = geometry.axisParams()[i];
    if (axisX)
        *axisX = geometry.dimX();
    if (axisY)
        *axisY = geometry.dimY();
    x.ImgData.resize(std::size_t(regions));
    auto& rows = x.ImgData[std::size_t(x.reg)];
    rows.assign(std::size_t(geometry.lastRow() + 1), std::vector<float>(std::size_t(geometry.lastColumn() + 1), kNoValue));
    if (geometry.empty())
        return;

    const int plot = geometry.plot();
    if (geometry.readsGrid()) {
        x.clearArea();
        x.computeArea();
        if (geometry.isCircle()) {
            // Filtering the grid rather than the pixels keeps the filters' cost independent of the size.
            if (p.xSmooth)
                x.smoothArea(p.xSmoothWidth / 2, 0, false);
            if (p.xHighPass)
                x.smoothArea(p.xHighPassWidth / 2, 0, true);
        }
    }
    if (p.feNorm && startsWithLe(p.fePos))
        x.localEqualization(p.feWid, equalizationMode(p.fePos));

    RowProgress rowProgress(progress, int(rows.size()));
    if (geometry.readsGrid()) {
        const TImagePixelMap map(x, geometry, p);
        map.apply(TImagePixelMap::readGrid(x), rows);
        rowProgress.row(int(rows.size()));
    } else {
        // A position that is not a number has no edge to compensate.
        const double fixedPos = strToFloatDefEx(trimView(p.fePos), TWave::NaN);
        const bool fermi = p.feNorm && (fit.on || !std::isnan(fixedPos));
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int c = 0; c <= geometry.lastColumn(); ++c) {
                const TPixelSample s = geometry.sample(c, r);
                if (!s.valid)
                    continue;
                double v = x.interpolatePoint(s.polar, s.azimuth, s.energy, x.reg, p.interpolation);
                if (std::isnan(v))
                    continue;
                if (fermi) {
                    double pos = fixedPos, wid = p.feWid;
                    if (fit.on) {
                        pos = wid = TWave::NaN;
                        int a, q;
                        if (x.angleToIndex(s.azimuth, s.polar, a, q))
                            if (const TWave* w = x.getWaveByIndex(a, q, x.reg)) {
                                const auto& coefs = w->fitCoefs;
                                if (fit.pos >= 0 && fit.pos < int(coefs.size()) && fit.wid >= 0 &&
                                    fit.wid < int(coefs.size())) {
                                    pos = coefs[std::size_t(fit.pos)];
                                    wid = coefs[std::size_t(fit.wid)];
                                }
                            }
                        if (std::isnan(pos)) {
                            pos = strToFloatDefEx(trimView(p.fePos), TWave::NaN);
                            wid = p.feWid;
                        }
                    }
                    if (!std::isnan(pos))
                        v /= 1 / (std::exp(-4 * (s.energy - pos) / wid) + 1);
                }
                v /= polarCompensation(s.polar, p.polComp);
                if (!std::isnan(v))
                    rows[std::size_t(r)][std::size_t(c)] = toPixelValue(v);
            }
            rowProgress.row(r + 1);
        }
    }
    if (plot == ipCartesian || plot == ipEnergyAzimuth || plot == ipEnergyPolar || plot == ipEnergyMomentum)
        filterImageRows(rows, p, progress);

    for (const auto& row : rows)
        for (float v : row)
            if (!std::isnan(v)) {
                prms[0] = std::min(prms[0], double(v));
                prms[1] = std::max(prms[1], double(v));
            }
    if (progress)
        progress->FitEvent(100);
}

// --- drawing ---------------------------------------------------------------------------------------------

void imageColorRange(const TXPD& x, const TImageParams& params, double& minimum, double& maximum) {
    if (params.absoluteRange) {
        minimum = params.aMin;
        maximum = params.aMax;
        return;
    }
    const std::size_t at = std::size_t(x.reg) * 8;
    const double lo = at + 1 < x.PizzaPrms.size() ? x.PizzaPrms[at] : 0;
    const double hi = at + 1 < x.PizzaPrms.size() ? x.PizzaPrms[at + 1] : 0;
    minimum = lo + params.rMin / 100 * (hi - lo);
    maximum = lo + params.rMax / 100 * (hi - lo);
}

TRgbImage drawImage(const TXPD& x, int palette, double gamma, double minimum, double maximum, IProgress* progress) {
    if (x.reg < 0 || std::size_t(x.reg) >= x.ImgData.size() || x.ImgData[std::size_t(x.reg)].empty())
        return TRgbImage();
    const auto& rows = x.ImgData[std::size_t(x.reg)];
    if (minimum == maximum && std::size_t(x.reg) * 8 + 1 < x.PizzaPrms.size()) {
        minimum = x.PizzaPrms[std::size_t(x.reg) * 8];
        maximum = x.PizzaPrms[std::size_t(x.reg) * 8 + 1];
    }
    const int height = int(rows.size());
    const int width = int(rows[0].size());
    TRgbImage image(width, height);
    RowProgress rowProgress(progress, height);
    for (int r = 0; r < height; ++r) {
        const auto& row = rows[std::size_t(r)];
        for (int c = 0; c < width && c < int(row.size()); ++c)
            if (!std::isnan(row[std::size_t(c)]))
                image.setPixel(c, height - 1 - r, getPaletteColor(palette, gamma, maximum, minimum, row[std::size_t(c)]));
        rowProgress.row(r + 1);
    }
    if (progress)
        progress->FitEvent(100);
    return image;
}

// --- 2-D wave --------------------------------------------------------------------------------------------

std::unique_ptr<TDouble2DWave> make2DWave(TXPD& x) {
    TXPSRegion* region = x.getRegion(x.reg);
    if (!region)
        return nullptr;
    const int plot = TImageParams::fromItem(x).plot;
    const int polN = x.getWaveCount();
    const int azN = x.getWaveCount(0);
    TDimInfo polDim{x.polStart, x.polStep, "Polar Angle", "°", false};
    TDimInfo azDim{x.azStart, x.azStep, "Azimuth", "°", false};
    TDimInfo eDim{region->EStart, region->EStep, std::string(region->AxisBind ? "Binding" : "Kinetic") + " Energy",
                  "eV", false};
    auto wave = std::make_unique<TDouble2DWave>();
    if (plot == ipEnergyAzimuth || plot == ipEnergyPolar || plot == ipEnergyMomentum) {
        const int energies = region->displayPointCount();
        const bool alongAz = plot == ipEnergyAzimuth;
        const int n = alongAz ? azN : polN;
        wave->setSize(energies, n);
        wave->DimInfo[0] = eDim;
        wave->DimInfo[1] = alongAz ? azDim : polDim;
        for (int j = 0; j < n; ++j) {
            const TWave* w = alongAz ? x.getWaveByIndex(j, x.pol, x.reg) : x.getWaveByIndex(x.az, j, x.reg);
            for (int i = 0; i < energies; ++i)
                wave->setValue(i, j, w && i < w->N() ? w->Y[std::size_t(i)] : TDouble2DWave::NaN);
        }
    } else {
        x.clearArea();
        x.computeArea();
        wave->setSize(azN, polN);
        wave->DimInfo[0] = azDim;
        wave->DimInfo[1] = polDim;
        for (int p = 0; p < polN; ++p)
            for (int a = 0; a < azN; ++a)
                wave->setValue(a, p, x.getPoint(a, p, x.reg, x.fitpeak, x.fitprm));
    }
    wave->Name = x.Title;
    return wave;
}

} // namespace ordexa
