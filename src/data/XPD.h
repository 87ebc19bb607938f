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
// kinds, tree behaviour), XPDText.cpp (the [XPD] text block and the text file), XPDBinary.cpp (the
// binary body and the BINXPD file), XPDFits.cpp (fit-coefficient files), XPDPoints.cpp (point values, their cache and scans through the grid),
// XPDGrid.cpp (filling, filtering and interpolating the grid of values), XPDEdit.cpp (merging,
// correcting and averaging spectra), XPDItx.cpp (the Igor Text block of a region).
#include "data/ExperimentItem.h"
#include "data/SaveForm.h"
#include "data/FrmValue.h"
#include "data/GridStencil.h"
#include "fitting/ExpressionManager.h"
#include "waves/Wave.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TDouble2DWave;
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

    // The monochromator map sends the polar values as PG and the azimuth values as PM; its captions,
    // the set-up view's columns and Accept's limits follow the same assignment.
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
    // Which quantity a point's value is: an expression (none = unused), else the fit model as a
    // whole (fitpeak -1) or one peak, and the parameter of it (negative: derived quantities).
    TCompiledExpression fitExp;
    int fitprm = -1, fitpeak = -1;
    // Variables of the point being evaluated, read by fitExp.
    double pointAz = 0, pointPol = 0, pointEk = 0, pointEb = 0, pointEp = 0;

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

    int regionCount() const { return int(childCount()); }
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
    // Whether each point spectrum has an X of its own (the energy window follows the monochromator:
    // rtMC, rtMC1D, rtTS) rather than its region's.
    bool pointsCarryX() const { return typ == rtMC || typ == rtMC1D || typ == rtTS; }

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

    // --- persistence -------------------------------------------------------------------------------------

    // The [XPD] block. Reading uses the load options of the running program (currentLoadOptions).
    void saveToStringList(StringList& s) const override;
    void loadFromStringList(const StringList& s, int& fromLine) override;
    // The binary body (no signature): item block with the regions, grid, parameters, spectra, image.
    void saveToStream(BinaryWriter& w) const override;
    void loadFromStream(BinaryReader& r) override;
    // The text block as a file of its own (UTF-8, atomically); clears `modified`.
    void saveToTxtFile(const std::filesystem::path& fileName);
    // Reads a text file from its first line; the start time is the file's modification time unless
    // the block gives one.
    void loadFromTxtFile(const std::filesystem::path& fileName);
    // The same on a file's text already decoded to UTF-8.
    void loadFromText(std::string_view text);
    // The text form, or "BINXPD" and the binary body. The item's file name becomes `fileName` unless
    // that contains "autosave" (any case).
    void saveToFile(const std::filesystem::path& fileName, TSaveForm form);
    // A whole BINXPD file (magic included); "Error during loading from binary" on any failure.
    void loadFromBinaryBytes(std::string_view bytes);
    void loadFromBinaryFile(const std::filesystem::path& fileName);
    // A scan file in either of its forms, by its first bytes: BINXPD or [XPD]. (Files of other
    // programs, EDAC output among them, are read through the format registry.)
    void loadFromFile(const std::filesystem::path& fileName);
    // The fit model of the current region and the coefficients of its points. A region without
    // peaks has nothing to save: EOrdexaError, and the file is left as it was.
    void saveFitsToFile(const std::filesystem::path& fileName) const;
    void loadFitsFromFile(const std::filesystem::path& fileName);

    // --- point values (XPDPoints.cpp) --------------------------------------------------------------------

    // The value of a point: NaN without a spectrum; else the cached `area`, or the quantity chosen by
    // fitExp / peak / prm computed with the region's fit model and cached.
    double getPoint(int azIndex, int polIndex, int regIndex, int peak, int prm);
    // The point variables of a grid point; without arguments those of the cursor (az, pol, reg).
    void loadPointVars(int azIndex, int polIndex, int regIndex);
    void loadPointVars();
    // Every value of the current region; with frPolComp below -9 each row is divided by its mean.
    void computeArea();
    // Forgets every value of the current region.
    void clearArea();
    // ScanType 0: the azimuth scan of polar row polIndex; 1: the polar scan at azimuth index azIndex.
    // Points without a value are left out; nullptr for another ScanType.
    std::unique_ptr<TWave> getScan(int scanType, int azIndex, int polIndex, int regIndex);
    // The point variables by the names expressions know them (P, Pol, the polar title, A, Az, the
    // azimuth title, hv, Ep, Eexcit, Ek, Ekin, Eb, Ebind) with the storage loadPointVars fills.
    std::vector<std::pair<std::string, double*>> pointVariables();
    // Compiles `text` as the point-value expression with the point variables and the names of the
    // fit model of region `regIndex`. On a compile error fitExp is none and EExpressionError passes
    // on; blank text (or a comment) leaves none.
    void setPointExpression(std::string_view text, int regIndex);
    // The point-value settings the scan view keeps in the form parameters (frPeak, frPeakPrm,
    // frFitExp), applied to fitpeak, fitprm and fitExp for the current region.
    void applyPointValueSettings();

    // --- grid operations (XPDGrid.cpp, XPDEdit.cpp) -----------------------------------------------------

    // Rebuilds the points between measured ones by linear interpolation; region -1: the current
    // region only, anything else: every region. With `onlyMissing` the points there are kept and
    // only empty places are filled (what a file left out, on reading it).
    void reinterpolate(int region, bool onlyMissing = false);
    double pointAround(int azIndex, int polIndex, double pwid, int mode);
    void localEqualization(double wid, int mode);
    double smoothPoint(int azIndex, int polIndex, double pwid, int mode);
    void smoothArea(double wid, int mode, bool highPass);
    // Where the interpolation at (polAngle, azAngle) reads the grid; mode 0 the nearest grid point,
    // otherwise bilinear. Not valid outside the scan's ranges.
    TGridStencil gridStencil(double polAngle, double azAngle, int mode) const;
    double interpolateArea(double polAngle, double azAngle, int regIndex, int mode);
    double interpolatePoint(double polAngle, double azAngle, double energy, int regIndex, int mode);
    // Mean value in the cone of the first polar rows up to areaHalfWidth, solid-angle weighted; NaN
    // when no point contributes.
    double getAngleAreaIntegral(int regIndex, double areaHalfWidth);
    int mergeData(const TXPD& src, int srcReg, double cDst, double cSrc, double cAdd, double dstPolFrom,
                  double dstPolTo, double dstAzFrom, double dstAzTo, double srcPolOfs, double srcAzOfs);
    void correctFrom(int azIndex, int polIndex, int EShift, double Multiply);
    std::unique_ptr<TWave> avgCalibWaves(int region) const;
    void copyRegSettings(const TWave& src, bool range, bool fit, int coef);
    // Converts every point and calibration spectrum of the region to the other energy axis, as the
    // region converts its own data (which it leaves to the caller).
    void switchEnergyAxis(int region);

    // --- export (XPDItx.cpp) ---------------------------------------------------------------------------

    // The spectra of one region over the whole grid as one three-dimensional Igor Text wave (energy,
    // polar, azimuth), "NAN" where nothing was measured, named after the file. ERangeError for a
    // region index outside the scan.
    void saveRegionToItx3D(int region, const std::filesystem::path& fileName) const;
    // The spectra of region `region` along one line of the grid as a 2-D wave (energy x spectra):
    // with `alongAzimuth` the points of polar row `index` over the azimuth (second axis the azimuth
    // caption, azStart, azStep), else the rows at azimuth index `index` (the polar caption, polStart,
    // polStep). The first spectrum gives the energy axis, from its smallest X to its largest in N - 1
    // steps (step 1 for one point), "Energy" in "eV", reversed for a binding-energy region; every
    // spectrum is interpolated on it. A grid place without a spectrum is a column of NaN, so that
    // the second axis stays true. Null when the line holds no spectrum.
    std::unique_ptr<TDouble2DWave> spectraAs2D(int region, bool alongAzimuth, int index) const;
    // The name a point spectrum is exported under: "_Pol_" Pol "_Az_" Az (15 digits), for a
    // photon-energy scan "_Eexcit_" Az (7 digits).
    std::string spectrumExportName(const TWave& spectrum) const;
};

ExperimentItemPtr createXPDItem();
// Registers the "xpd" item factory (done when this module is linked; calling it again is harmless).
void registerScanItemFactory();

} // namespace ordexa
