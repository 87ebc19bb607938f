/*
 * Turns a set of 2-D detector images into an angle-resolved scan: each image becomes one step of
 * the scanned axis, and groups of its detector rows become the spectra along the other axis.
 * Images enter through read2DWave and addWave, after which wavesChanged must run to rebuild their
 * sum and take the energy axis and title from the first image. derived turns the settings into row
 * ranges, counts and the time per channel, and check tests them against the loaded images and
 * calibrations. makeXPD builds nothing unless check passes; it then copies and calibrates each
 * image and cuts it up with slice.
 */
#include "formats/VGImport.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/ForeignReaders.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace ordexa {

namespace {

// The parts of a file name between "_" and blanks.
StringList nameParts(const std::string& fileName) {
    // Runs of "_" or spaces count as one cut and empty parts are dropped, while the appended "_"
    // flushes the last part; "Au_4f_map 01.txt" gives Au, 4f, map and 01.txt.
    StringList parts;
    std::string part;
    for (const char c : fileName + "_") {
        if (c == '_' || c == ' ') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

std::string fixed6(double v) {
    return formatFixed(v, 6);
}

// Igor text files begin with "IGOR", so such a file is read as a wave whatever its extension.
bool isIgorText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    return in.gcount() == 4 && std::string_view(head, 4) == "IGOR";
}

} // namespace

// --- data waves --------------------------------------------------------------------------------------------

std::unique_ptr<TDouble2DWave> TVGImport::read2DWave(const std::filesystem::path& file) {
    // Igor extensions or an IGOR head choose the wave reader, and anything else the table reader.
    // The result must have both dimensions and at most maxImagePoints points; the count is taken
    // in long long so the product cannot overflow int.
    auto wave = std::make_unique<TDouble2DWave>();
    const std::string ext = asciiLower(file.extension().string());
    if (ext == ".ibw" || ext == ".itx" || isIgorText(file)) {
        wave->loadFromITX(file, "");
    } else {
        wave->loadFromTXT(file);
        // A table reader takes words as NaN: a text without a single number is no image.
        if (std::none_of(wave->Data.begin(), wave->Data.end(), [](double v) { return !std::isnan(v); }))
            throw EOrdexaError("The file holds no table of numbers");
    }
    if (wave->xLen() <= 0 || wave->yLen() <= 0)
        throw EOrdexaError("The file holds no two-dimensional wave");
    if ((long long)wave->xLen() * wave->yLen() > maxImagePoints)
        throw ERangeError("An image of " + formatInt(wave->xLen()) + " x " + formatInt(wave->yLen()) +
                          " points is beyond the import's " + formatInt(maxImagePoints));
    return wave;
}

// Replaces all images. Failing files come back as "name: message" and are skipped, and
// wavesChanged runs once for the whole set, even when every file failed.
std::vector<std::string> TVGImport::loadWaves(const std::vector<std::filesystem::path>& files) {
    waves.clear();
    std::vector<std::string> failures;
    for (const auto& file : files) {
        try {
            addWave(read2DWave(file), file.filename().string());
        } catch (const EOrdexaError& e) {
            failures.push_back(file.filename().string() + ": " + e.message());
        }
    }
    wavesChanged();
    return failures;
}

void TVGImport::addWave(std::unique_ptr<TDouble2DWave> wave, const std::string& fileName) {
    // Empty waves are dropped silently, so they never reach the list.
    if (!wave || wave->xLen() <= 0 || wave->yLen() <= 0)
        return;
    wave->Name = fileName;
    waves.push_back({std::move(wave), fileName});
}

// The title, energy start and step are taken afresh from the first image whenever the set changes.
// bckEkFrom is clamped into that image's energy range whichever sign its step has.
void TVGImport::wavesChanged() {
    sumWave.reset();
    if (waves.empty())
        return;
    const TDouble2DWave& first = *waves.front().wave;
    sumWave = TDouble2DWave::createCopy(first, false);
    sumWave->Name = "Sum of all waves";
    sumWave->Note.clear();
    for (const Image& image : waves)
        sumWave->add(*image.wave); // waves of another size are left out
    settings.title = regionTitleFromFile(waves.front().fileName);
    settings.ekStart = first.DimInfo[0].start;
    settings.ekStep = first.DimInfo[0].step;
    bckEkFrom = std::clamp(bckEkFrom, std::min(first.DimInfo[0].start, DimIndex2Value(first.DimInfo[0], first.xLen() - 1)),
                           std::max(first.DimInfo[0].start, DimIndex2Value(first.DimInfo[0], first.xLen() - 1)));
}

std::string TVGImport::waveListText(int i) const {
    const TDouble2DWave& w = *waves[std::size_t(i)].wave;
    return "(" + formatInt(w.xLen()) + "x" + formatInt(w.yLen()) + ") " + waves[std::size_t(i)].fileName;
}

bool TVGImport::waveSizeDiffers(int i) const {
    return !waves[std::size_t(i)].wave->isSameSize(waves.front().wave.get());
}

// An empty list counts as one size.
bool TVGImport::allWavesOneSize() const {
    for (int i = 0; i < int(waves.size()); ++i)
        if (waveSizeDiffers(i))
            return false;
    return true;
}

int TVGImport::imageColumns() const {
    return waves.empty() ? 0 : waves.front().wave->xLen();
}

int TVGImport::imageRows() const {
    return waves.empty() ? 0 : waves.front().wave->yLen();
}

// --- derived values and checks -----------------------------------------------------------------------------

TVGDerived TVGImport::derived() const {
    const TVGSettings& s = settings;
    TVGDerived d;
    // Rows are counted inclusively between yMin and yMax in either order and grouped by yReduction
    // into polCount slices. The used channels ych1 to ych2 reach half a group beyond the first and
    // last group start. For example, yMin 10, yMax 19 and reduction 3 give 10 rows and 4 slices
    // starting at 10, 13, 16 and 19, with channels 9 to 20.
    d.rows = std::llabs((long long)s.yMin - (long long)s.yMax) + 1;
    // One row alone is scanned "upwards": a direction of 0 would combine that row with itself.
    d.dir = s.yMax >= s.yMin ? 1 : -1;
    d.yred = s.yReduction;
    // With a reduction below 1, the counts and channels keep TVGDerived's defaults, and check
    // rejects the settings.
    if (d.yred >= 1) {
        d.polCount = (d.rows + d.yred - 1) / d.yred;
        d.last = s.yMin + (d.polCount - 1) * d.dir * d.yred;
        d.ych1 = s.yMin - (d.yred / 2) * d.dir;
        d.ych2 = d.last + (d.yred / 2) * d.dir;
    }
    d.aps = s.anglePerSlice;
    d.polStep = d.yred * d.aps;
    d.polMax = double(d.polCount - 1) * d.polStep;
    d.azCount = int(waves.size());
    d.azMax = s.scannedStart + (d.azCount - 1) * s.scannedStep;
    // For example, pass 20, coefficient 0.08625, step 0.05, 2 sweeps and dwell 0.1 give ceil(34.5)
    // = 35 × 0.2 = 7; a negative step makes it negative, which check refuses when the intensity
    // settings apply.
    d.tpc = std::ceil(s.ePass * s.ePassCoeficient / s.ekStep) * s.sweeps * s.dwellTime;
    return d;
}

// Each of the five groups starts true and is cleared by its first failing test. c.reason keeps
// only the first failure across all groups, and makeXPD throws that reason when the check is not
// ok.
TVGCheck TVGImport::check() const {
    const TVGSettings& s = settings;
    const TVGDerived d = derived();
    TVGCheck c;
    const auto fail = [&c](bool& part, const std::string& why) {
        part = false;
        if (c.reason.empty())
            c.reason = why;
    };

    c.data = true;
    if (waves.empty())
        fail(c.data, "No 2D detector waves are loaded");
    else if (!allWavesOneSize())
        fail(c.data, "The 2D detector waves differ in size");
    else if (!std::isfinite(s.ekStart) || !std::isfinite(s.ekStep) || s.ekStep == 0)
        fail(c.data, "The energy axis needs a start and a step other than 0");

    c.calibration = true;
    if (applyIntensityCalibration) {
        const bool lengths = std::all_of(intWaves.begin(), intWaves.end(),
                                         [&](const Profile& p) { return p.wave->N() == imageRows(); });
        if (!intWave || intWaves.empty() || !lengths)
            fail(c.calibration, "The intensity calibration waves must have one value per detector row (" +
                                    formatInt(imageRows()) + ")");
        else if (yTH1 > yTH2)
            fail(c.calibration, "No detector row of the intensity calibration reaches the threshold");
    }
    if (applyEnergyShift && (!enWave || enWave->N() != imageRows()))
        fail(c.calibration, "The energy shift calibration wave must have one value per detector row (" +
                                formatInt(imageRows()) + ")");
    c.rows = true;
    // The row checks use the channels including the half-group margins, so the outermost groups
    // must still fit on the detector and, with calibration, inside the usable range.
    const long long lo = std::min(d.ych1, d.ych2);
    const long long hi = std::max(d.ych1, d.ych2);
    if (d.yred < 1)
        fail(c.rows, "The Y-slice reduction must be at least 1");
    else if (!std::isfinite(d.aps) || d.aps == 0)
        fail(c.rows, "The step per Y-slice must be a number other than 0");
    else if (!waves.empty() && (lo < 0 || hi >= imageRows()))
        fail(c.rows, "The used Y-channels " + formatInt(lo) + " - " + formatInt(hi) +
                         " lie outside the detector rows 0 - " + formatInt(imageRows() - 1));
    else if (applyIntensityCalibration && c.calibration && (lo < yTH1 || hi > yTH2))
        fail(c.rows, "The used Y-channels " + formatInt(lo) + " - " + formatInt(hi) +
                         " lie outside the usable range " + formatInt(yTH1) + " - " + formatInt(yTH2));

    c.scanned = true;
    // A zero scanned step is accepted for a single image, which spans no range.
    if (!std::isfinite(s.scannedStart) || !std::isfinite(s.scannedStep) || (s.scannedStep == 0 && d.azCount > 1))
        fail(c.scanned, "The scanned axis needs a start and a step other than 0");

    c.timePerChannel = true;
    if (s.applyIntensitySettings && !(std::isfinite(d.tpc) && d.tpc > 0))
        fail(c.timePerChannel, "The time per channel must be positive");

    return c;
}

// --- the scan ----------------------------------------------------------------------------------------------

std::unique_ptr<TDouble2DWave> TVGImport::calibratedWave(int j) const {
    // The copy gets the settings' energy axis; intensity factors then scale each detector row, and
    // the energy shift moves each row. The loaded image itself is left untouched here.
    std::unique_ptr<TDouble2DWave> w = TDouble2DWave::createCopy(*waves[std::size_t(j)].wave, true);
    w->DimInfo[0].start = settings.ekStart;
    w->DimInfo[0].step = settings.ekStep;
    if (applyIntensityCalibration)
        w->multiplyDim(1, *intensityFactors(j));
    if (applyEnergyShift && enWave)
        w->shiftSlices(0, *enWave);
    return w;
}

std::unique_ptr<TWave> TVGImport::slice(const TDouble2DWave& calibrated, int k, const TVGDerived& d,
                                        TXPSRegion* binding) const {
    const int columns = calibrated.xLen();
    auto w = std::make_unique<TWave>(columns);
    w->fillX(settings.ekStart, settings.ekStep);
    // Slice k sums yred rows from ych1 + k·yred·dir in the scan direction, so in derived's example
    // slice 1 covers rows 12 to 14.
    const long long first = d.ych1 + (long long)k * d.yred * d.dir;
    for (int m = 0; m < d.yred; ++m) {
        const int row = int(first + (long long)m * d.dir);
        for (int x = 0; x < columns; ++x)
            w->Y[std::size_t(x)] += calibrated.getValue(x, row);
    }
    // Without the sum option the group is averaged; the time per channel divides only when the
    // intensity settings apply.
    if (!settings.yReductionSum)
        w->multiplyYBy(1.0 / d.yred);
    if (settings.applyIntensitySettings && d.tpc != 0)
        w->multiplyYBy(1.0 / d.tpc);
    w->setFullRange();
    if (binding)
        binding->switchAxis(w.get(), true);
    return w;
}

std::unique_ptr<TXPD> TVGImport::makeXPD() const {
    // Fills one region with the shared energy and acquisition settings and sizes a polCount ×
    // azCount grid. Cell [k][j] gets slice k of image j at angle polStart + k·polStep and azimuth
    // azStart + j·azStep.
    const TVGCheck c = check();
    if (!c.ok())
        throw EOrdexaError(c.reason);
    const TVGSettings& s = settings;
    const TVGDerived d = derived();

    auto scan = std::make_unique<TXPD>();
    scan->setType(rtAcq);
    scan->Title = "Untitled VG 2D import";
    auto owned = std::make_unique<TXPSRegion>();
    TXPSRegion& region = *owned;
    region.Title = s.title;
    region.EStart = s.ekStart;
    region.EStep = s.ekStep;
    region.EEnd = s.ekStart + (imageColumns() - 1) * s.ekStep;
    region.AxisBind = false;
    region.EExcit = s.fermiEdge;
    region.Dwell = s.dwellTime * 1000;
    region.Sweeps = s.sweeps;
    region.EPass = s.ePass;
    region.WF = 0;
    region.UDet = 0;
    region.Mode.clear();
    if (s.bindingEnergy())
        region.switchAxis(nullptr, false);
    scan->Title = itemTitle();

    scan->PolTitle = s.yChannelTitle;
    scan->polStart = 0;
    scan->polStep = d.polStep;
    scan->polEnd = d.polMax;
    scan->AzTitle = s.scannedAxisTitle;
    scan->azStart = s.scannedStart;
    // A single image spans no azimuth range; its step only has to be one.
    scan->azStep = s.scannedStep != 0 ? s.scannedStep : 1;
    scan->azEnd = d.azMax;
    scan->addChild(std::move(owned));
    scan->setFrmData();
    scan->sizeGrid(int(d.polCount), d.azCount, 1);

    for (int j = 0; j < d.azCount; ++j) {
        const std::unique_ptr<TDouble2DWave> calibrated = calibratedWave(j);
        for (int k = 0; k < int(d.polCount); ++k) {
            std::unique_ptr<TWave> w = slice(*calibrated, k, d, s.bindingEnergy() ? &region : nullptr);
            w->Pol = scan->polStart + k * scan->polStep;
            w->Az = scan->azStart + j * scan->azStep;
            scan->Waves[std::size_t(k)][std::size_t(j)][0] = std::move(w);
        }
    }
    region.Notes = notes(d);
    // The region displays the first slice of the first image.
    region.DispData = *scan->Waves[0][0][0];
    scan->valid = true;
    return scan;
}

// The second-to-last name part is the region, so "Au_4f_map 01.txt" gives "map"; fewer than two
// parts give "Region".
std::string TVGImport::regionTitleFromFile(const std::string& fileName) {
    const StringList parts = nameParts(fileName);
    return parts.size() >= 2 ? parts[parts.size() - 2] : std::string("Region");
}

// With several images and at least three name parts, the last two parts are dropped and the rest
// joined by spaces, so "Au_4f_map 01.txt" gives "Au 4f". Otherwise the first file name is used
// whole.
std::string TVGImport::itemTitle() const {
    if (waves.empty())
        return {};
    const std::string& first = waves.front().fileName;
    const StringList parts = nameParts(first);
    if (waves.size() < 2 || parts.size() < 3)
        return first;
    std::string title;
    for (std::size_t i = 0; i + 2 < parts.size(); ++i)
        title += (i ? " " : "") + parts[i];
    return title;
}

// Records the row selection, the calibration sources and the time settings, then the first image's
// own note line by line after a blank line.
StringList TVGImport::notes(const TVGDerived& d) const {
    const TVGSettings& s = settings;
    StringList n;
    n.push_back("YChannel: " + s.yChannelTitle);
    n.push_back("- normal/minimal channel: " + formatInt(s.yMin));
    n.push_back("- used channels: " + formatInt(d.ych1) + "  -  " + formatInt(d.ych2));
    n.push_back("- angle per slice: " + fixed6(d.aps));
    n.push_back("- reduction: " + formatInt(d.yred) + " slice" + (d.yred >= 2 ? "s" : ""));
    n.push_back(std::string("- reduction method: ") + (s.yReductionSum ? "Sum" : "Average"));
    if (applyIntensityCalibration) {
        if (intFromBackground) {
            n.push_back("Intensity calibration: generated from background");
        } else {
            std::string files;
            for (const std::string& f : lastLoadedIntWaveFileNames)
                files += (files.empty() ? "" : ", ") + f;
            n.push_back("Intensity calibration: " + files);
        }
    }
    if (applyEnergyShift)
        n.push_back("Energy shift calibration: " + enWaveFileName);
    if (s.applyIntensitySettings) {
        n.push_back("Time per channel: " + fixed6(d.tpc) + " s");
        n.push_back("Pass energy coeficient: " + F2S(8, 5, s.ePassCoeficient));
    }
    // notes needs at least one image, which makeXPD's check requires before it gets here.
    const std::string& note = waves.front().wave->Note;
    if (!note.empty()) {
        n.push_back("");
        n.push_back("Original note of first 2D wave:");
        for (std::string& line : splitLines(note))
            n.push_back(std::move(line));
    }
    return n;
}

} // namespace ordexa
