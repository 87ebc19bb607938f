#pragma once
// The VG 2-D detector import without its dialog. An angle-dispersive analyzer records one image per
// step of a scanned axis (energy along the detector columns x, emission angle along the rows y); the
// import cuts every image into polar slices of `yReduction` rows, applies the chosen calibrations and
// builds a scan (rtAcq) of one region: [polar slice][image][0].
//
// Settings in (TVGSettings and the calibrations loaded here), scan out (makeXPD). The dialog shows
// what derived() and check() say and calls the rest; the tests drive it the same way.
//
// Implementation files: VGImport.cpp (the data waves, the derived values, the scan), VGCalibration.cpp
// (the intensity and energy-shift calibrations).
#include "formats/VGSettings.h"
#include "waves/Double2DWave.h"
#include "waves/Wave.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class TXPD;
class TXPSRegion;

// What the settings and the loaded waves give (recomputed on every change).
struct TVGDerived {
    long long rows = 0;     // n = |YMin - YMax| + 1
    int dir = 1;            // the direction from YMin to YMax
    int yred = 1;           // rows per slice
    long long polCount = 0; // slices
    long long last = 0;     // the centre row of the last slice
    long long ych1 = 0, ych2 = 0; // the first and last row used
    double aps = 0, polStep = 0, polMax = 0;
    int azCount = 0;
    double azMax = 0;
    double tpc = 0; // time per channel [s]
};

// Which parts of the settings are valid; "OK" only when all are.
struct TVGCheck {
    bool rows = false;        // the row range lies inside the images (and the usable calibration range)
    bool scanned = false;     // the scanned axis
    bool timePerChannel = true; // (only when the intensity settings are applied)
    bool data = false;        // waves of one size
    bool calibration = true;  // the applied calibration waves match the image height
    bool ok() const { return rows && scanned && timePerChannel && data && calibration; }
    // The first invalid part in words; empty when all are valid.
    std::string reason;
};

class TVGImport {
public:
    // The largest image the import takes (columns x rows): beyond it a file is refused.
    static constexpr long long maxImagePoints = 1LL << 26;

    struct Image {
        std::unique_ptr<TDouble2DWave> wave;
        std::string fileName; // without the folder
    };
    struct Profile {
        std::unique_ptr<TWave> wave; // over detector rows, X = 0, 1, 2, ...
        std::string fileName;        // "<generated>" for a profile made from the background
    };

    TVGSettings settings;

    // --- data waves (VGImport.cpp) -------------------------------------------------------------------

    // The loaded images, in the order shown, and the element-wise sum of those of the first one's size.
    std::vector<Image> waves;
    std::unique_ptr<TDouble2DWave> sumWave;

    // Reads one file as a 2-D wave: Igor Text and Igor binary through the Igor readers, anything else
    // as a numeric table. EOrdexaError when it cannot, or when it holds no 2-D wave.
    static std::unique_ptr<TDouble2DWave> read2DWave(const std::filesystem::path& file);
    // "Load 2D detector waves ...": the previous waves go, each file is read (waves of no size are
    // dropped) and the title and energy axis follow the first. Returns one "name: message" line per
    // file that could not be read (those are not listed).
    std::vector<std::string> loadWaves(const std::vector<std::filesystem::path>& files);
    // Adds an image already read (the tests build theirs); `fileName` names it.
    void addWave(std::unique_ptr<TDouble2DWave> wave, const std::string& fileName);
    // After the list changed: the sum, and the title and energy axis from the first wave.
    void wavesChanged();
    // "(%dx%d) %s" (columns, rows, file name), and whether the wave's size differs from the first's.
    std::string waveListText(int i) const;
    bool waveSizeDiffers(int i) const;
    bool allWavesOneSize() const;
    int imageColumns() const;
    int imageRows() const;

    // --- calibrations (VGCalibration.cpp) ------------------------------------------------------------

    std::vector<Profile> intWaves;
    std::vector<std::string> lastLoadedIntWaveFileNames;
    bool intFromBackground = false;
    bool applyIntensityCalibration = false;
    double bckEkFrom = 0;   // "Bck. Ek from: [eV]"
    double bckSmooth = 0;   // "Bck. smooth: [channels]"; 0 = none
    std::unique_ptr<TWave> intWave;   // the mean of the calibration waves of the first one's length
    std::unique_ptr<TWave> intWaveTH; // its thresholded inverse
    int yTH1 = 0, yTH2 = -1;          // the usable rows
    std::unique_ptr<TWave> enWave;    // shift [eV] per row
    std::string enWaveFileName;
    bool applyEnergyShift = false;

    // "Load intensity calibration wave ...": 1-D Igor Text waves over the detector rows. Returns the
    // files that could not be read, as loadWaves does.
    std::vector<std::string> loadIntensityWaves(const std::vector<std::filesystem::path>& files);
    void addIntensityWave(std::unique_ptr<TWave> wave, const std::string& fileName);
    // "Intensity calibration from background": one row profile per data wave, summed from the column
    // of bckEkFrom to the last, Gauss-smoothed by bckSmooth channels.
    void intensityFromBackground();
    // The mean, the threshold and the usable rows; after any change of the calibration waves or the
    // threshold.
    void computeIntWave();
    std::string intWaveListText(int i) const; // "(%d) %s"
    bool intWaveLengthDiffers(int i) const;
    std::string applyCaption() const;       // "Apply (size=%d)" when all have one length, else "Apply"
    std::string usableRangeText() const;    // "Usable Y-Channel range: %d - %d"
    // The factor rows of data wave j are multiplied by: 1/value of its calibration wave where the
    // thresholded mean is not 0, else 0.
    std::unique_ptr<TWave> intensityFactors(int j) const;

    // "Load energy shift calibration wave ...".
    void loadEnergyShift(const std::filesystem::path& file);
    void setEnergyShift(std::unique_ptr<TWave> wave, const std::string& fileName);

    // --- the scan (VGImport.cpp) ---------------------------------------------------------------------

    TVGDerived derived() const;
    TVGCheck check() const;
    // Data wave j with the calibrations applied, its x axis the energy axis of the settings.
    std::unique_ptr<TDouble2DWave> calibratedWave(int j) const;
    // Polar slice k of a calibrated wave: the combined rows over the energy axis, divided by the time
    // per channel when asked, and converted to binding energy by `binding` (the scan's region) when one
    // is given.
    std::unique_ptr<TWave> slice(const TDouble2DWave& calibrated, int k, const TVGDerived& d,
                                 TXPSRegion* binding = nullptr) const;
    // "OK": the scan (owned by the caller). EOrdexaError with check().reason when the settings are not
    // valid.
    std::unique_ptr<TXPD> makeXPD() const;
    // The region title and the item title the first file name gives.
    static std::string regionTitleFromFile(const std::string& fileName);
    std::string itemTitle() const;
    StringList notes(const TVGDerived& d) const;
};

} // namespace ordexa
