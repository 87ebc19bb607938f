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

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace ordexa {

namespace {

// NaN marks a pixel without a value. All fills and tests rely on std::isnan, never on equality.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// Reports the share of rows done at most every 100 ms; a user break ends the computation.
class RowProgress {
public:
    RowProgress(IProgress* progress, int rows) : progress_(progress), rows_(rows) {}
    void row(int done) {
        if (!progress_)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Reports at most one every 100 ms. Because `last_` starts at construction time, nothing
        // is reported during the first 100 ms, and a final report can be skipped.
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
    // Every pixel is divided by this. For example, with polComp 1 a pixel at 60° is roughly
    // doubled. A polComp of 0 gives 1 at every angle.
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
    // This only applies when the position text is "fit". The width field then holds the model's
    // peak number, counted from 1 and rounded, so 2.4 selects the second peak.
    if (!p.feNorm || !sameTextAscii(trimView(p.fePos), "fit"))
        return f;
    TMultiPeakCurve& model = region.fitcurve;
    const double number = std::round(p.feWid);
    if (!(number >= 1 && number <= model.peakCount())) {
        // A peak number outside the model turns the compensation off in the caller's copy of the
        // parameters, so computeImage does not apply it at all.
        p.feNorm = false;
        return f;
    }
    const int peak = int(number) - 1;
    TCurve* curve = model.getPeak(peak);
    f.on = true;
    // These are flat indexes into each spectrum's fitCoefs, where computeImage reads the position
    // and width of each point.
    f.pos = model.getIndex(peak, curve->getCoefIndex("pos"));
    f.wid = model.getIndex(peak, curve->getCoefIndex("wid"));
    return f;
}

// Characters 3..12 of the "le" text as the equalisation mode.
int equalizationMode(const std::string& text) {
    int mode = 0;
    // Reads up to 10 characters after "le", trimmed. "le 3" gives 3. Anything that does not parse
    // gives mode 0.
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
    : width_(geometry.lastColumn() + 1), height_(geometry.lastRow() + 1), gridRows_(x.getWaveCount()),
      gridStride_(x.getMaxAzCount() + 2) {
    // Each pixel becomes a slot index plus its two fractions, plus a compensation divisor when
    // polComp is set. Pixels that share a grid cell and the same choice of steps share one slot,
    // so apply only has to work out each slot's coefficients once per grid and then combine them
    // per pixel. Slot 0 is a default placeholder: it lets 0 in slotOf mean "none yet", and it is
    // the slot of any pixel inside a row's span that has no sample.
    const bool compensated = params.polComp != 0;
    slots_.assign(1, Slot());
    rowSpans_.resize(std::size_t(height_));
    // The slot of each cell and choice of corners, by cell · 4 + steps; 0 for none yet.
    std::vector<std::uint32_t> slotOf(std::size_t(gridRows_ + 2) * std::size_t(gridStride_) * 4, 0);
    const auto columns = static_cast<std::size_t>(width_);
    std::vector<std::uint32_t> rowSlots(columns);
    std::vector<float> rowFa(columns), rowFb(columns);
    std::vector<double> rowDivisors(columns);
    for (int r = 0; r < height_; ++r) {
        std::fill(rowSlots.begin(), rowSlots.end(), 0u);
        std::fill(rowFa.begin(), rowFa.end(), 0.0f);
        std::fill(rowFb.begin(), rowFb.end(), 0.0f);
        std::fill(rowDivisors.begin(), rowDivisors.end(), 1.0);
        int first = width_, last = 0;
        for (int c = 0; c < width_; ++c) {
            const TPixelSample s = geometry.sample(c, r);
            if (!s.valid)
                continue;
            const TGridStencil stencil = x.gridStencil(s.polar, s.azimuth, params.interpolation);
            if (!stencil.valid)
                continue;
            // This is the same flat index as Grid::values, whose rows are points + 2 wide, so a
            // slot can address its corners directly.
            const std::size_t cell = std::size_t(stencil.pol) * std::size_t(gridStride_) + std::size_t(stencil.az);
            // The low two bits say which steps the slot takes. For example, a cell with a step
            // along the azimuth only uses cell·4 + 1.
            std::uint32_t& slot = slotOf[cell * 4 + (stencil.alongAz ? 1 : 0) + (stencil.alongPol ? 2 : 0)];
            if (slot == 0) {
                slot = std::uint32_t(slots_.size());
                slots_.push_back(Slot{std::uint32_t(cell), true, stencil.alongAz, stencil.alongPol});
            }
            rowSlots[std::size_t(c)] = slot;
            // A step not taken has no share, whatever its fraction.
            rowFa[std::size_t(c)] = stencil.alongAz ? float(stencil.fa) : 0.0f;
            rowFb[std::size_t(c)] = stencil.alongPol ? float(stencil.fb) : 0.0f;
            if (compensated)
                rowDivisors[std::size_t(c)] = polarCompensation(s.polar, params.polComp);
            first = std::min(first, c);
            // `last` is one past the rightmost column with a value, which makes last − first the
            // span's length.
            last = c + 1;
        }
        // Only the columns between the first and the last pixel with a value are kept: a circle's
        // corners cost a redraw nothing.
        RowSpan& span = rowSpans_[std::size_t(r)];
        // The offset is set even for an empty row, so the row's position in the flat per-pixel
        // arrays stays consistent.
        span.offset = pixelSlots_.size();
        if (first >= last)
            continue;
        span.first = first;
        span.count = last - first;
        pixelSlots_.insert(pixelSlots_.end(), rowSlots.begin() + first, rowSlots.begin() + last);
        fa_.insert(fa_.end(), rowFa.begin() + first, rowFa.begin() + last);
        fb_.insert(fb_.end(), rowFb.begin() + first, rowFb.begin() + last);
        if (compensated)
            compensation_.insert(compensation_.end(), rowDivisors.begin() + first, rowDivisors.begin() + last);
    }
}

TImagePixelMap::Grid TImagePixelMap::readGrid(TXPD& x) {
    Grid g;
    g.rows = x.getWaveCount();
    g.points = x.getMaxAzCount();
    // Two extra rows and points of NaN lie beyond the data, and short rows also stay NaN. A
    // stencil reading one row or point past the edge therefore finds a missing value rather than
    // memory outside the vector.
    g.values.assign(std::size_t(g.rows + 2) * std::size_t(g.points + 2), TWave::NaN);
    for (int p = 0; p < g.rows; ++p) {
        const auto& row = x.Waves[std::size_t(p)];
        double* out = g.values.data() + std::size_t(p) * std::size_t(g.points + 2);
        for (int a = 0; a < int(row.size()); ++a) {
            // The value a spectrum keeps once worked out is what a redraw reads nearly always: read
            // without a call, so that the reads of many spectra overlap.
            const auto& point = row[std::size_t(a)];
            const TWave* w = x.reg >= 0 && std::size_t(x.reg) < point.size() ? point[std::size_t(x.reg)].get() : nullptr;
            // A stored area is used as it is. Only points whose area is NaN go through getPoint.
            out[a] = w && !std::isnan(w->area) ? w->area : x.getPoint(a, p, x.reg, x.fitpeak, x.fitprm);
        }
    }
    return g;
}

// Each slot stores the bilinear form v = q0 + fa·q1 + fb·(q2 + fa·q3). For example, corners v00 =
// 1, v10 = 3, v01 = 2 and v11 = 6 give q = 1, 2, 1, 2. At fa = fb = 0.5 that yields 1 + 1 + 0.5·2
// = 3, which is the corners' mean.
std::vector<float> TImagePixelMap::slotCoefficients(const Grid& grid) const {
    std::vector<float> q(slots_.size() * 4, 0.0f);
    const double* values = grid.values.data();
    const std::size_t stride = std::size_t(gridStride_);
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        const Slot& slot = slots_[k];
        float* out = q.data() + 4 * k;
        const double* v = values + slot.cell;
        const double v00 = v[0];
        // Corners that the slot does not use count as 0, so only the corners it reads can make the
        // pixel NaN.
        const double v10 = slot.alongAz ? v[1] : 0;
        const double v01 = slot.alongPol ? v[stride] : 0;
        const double v11 = slot.alongAz && slot.alongPol ? v[stride + 1] : 0;
        // One corner without a value leaves the pixel without one, even where its share is tiny.
        if (!slot.valid || std::isnan(v00) || std::isnan(v10) || std::isnan(v01) || std::isnan(v11)) {
            // Only q0 is set to NaN, and that is enough. The other terms are 0 or are multiplied
            // by the pixel's fractions, so the NaN carries into the sum.
            out[0] = kNoValue;
            continue;
        }
        out[0] = toPixelValue(v00);
        if (slot.alongAz)
            out[1] = toPixelValue(v10 - v00);
        if (slot.alongPol)
            out[2] = toPixelValue(v01 - v00);
        if (slot.alongAz && slot.alongPol)
            out[3] = toPixelValue((v11 - v01) - (v10 - v00));
    }
    return q;
}

void TImagePixelMap::apply(const Grid& grid, std::vector<std::vector<float>>& rows) const {
    // The slots read up to a row and a point beyond their cell: only the grid they were made for has them.
    if (grid.rows != gridRows_ || grid.points + 2 != gridStride_ ||
        grid.values.size() < std::size_t(grid.rows + 2) * std::size_t(gridStride_))
        throw EOrdexaError("The grid does not have the shape of the image's pixel map");
    const std::vector<float> coefficients = slotCoefficients(grid);
    rows.resize(std::size_t(height_));
    // Each row is written by exactly one task, and the coefficient table is only read, so the
    // blocks of 16 rows need no locking.
    const auto drawRows = [&](const tbb::blocked_range<int>& range) {
        const float* q = coefficients.data();
        for (int r = range.begin(); r < range.end(); ++r) {
            std::vector<float>& row = rows[std::size_t(r)];
            row.resize(std::size_t(width_));
            const RowSpan& span = rowSpans_[std::size_t(r)];
            // Columns outside the row's span are set to NaN on every call, so a reused row keeps
            // no old pixels.
            std::fill(row.begin(), row.begin() + span.first, kNoValue);
            std::fill(row.begin() + span.first + span.count, row.end(), kNoValue);
            float* out = row.data() + span.first;
            const std::uint32_t* slot = pixelSlots_.data() + span.offset;
            const float* fa = fa_.data() + span.offset;
            const float* fb = fb_.data() + span.offset;
            const double* divisor = compensation_.empty() ? nullptr : compensation_.data() + span.offset;
            int c = 0;
#if defined(__SSE2__)
            // Four pixels at a time: their slots' coefficients transposed into one register each.
            for (; c + 4 <= span.count; c += 4) {
                __m128 q0 = _mm_loadu_ps(q + 4 * std::size_t(slot[c]));
                __m128 q1 = _mm_loadu_ps(q + 4 * std::size_t(slot[c + 1]));
                __m128 q2 = _mm_loadu_ps(q + 4 * std::size_t(slot[c + 2]));
                __m128 q3 = _mm_loadu_ps(q + 4 * std::size_t(slot[c + 3]));
                _MM_TRANSPOSE4_PS(q0, q1, q2, q3);
                const __m128 a = _mm_loadu_ps(fa + c);
                const __m128 b = _mm_loadu_ps(fb + c);
                __m128 v = _mm_add_ps(_mm_add_ps(q0, _mm_mul_ps(a, q1)), _mm_mul_ps(b, _mm_add_ps(q2, _mm_mul_ps(a, q3))));
                if (divisor) {
                    // The division is done in double precision, two pixels per register, and then
                    // narrowed back to four floats.
                    const __m128d low = _mm_div_pd(_mm_cvtps_pd(v), _mm_loadu_pd(divisor + c));
                    const __m128d high = _mm_div_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), _mm_loadu_pd(divisor + c + 2));
                    v = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
                }
                _mm_storeu_ps(out + c, v);
            }
#endif
            // This scalar loop handles the remaining one to three pixels, or the whole span
            // without SSE2. It groups the sums the same way the vector path does.
            for (; c < span.count; ++c) {
                const float* k = q + 4 * std::size_t(slot[c]);
                const float v = (k[0] + fa[c] * k[1]) + fb[c] * (k[2] + fa[c] * k[3]);
                out[c] = divisor ? toPixelValue(double(v) / divisor[c]) : v;
            }
        }
    };
    tbb::parallel_for(tbb::blocked_range<int>(0, height_, 16), drawRows);
}

void applyFormCursor(TXPD& x) {
    // std::max(0, …) keeps the upper bound from falling below the lower bound when the grid or the
    // row is empty, because std::clamp requires hi ≥ lo.
    x.pol = std::clamp(x.getFrmInt(frPol), 0, std::max(0, x.getWaveCount() - 1));
    x.az = std::clamp(x.getFrmInt(frAz), 0, std::max(0, x.getWaveCount(x.pol) - 1));
    x.indexToAngle(x.az, x.pol, x.azA, x.polA);
}

// --- computeImage ----------------------------------------------------------------------------------------

void computeImage(TXPD& x, IProgress* progress, int width, int height, TDimInfo* axisX, TDimInfo* axisY,
                  TImageMapCache* cache) {
    // Without a current region nothing is computed and the image buffers stay as they were.
    TXPSRegion* region = x.getRegion(x.reg);
    if (!region)
        return;
    TImageParams p = TImageParams::fromItem(x);
    const FermiFromFit fit = fermiFromFit(*region, p);
    const TImageGeometry geometry(x, p, width, height);

    const int regions = x.regionCount();
    // There are 8 entries per region: [0] and [1] are the lowest and highest pixel values, [2] and
    // [3] the last column and row, and [4] to [7] the axis parameters. The minimum and maximum
    // start at ±1e100, so the first pixel with a value replaces both. An image with no values
    // keeps them.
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
    // Every pixel starts as NaN. An empty geometry returns here with that blank image.
    rows.assign(std::size_t(geometry.lastRow() + 1), std::vector<float>(std::size_t(geometry.lastColumn() + 1), kNoValue));
    if (geometry.empty())
        return;

    const int plot = geometry.plot();
    if (geometry.readsGrid()) {
        // Point values are cleared and recomputed before the filters and the pixel map read them.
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
    // Local equalisation runs after any smoothing and in both paths. Here the width field is the
    // neighbourhood radius, not a peak number.
    if (p.feNorm && startsWithLe(p.fePos))
        x.localEqualization(p.feWid, equalizationMode(p.fePos));

    RowProgress rowProgress(progress, int(rows.size()));
    if (geometry.readsGrid()) {
        if (cache) {
            std::vector<double> key = geometry.mapKey(x);
            if (!cache->map || key != cache->key) {
                // The old map is released before the new one is built, so both are never held at
                // once.
                cache->map.reset();
                cache->map = std::make_unique<TImagePixelMap>(x, geometry, p);
                cache->key = std::move(key);
                ++cache->builds;
            }
            cache->map->apply(TImagePixelMap::readGrid(x), rows);
        } else {
            const TImagePixelMap map(x, geometry, p);
            map.apply(TImagePixelMap::readGrid(x), rows);
        }
        // The grid path reports only once, when the whole image is done, and RowProgress may
        // throttle even that report.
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
                    // With the edge taken from the fit, the position and width come from this
                    // point's spectrum. When that spectrum or its coefficients are missing, they
                    // fall back to a numeric position text and the width field.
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
    // The row filters apply only to these plot types.
    if (plot == ipCartesian || plot == ipEnergyAzimuth || plot == ipEnergyPolar || plot == ipEnergyMomentum)
        filterImageRows(rows, p, progress);

    for (const auto& row : rows)
        for (float v : row)
            if (!std::isnan(v)) {
                prms[0] = std::min(prms[0], double(v));
                prms[1] = std::max(prms[1], double(v));
            }
    // This final 100% is sent without the throttle and without checking for a user break.
    if (progress)
        progress->FitEvent(100);
}

// --- drawing ---------------------------------------------------------------------------------------------

void imageColorRange(const TXPD& x, const TImageParams& params, double& minimum, double& maximum) {
    // Relative limits are percentages of the computed range. For example, with lo 10, hi 30, rMin
    // 25 and rMax 75, the colours span 15 to 25. A region with no stored range uses 0 for both.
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
    // Equal limits fall back to the computed minimum and maximum of the current region's image.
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

std::unique_ptr<TDouble2DWave> imageDataWave(const TXPD& x, const TDimInfo& axisX, const TDimInfo& axisY, int palette) {
    if (x.reg < 0 || std::size_t(x.reg) >= x.ImgData.size() || x.ImgData[std::size_t(x.reg)].empty())
        return nullptr;
    const auto& rows = x.ImgData[std::size_t(x.reg)];
    const int height = int(rows.size());
    const int width = int(rows[0].size());
    auto wave = std::make_unique<TDouble2DWave>();
    wave->setSize(width, height);
    wave->DimInfo[0] = axisX;
    wave->DimInfo[1] = axisY;
    // Rows shorter than the first row are padded with NaN.
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            wave->setValue(c, r, c < int(rows[std::size_t(r)].size()) ? double(rows[std::size_t(r)][std::size_t(c)])
                                                                     : TDouble2DWave::NaN);
    static const char* const names[] = {"Grays", "YellowHot", "BlueHot"};
    // Only palettes 0 to 2 have a name. Any other keeps the wave's default palette.
    if (palette >= 0 && palette < 3)
        wave->Palette = names[palette];
    return wave;
}

std::vector<TWave> imageRowWaves(const TXPD& x) {
    std::vector<TWave> waves;
    const TXPSRegion* region = x.getRegion(x.reg);
    if (!region || std::size_t(x.reg) >= x.ImgData.size())
        return waves;
    // The expansion the image was computed with (1 .. 20), so that X is where each pixel lies.
    const double step = region->EStep / TImageParams::fromItem(x).expand;
    for (const std::vector<float>& row : x.ImgData[std::size_t(x.reg)]) {
        TWave& w = waves.emplace_back();
        w.setLen(int(row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            w.X[i] = region->EStart + double(i) * step;
            w.Y[i] = row[i];
        }
        w.setFullRange();
    }
    return waves;
}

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
    // The energy plots take a cut at the cursor: along the azimuth for the current polar row,
    // otherwise along the polar angle at the current azimuth index. Energies beyond a spectrum's
    // length, or a missing spectrum, give NaN.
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
        // The area wave is sized from row 0's point count for every row, after the point values
        // have been refreshed.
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
