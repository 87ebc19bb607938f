// The calibrations of the VG 2-D import: the intensity (flat-field) calibration over the detector
// rows, loaded or made from the background of the data, with its threshold; and the energy shift per
// detector row.
#include "formats/VGImport.h"

#include "support/Errors.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// A 1-D wave of an Igor Text file, over the detector rows (X = 0, 1, 2, ...).
std::unique_ptr<TWave> readRowWave(const std::filesystem::path& file) {
    // The wave's own X scaling is replaced by row indices so its points line up with detector
    // rows; an empty wave throws, which the callers collect as a failure.
    auto w = std::make_unique<TWave>();
    w->loadFromITX(file, "");
    if (w->N() == 0)
        throw EOrdexaError("The file holds no wave");
    w->fillX(0, 1);
    w->setFullRange();
    return w;
}

} // namespace

// Replaces any earlier calibration, loaded or generated. A failing file is reported as "name:
// message" and skipped so the rest still load, and the average and threshold are recomputed once
// at the end.
std::vector<std::string> TVGImport::loadIntensityWaves(const std::vector<std::filesystem::path>& files) {
    intWaves.clear();
    lastLoadedIntWaveFileNames.clear();
    intFromBackground = false;
    std::vector<std::string> failures;
    for (const auto& file : files) {
        try {
            addIntensityWave(readRowWave(file), file.filename().string());
        } catch (const EOrdexaError& e) {
            failures.push_back(file.filename().string() + ": " + e.message());
        }
    }
    computeIntWave();
    return failures;
}

void TVGImport::addIntensityWave(std::unique_ptr<TWave> wave, const std::string& fileName) {
    // An empty wave is dropped without a failure, and its name is not listed in the notes.
    if (!wave || wave->N() == 0)
        return;
    lastLoadedIntWaveFileNames.push_back(fileName);
    intWaves.push_back({std::move(wave), fileName});
}

// Builds one profile per loaded image by summing, for each detector row, the columns from the
// background start energy to the last column. The start column is (bckEkFrom − ekStart) / ekStep
// rounded half to even and clamped into the image, so start 100, step 0.5 and from 102 give column
// 4.
void TVGImport::intensityFromBackground() {
    intWaves.clear();
    lastLoadedIntWaveFileNames.clear();
    intFromBackground = true;
    for (const Image& image : waves) {
        const TDouble2DWave& w = *image.wave;
        double from = std::isfinite(settings.ekStep) && settings.ekStep != 0
                          ? roundHalfEven((bckEkFrom - settings.ekStart) / settings.ekStep)
                          : 0;
        if (!std::isfinite(from))
            from = 0;
        const int first = int(std::clamp(from, 0.0, double(w.xLen() - 1)));
        auto profile = std::make_unique<TWave>(w.yLen());
        profile->fillX(0, 1);
        for (int y = 0; y < w.yLen(); ++y) {
            double sum = 0;
            for (int x = first; x < w.xLen(); ++x)
                sum += w.getValue(x, y);
            profile->Y[std::size_t(y)] = sum;
        }
        if (bckSmooth > 0)
            profile->convolveWithGauss2(bckSmooth);
        profile->setFullRange();
        intWaves.push_back({std::move(profile), "<generated>"});
    }
    computeIntWave();
}

// Averages the profiles that have the first profile's length, then finds the usable rows and
// stores their reciprocals in intWaveTH. count is at least 1, since the first profile matches its
// own length. With no profiles, both waves stay empty and yTH1 > yTH2 marks that no rows are
// usable.
void TVGImport::computeIntWave() {
    intWave.reset();
    intWaveTH.reset();
    yTH1 = 0;
    yTH2 = -1;
    if (intWaves.empty())
        return;
    const int n = intWaves.front().wave->N();
    intWave = std::make_unique<TWave>(n);
    intWave->fillX(0, 1);
    int count = 0;
    for (const Profile& p : intWaves)
        if (p.wave->N() == n) {
            intWave->addY(p.wave.get(), 1);
            ++count;
        }
    intWave->multiplyYBy(1.0 / count);
    intWave->setFullRange();

    // The usable rows: from either end, the rows whose share of the maximum stays below the
    // threshold are left out.
    double max = 0;
    for (const double v : intWave->Y)
        if (std::isfinite(v))
            max = std::max(max, v);
    // treshold is a percentage: 5 keeps rows reaching 5 % of the maximum. Rows between the first
    // and last usable row stay in even if they fall below it.
    const double t = settings.treshold / 100;
    const auto usable = [&](double v) { return max > 0 && std::isfinite(v) && v / max >= t; };
    int lo = 0;
    while (lo < n && !usable(intWave->Y[std::size_t(lo)]))
        ++lo;
    int hi = n - 1;
    // When no row is usable, lo ends at n and hi at n − 1, so the range is empty.
    while (hi >= lo && !usable(intWave->Y[std::size_t(hi)]))
        --hi;
    yTH1 = lo;
    yTH2 = hi;
    intWaveTH = std::make_unique<TWave>(n);
    intWaveTH->fillX(0, 1);
    for (int y = lo; y <= hi; ++y) {
        const double v = intWave->Y[std::size_t(y)];
        intWaveTH->Y[std::size_t(y)] = std::isfinite(v) && v != 0 ? 1 / v : 0;
    }
    intWaveTH->setFullRange();
}

std::string TVGImport::intWaveListText(int i) const {
    const Profile& p = intWaves[std::size_t(i)];
    return "(" + formatInt(p.wave->N()) + ") " + p.fileName;
}

bool TVGImport::intWaveLengthDiffers(int i) const {
    return intWaves[std::size_t(i)].wave->N() != intWaves.front().wave->N();
}

// The size is shown only when all profiles share one length.
std::string TVGImport::applyCaption() const {
    if (intWaves.empty())
        return "Apply";
    for (int i = 0; i < int(intWaves.size()); ++i)
        if (intWaveLengthDiffers(i))
            return "Apply";
    return "Apply (size=" + formatInt(intWaves.front().wave->N()) + ")";
}

std::string TVGImport::usableRangeText() const {
    return "Usable Y-Channel range: " + formatInt(yTH1) + " - " + formatInt(yTH2);
}

std::unique_ptr<TWave> TVGImport::intensityFactors(int j) const {
    // Image j is calibrated by the profile of the same index, or by the last one when there are
    // fewer profiles, as with a single loaded file. Rows outside the usable range get the factor
    // 0, so they drop out of the slices.
    const TWave& calibration = *intWaves[std::size_t(std::min(j, int(intWaves.size()) - 1))].wave;
    auto f = std::make_unique<TWave>(calibration.N());
    f->fillX(0, 1);
    for (int y = 0; y < calibration.N(); ++y) {
        const double v = calibration.Y[std::size_t(y)];
        const bool inRange = intWaveTH && y < intWaveTH->N() && intWaveTH->Y[std::size_t(y)] != 0;
        f->Y[std::size_t(y)] = inRange && std::isfinite(v) && v != 0 ? 1 / v : 0;
    }
    return f;
}

void TVGImport::loadEnergyShift(const std::filesystem::path& file) {
    setEnergyShift(readRowWave(file), file.filename().string());
}

void TVGImport::setEnergyShift(std::unique_ptr<TWave> wave, const std::string& fileName) {
    enWave = std::move(wave);
    enWaveFileName = fileName;
}

} // namespace ordexa
