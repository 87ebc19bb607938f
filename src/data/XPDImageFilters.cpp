// The filters of the computed rows and columns of the Cartesian and energy images: normalisation by
// the mean, Gaussian smoothing and high-pass. Widths are in grid steps, so they grow with the
// expansion.
#include "data/XPDImage.h"

#include "support/Progress.h"
#include "waves/Wave.h"

#include <cmath>

namespace ordexa {

namespace {

// One line of the image, read and written along columns (`alongColumns`) or rows.
struct ImageLines {
    std::vector<std::vector<float>>& rows;
    bool alongColumns;
    int count() const { return alongColumns ? (rows.empty() ? 0 : int(rows[0].size())) : int(rows.size()); }
    int length() const { return alongColumns ? int(rows.size()) : (rows.empty() ? 0 : int(rows[0].size())); }
    float& at(int line, int i) const {
        return alongColumns ? rows[std::size_t(i)][std::size_t(line)] : rows[std::size_t(line)][std::size_t(i)];
    }
};

void report(IProgress* progress, double percent) {
    if (progress && isUserBreak(progress->FitEvent(percent)))
        throw EUserBreak("User break");
}

// Divides each line's values by the mean of its valid values (when that mean is not 0).
void normalizeLines(const ImageLines& lines) {
    for (int l = 0; l < lines.count(); ++l) {
        double sum = 0;
        int n = 0;
        for (int i = 0; i < lines.length(); ++i)
            if (const float v = lines.at(l, i); !std::isnan(v)) {
                sum += v;
                ++n;
            }
        const double mean = n ? sum / n : 0;
        if (mean == 0)
            continue;
        for (int i = 0; i < lines.length(); ++i)
            if (float& v = lines.at(l, i); !std::isnan(v))
                v = toPixelValue(v / mean);
    }
}

// Convolves each line with a Gaussian of `width` pixels, or (highPass) replaces it by itself minus
// that. Invalid pixels count as 0 and are written back as numbers.
void gaussLines(const ImageLines& lines, double width, bool highPass, IProgress* progress) {
    TWave line;
    const int n = lines.length();
    line.X.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        line.X[std::size_t(i)] = i;
    std::vector<double> original(static_cast<std::size_t>(n));
    for (int l = 0; l < lines.count(); ++l) {
        for (int i = 0; i < n; ++i) {
            const float v = lines.at(l, i);
            original[std::size_t(i)] = std::isnan(v) ? 0.0 : double(v);
        }
        line.Y = original;
        line.convolveWithGauss2(width);
        for (int i = 0; i < n; ++i)
            lines.at(l, i) = toPixelValue(highPass ? original[std::size_t(i)] - line.Y[std::size_t(i)] : line.Y[std::size_t(i)]);
        report(progress, 100.0 * (l + 1) / lines.count());
    }
    report(progress, 100);
}

} // namespace

void filterImageRows(std::vector<std::vector<float>>& rows, const TImageParams& p, IProgress* progress) {
    const ImageLines columns{rows, true};
    const ImageLines lines{rows, false};
    const double e = p.expand;
    if (p.yNorm)
        normalizeLines(columns);
    if (p.xNorm)
        normalizeLines(lines);
    if (p.xSmooth)
        gaussLines(lines, p.xSmoothWidth * e, false, progress);
    if (p.ySmooth)
        gaussLines(columns, p.ySmoothWidth * e, false, progress);
    if (p.xHighPass)
        gaussLines(lines, p.xHighPassWidth * e, true, progress);
    if (p.yHighPass)
        gaussLines(columns, p.yHighPassWidth * e, true, progress);
}

} // namespace ordexa
