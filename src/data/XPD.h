#pragma once
// TXPD: a parameter-scan measurement. At every step of one or two outer parameters (manipulator
// angles, photon energy, monochromator gratings, time) the same set of energy regions is recorded;
// the scan keeps one point spectrum per grid point and region, indexed [polar][azimuth][region],
// plus the form parameters that configure the scan and remember its view settings.
//
// The item's children are exactly its regions (TXPSRegion), in region order. A point spectrum always
// has its region's display X; it is a full copy, never shared.
//
// Implementation files by topic: XPD.cpp (construction, grid, index arithmetic, form parameters,
// kinds, tree behaviour), XPDItx.cpp (the Igor Text block of a region).
#include "data/ExperimentItem.h"
#include "data/FrmValue.h"
#include "waves/Wave.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class TXPSRegion;

// Scan kinds, stored as their ordinal.
enum TXPDTyp : std::uint8_t {
    rtAcq = 0,  // diffraction map: polar x azimuth manipulator angles
    rtEdac = 1, // imported EDAC simulation; regions are energies
    rtCIS = 2,  // photon-energy scan; the azimuth axis is the excitation energy
    rtMC = 3,   // monochromator map: PG along the rows, PM along the points
    rtMC1D = 4, // monochromator optimisation: a sequence of search steps
    rtTS = 5,   // time sequence
};
inline constexpr int xpdTypCount = 6;
// "rtAcq", "rtEdac", ...
const char* xpdTypName(TXPDTyp typ);

// The form parameters, by their index in frmData.
// clang-format off
enum TfrmNames : int {
    frReg, frPol, frAz, frShow, frBck, frArea, frLinpnt, frScanTyp, frAllReg, frPolComp, frPeak, frPeakPrm,
    frFitExp, frPlot, frRange, frRMin, frRMax, frAMin, frAMax, frAz1, frAz2, frRW, frMirror, frRot, frExpand,
    frGamma, frInterpol, frPal, frXnorm, frYnorm, frFEnorm, frFEpos, frFEwid, frXHP, frXHPw, frYHP, frYHPw,
    frXS, frXSw, frYS, frYSw, frkmax, frWF, frAzB, frAzFrom, frAzTo, frAzStep, frPolB, frPolFrom, frPolTo,
    frPolStep, frPrm1, frPrm2, frPrm3, frPrm4, frPrm5, frPrm6, frPrm7, frPrm8, frPrm9, frXpdW, frXpdH, frRegW,
    frRegH, frScanW, frScanH, frImgW, frImgH, frEdacW, frEdacH,
};
// clang-format on
inline constexpr int frmCount = 70;

class TXPD : public TExperimentItem {
public:
    using WaveList = std::vector<std::unique_ptr<TWave>>;

    // Limits on grids whose size comes from data: beyond them a file is refused, never allocated.
    static constexpr long long maxGridPoints = 1LL << 22;  // polar rows x azimuth points
    static constexpr long long maxGridSpectra = 1LL << 24; // grid points x regions
    static constexpr int maxRegions = 4096;

    // The monochromator map sends the polar values as PG and the azimuth values as PM; captions and
    // limits follow the same assignment.
    static constexpr const char* mcPolarQuantity = "PG";
    static constexpr const char* mcAzimuthQuantity = "PM";

    std::vector<WaveList> CalibWaves;         // [pol][region]; entries may be empty
    std::vector<std::vector<WaveList>> Waves; // [pol][az][region]; empty where nothing was measured
    std::vector<std::vector<double>> Pizza;   // image buffer kept with the item (binary form only)
    std::vector<std::vector<std::vector<float>>> ImgData; // computed image data, never persisted
    std::vector<double> PizzaPrms;                        // image parameters, never persisted

    double polStart = 0, polEnd = 0, polStep = 1, polB = 0;
    double azStart = 0, azEnd = 0, azStep = 1, azB = 0;
    TXPDTyp typ = rtAcq;
    std::vector<TFrmValue> frmData;
    std::array<int, 5> frameHeights{-1, -1, -1, -1, -1};
    std::string AzTitle = "Azimuth";
    std::string PolTitle = "Polar";
    double PizzaMin = 0, PizzaMax = 0;
    // Cursor: current azimuth, polar and region index, and the cursor angles.
    int az = 0, pol = 0, reg = 0;
    double azA = 0, polA = 0;
    bool modified = true;
    // Length of the sequence of rtMC1D and rtTS scans as stored in text files.
    int SeqN = 0;

    // Kind rtAcq, polStep = azStep = 1, default parameters, icon 3.
    TXPD();
    ~TXPD() override;

    // A new scan of the user's "New" menu: title "Untitled", one region, not yet accepted for
    // measurement, with the defaults of its kind.
    static std::unique_ptr<TXPD> createNew(TXPDTyp kind);
    // The form parameters a new item starts with.
    static std::vector<TFrmValue> defaultFrmData();

    ItemKind kind() const override { return ItemKind::XPD; }
    const char* className() const override { return "TXPD"; }
    // A scan holds its data once it has been accepted for measurement (or read from a file).
    bool holdsData() const override { return valid; }
    // Regions only, and only while the scan is not accepted for measurement.
    bool acceptAsChild(const TExperimentItem& aItem) const override;
    // Deleting a region of a scan that holds data clears the data (after asking when `prompt`).
    bool beforeChildDelete(TExperimentItem& child, bool prompt) override;
    void afterChildDelete() override;

    // Sets the kind with its icon and the captions of its axes.
    void setType(TXPDTyp kind);

    // --- grid ------------------------------------------------------------------------------------------

    // Frees every point and calibration spectrum, empties the calibration rows, the image data and
    // the image parameters.
    void ClearData();
    // Sizes CalibWaves [polar rows][regions] and Waves [polar rows][azimuth points][regions] by the
    // counting rule of angle maps, every entry empty. EOrdexaError when the grid cannot be counted or
    // exceeds the limits.
    void CreateDataSpace();
    // Sizes the arrays to the given counts, every entry empty (the same checks).
    void sizeGrid(int polCount, int azCount, int regionCount);

    // round(|end - start| / |step|) + 1; 1 when start = end. EOrdexaError for a zero or not finite
    // step, or a count beyond the grid limits. `axis` names the axis in the message.
    static int axisCount(double start, double end, double step, const char* axis);
    // Rows and points of the kind's grid: 1 row for rtCIS, rtMC1D and rtTS; SeqN points for rtMC1D
    // and rtTS.
    int polCount() const;
    int azCount() const;

    int regionCount() const { return int(Items.size()); }
    TXPSRegion* getRegion(int r) const;
    TWave* getWaveByIndex(int azIndex, int polIndex, int regIndex) const;
    TWave* getWave(double azAngle, double polAngle, int regionIndex) const;
    TWave* getCalibWave(int polIndex, int regIndex) const;
    // Number of polar rows; entries of one row (0 beyond the last row); the longest row.
    int getWaveCount() const { return int(Waves.size()); }
    int getWaveCount(int polIndex) const;
    int getMaxAzCount() const;

    // Axis values. The azimuth value depends on the kind (linear, the quadratic photon-energy axis,
    // or the sequence position i + 1); NaN where the quadratic axis has no value.
    double getAzAngle(int azIndex) const;
    double getPolAngle(int polIndex) const;
    void indexToAngle(int azIndex, int polIndex, double& azAngle, double& polAngle) const;
    bool angleToIndex(double azAngle, double polAngle, int& azIndex, int& polIndex) const;
    static void polToXY(double r, double alpha, double& x, double& y);
    // True for an rtCIS scan on the quadratic energy axis.
    bool usesQuadraticAxis() const;

    // --- form parameters -------------------------------------------------------------------------------

    // The value of a parameter; a per-region list gives the element of the current region `reg`
    // (its default while the list is too short). An index outside the table gives an empty value.
    TFrmValue getFrmVar(int field) const;
    // Writes the value (into the current region's element of a per-region list, lengthening the list
    // with its default) and returns it.
    TFrmValue setFrmVar(int field, const TFrmValue& value);
    double getFrmFloat(int field, double defaultValue = 0) const;
    int getFrmInt(int field, int defaultValue = 0) const;
    // Copies the eight grid values into frAzB, frAzFrom, frAzTo, frAzStep, frPolB, frPolFrom, frPolTo,
    // frPolStep.
    void setFrmData();

    // --- export (XPDItx.cpp) ---------------------------------------------------------------------------

    // The spectra of one region over the whole grid as one three-dimensional Igor Text wave (energy,
    // polar, azimuth), "NAN" where nothing was measured, named after the file. ERangeError for a
    // region index outside the scan.
    void saveRegionToItx3D(int region, const std::filesystem::path& fileName) const;
};

} // namespace ordexa
