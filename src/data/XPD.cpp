// The scan item: construction and kinds, the grid and its index arithmetic, form parameters and tree
// behaviour.
#include "data/XPD.h"
#include "data/ScanGridCheck.h"

#include "data/TreeObserver.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// Degrees to radians in polToXY.
constexpr double kPi = 3.14159265358979323846;

TfrmNames frm(int i) {
    return TfrmNames(i);
}

} // namespace

// Names in ordinal order; any value from xpdTypCount up gives "?".
const char* xpdTypName(TXPDTyp typ) {
    static const char* const names[xpdTypCount] = {"rtAcq", "rtEdac", "rtCIS", "rtMC", "rtMC1D", "rtTS"};
    return unsigned(typ) < unsigned(xpdTypCount) ? names[typ] : "?";
}

// Every parameter starts as the integer 0, except frFitExp (an empty string), the image block and
// the grid ranges set below.
std::vector<TFrmValue> TXPD::defaultFrmData() {
    std::vector<TFrmValue> d(frmCount, TFrmValue(0));
    d[frFitExp] = TFrmValue(std::string());
    // The image parameters, frPlot .. frWF. frFEwid and frWF are decimal values of four decimals.
    const double image[] = {0, 0, 0, 100, 0,   0, 0,  60, 60, 1, 0, 1, 0, 1, 0,
                            0, 0, 0, 0,   0.1, 0, 20, 0,  20, 0, 3, 0, 3, 2, 5.22};
    for (int i = 0; i < int(std::size(image)); ++i) {
        const double v = image[i];
        // Whole numbers are stored as integers, the rest as reals: 100 becomes an int, while 0.1
        // (frFEwid) and 5.22 (frWF) stay doubles.
        d[std::size_t(frPlot + i)] = v == std::floor(v) ? TFrmValue(int(v)) : TFrmValue(v);
    }
    // Form azimuth 0 to 100 and polar 0 to 70, both in steps of 2; the From values stay 0.
    d[frAzTo] = TFrmValue(100);
    d[frAzStep] = TFrmValue(2);
    d[frPolTo] = TFrmValue(70);
    d[frPolStep] = TFrmValue(2);
    return d;
}

TXPD::TXPD() : frmData(defaultFrmData()) {
    icon = 3;
}

TXPD::~TXPD() = default;

// valid is false, so acceptAsChild still admits regions. The grid is not sized here; only
// captions, icon and form values differ by kind.
std::unique_ptr<TXPD> TXPD::createNew(TXPDTyp kind) {
    auto scan = std::make_unique<TXPD>();
    scan->Title = "Untitled";
    scan->valid = false;
    scan->addChild(TXPSRegion::createNew());
    scan->typ = kind;
    auto& f = scan->frmData;
    switch (kind) {
    case rtCIS:
        scan->AzTitle = "Energy";
        f[frAzFrom] = TFrmValue(50);
        f[frAzB] = TFrmValue(5);
        f[frPolB] = TFrmValue(0);
        scan->icon = 10;
        break;
    case rtMC:
    case rtMC1D:
        scan->icon = 10;
        // rtMC1D keeps the default captions and instead gets azimuth form values From 50, Step 1,
        // To 0.
        if (kind == rtMC) {
            scan->PolTitle = mcPolarQuantity;
            scan->AzTitle = mcAzimuthQuantity;
        }
        f[frPrm1] = TFrmValue(5000);
        f[frPrm2] = TFrmValue(5);
        f[frPrm3] = TFrmValue(10);
        f[frPrm4] = TFrmValue(1);
        f[frPrm5] = TFrmValue(1);
        if (kind == rtMC1D) {
            f[frAzFrom] = TFrmValue(50);
            f[frAzStep] = TFrmValue(1);
            f[frAzTo] = TFrmValue(0);
        }
        break;
    case rtTS:
        scan->icon = 5;
        scan->AzTitle = "Sequence position";
        // The search stays off (frPrm2 0), but its factors start where the monochromator kinds' do:
        // left at 0, Accept would raise them to its least, 0.0001, and a search switched on later
        // would dwell ten thousand times longer on a ten thousand times finer step.
        f[frPrm3] = TFrmValue(10);
        f[frPrm4] = TFrmValue(1);
        f[frPrm5] = TFrmValue(1);
        break;
    default:
        break;
    }
    return scan;
}

// An unknown kind throws before anything changes. Unlike createNew, only kind, icon and captions
// are set; form values stay, and rtAcq keeps the icon the scan had.
void TXPD::setType(TXPDTyp kind) {
    if (unsigned(kind) >= unsigned(xpdTypCount))
        throw EOrdexaError("Unknown scan type " + formatInt(int(kind)) + " (0 to 5 are known)");
    typ = kind;
    switch (kind) {
    case rtAcq:
        break;
    case rtEdac:
        icon = 9;
        break;
    case rtCIS:
        icon = 10;
        // Only the default caption is renamed, so a caption changed earlier survives the switch to
        // rtCIS.
        if (AzTitle == "Azimuth")
            AzTitle = "Excitation energy (eV)";
        break;
    case rtMC:
        icon = 10;
        PolTitle = mcPolarQuantity;
        AzTitle = mcAzimuthQuantity;
        break;
    case rtMC1D:
        icon = 10;
        AzTitle = "[peak info]";
        break;
    case rtTS:
        icon = 5;
        AzTitle = "Sequence position";
        break;
    }
}

// --- tree behaviour ------------------------------------------------------------------------------------

bool TXPD::acceptAsChild(const TExperimentItem& aItem) const {
    return aItem.kind() == ItemKind::Region && !valid;
}

// An unaccepted scan deletes freely. For an accepted one, only a No from a present prompter
// refuses the delete. Otherwise, also without prompt or prompter, the scan becomes unaccepted and
// loses all its data.
bool TXPD::beforeChildDelete(TExperimentItem&, bool prompt) {
    if (!valid)
        return true;
    IPrompter* prompter = treeHooks().prompter;
    if (prompt && prompter && !prompter->askYesNo("This will clear all data! Continue?", PromptKind::Warning))
        return false;
    valid = false;
    ClearData();
    return true;
}

void TXPD::afterChildDelete() {
    // The cursor region returns to the first region, or to -1 once none is left, whichever region
    // was deleted.
    reg = children().empty() ? -1 : 0;
}

// --- grid ------------------------------------------------------------------------------------------------

void TXPD::ClearData() {
    // Point spectra are freed in place, so Waves keeps its shape with empty slots. Every
    // calibration row is emptied, so getCalibWave finds nothing for any region.
    for (auto& row : Waves)
        for (auto& point : row)
            for (auto& w : point)
                w.reset();
    for (auto& row : CalibWaves)
        row.clear();
    ImgData.clear();
    PizzaPrms.clear();
}

// Example: 0 to 70 in steps of 2 gives 35 + 1 = 36 points. 0 to 1 in steps of 0.4 gives 2.5,
// rounded half-even to 2, hence 3 points. Equal finite ends count 1 whatever the step; otherwise a
// zero step makes n infinite and throws.
int TXPD::axisCount(double start, double end, double step, const char* axis) {
    if (start == end && std::isfinite(start))
        return 1;
    const double n = std::fabs(end - start) / std::fabs(step);
    if (!std::isfinite(n))
        throw EOrdexaError(std::string("The scan's ") + axis + " axis from " + formatGeneral(start) + " to " +
                           formatGeneral(end) + " in steps of " + formatGeneral(step) + " cannot be counted");
    if (n + 1 > double(maxGridPoints))
        throw EOrdexaError(std::string("The scan's ") + axis + " axis has too many points (" +
                           formatGeneral(n + 1) + "; at most " + formatInt(maxGridPoints) + ")");
    return int(roundHalfEven(n)) + 1;
}

int TXPD::polCount() const {
    if (typ == rtCIS || typ == rtMC1D || typ == rtTS)
        return 1;
    return axisCount(polStart, polEnd, polStep, "polar");
}

int TXPD::azCount() const {
    // SeqN is returned as stored, without the axis checks.
    if (typ == rtMC1D || typ == rtTS)
        return SeqN;
    return axisCount(azStart, azEnd, azStep, "azimuth");
}

// checkGridSize runs before the arrays are cleared, so a refused size leaves the old grid in
// place.
void TXPD::sizeGrid(int polCount, int azCount, int regionCount) {
    checkGridSize(polCount, azCount, regionCount);
    Waves.clear();
    CalibWaves.clear();
    resizeGrid(*this, polCount, azCount, regionCount);
}

// Counts both angle axes for every kind; the kinds' own counts (one row, SeqN points) live in
// polCount and azCount.
void TXPD::CreateDataSpace() {
    sizeGrid(axisCount(polStart, polEnd, polStep, "polar"), axisCount(azStart, azEnd, azStep, "azimuth"),
             regionCount());
}

TXPSRegion* TXPD::getRegion(int r) const {
    if (r < 0 || r >= int(childCount()))
        return nullptr;
    TExperimentItem* item = child(std::size_t(r));
    return item->kind() == ItemKind::Region ? static_cast<TXPSRegion*>(item) : nullptr;
}

// Arguments run azimuth, polar, region while storage is [polar][azimuth][region]; any index
// outside its row, or an empty slot, gives null.
TWave* TXPD::getWaveByIndex(int azIndex, int polIndex, int regIndex) const {
    if (polIndex < 0 || polIndex >= int(Waves.size()))
        return nullptr;
    const auto& row = Waves[std::size_t(polIndex)];
    if (azIndex < 0 || azIndex >= int(row.size()))
        return nullptr;
    const auto& point = row[std::size_t(azIndex)];
    if (regIndex < 0 || regIndex >= int(point.size()))
        return nullptr;
    return point[std::size_t(regIndex)].get();
}

// The nearest grid index by half-even rounding: with azStart 0 and azStep 2, azAngle 5 gives 2.5,
// hence index 2.
TWave* TXPD::getWave(double azAngle, double polAngle, int regionIndex) const {
    const double a = roundHalfEven((azAngle - azStart) / azStep);
    const double p = roundHalfEven((polAngle - polStart) / polStep);
    // The negated comparison rejects NaN too, and the bound keeps the int cast in range; indices
    // beyond the grid are left to getWaveByIndex.
    if (!(std::fabs(a) < 1e9) || !(std::fabs(p) < 1e9))
        return nullptr;
    return getWaveByIndex(int(a), int(p), regionIndex);
}

TWave* TXPD::getCalibWave(int polIndex, int regIndex) const {
    if (polIndex < 0 || polIndex >= int(CalibWaves.size()))
        return nullptr;
    const auto& row = CalibWaves[std::size_t(polIndex)];
    if (regIndex < 0 || regIndex >= int(row.size()))
        return nullptr;
    return row[std::size_t(regIndex)].get();
}

int TXPD::getWaveCount(int polIndex) const {
    if (polIndex < 0 || polIndex >= int(Waves.size()))
        return 0;
    return int(Waves[std::size_t(polIndex)].size());
}

int TXPD::getMaxAzCount() const {
    std::size_t n = 0;
    for (const auto& row : Waves)
        n = std::max(n, row.size());
    return int(n);
}

bool TXPD::usesQuadraticAxis() const {
    // Read through getFrmVar, so a per-region frPrm1 follows the cursor region.
    return typ == rtCIS && getFrmFloat(frPrm1) == 1;
}

double TXPD::getAzAngle(int azIndex) const {
    switch (typ) {
    case rtMC1D:
    case rtTS:
        return azIndex + 1;
    case rtCIS:
        if (usesQuadraticAxis()) {
            // The parabola through (polStart, azStart), (frPrm2, frPrm3) and (polEnd, azEnd), taken at
            // x = polStart + i * polStep. Three points on a vertical line define no parabola: no value.
            const double u = azIndex * polStep;
            const double d1 = getFrmFloat(frPrm2) - polStart;
            const double d2 = polEnd - polStart;
            const double e1 = getFrmFloat(frPrm3) - azStart;
            const double e2 = azEnd - azStart;
            if (d1 == 0 || d2 == 0 || d2 == d1)
                return TWave::NaN;
            const double L = (d1 * e2 - d2 * e1) / (d2 * (d2 - d1));
            const double a = L / d1;
            const double b = e1 / d1 - L;
            const double energy = azStart + a * u * u + b * u;
            return std::isfinite(energy) ? energy : TWave::NaN;
        }
        return azStart + azIndex * azStep;
    default:
        return azStart + azIndex * azStep;
    }
}

double TXPD::getPolAngle(int polIndex) const {
    return polStart + polIndex * polStep;
}

// Always linear, whatever the kind; getAzAngle is the kind-aware form.
void TXPD::indexToAngle(int azIndex, int polIndex, double& azAngle, double& polAngle) const {
    azAngle = azStart + azIndex * azStep;
    polAngle = polStart + polIndex * polStep;
}

// Angles must lie within [start, end] with nonzero steps; a NaN angle passes these comparisons but
// fails the bound below.
bool TXPD::angleToIndex(double azAngle, double polAngle, int& azIndex, int& polIndex) const {
    if (azAngle < azStart || azAngle > azEnd || polAngle < polStart || polAngle > polEnd || azStep == 0 ||
        polStep == 0)
        return false;
    const double a = roundHalfEven((azAngle - azStart) / azStep);
    const double p = roundHalfEven((polAngle - polStart) / polStep);
    // 2e9 stays below the int limit of about 2.147e9, so the casts cannot overflow.
    if (!(std::fabs(a) < 2e9) || !(std::fabs(p) < 2e9))
        return false;
    azIndex = int(a);
    polIndex = int(p);
    return true;
}

void TXPD::polToXY(double r, double alpha, double& x, double& y) {
    x = r * std::cos(alpha * kPi / 180);
    y = r * std::sin(alpha * kPi / 180);
}

// --- form parameters ---------------------------------------------------------------------------------------

TFrmValue TXPD::getFrmVar(int field) const {
    // A per-region list keeps its default at items[1] and region r at items[r + 2]. With reg 0 the
    // value is items[2]; a reg of -1 or a too-short list gives the default.
    if (field < 0 || field >= int(frmData.size()))
        return {};
    const TFrmValue& v = frmData[std::size_t(field)];
    if (!v.isList())
        return v;
    const auto& items = v.items();
    const long long index = (long long)reg + 2;
    if (index >= 2 && index < (long long)items.size())
        return items[std::size_t(index)];
    return items.size() > 1 ? items[1] : TFrmValue();
}

TFrmValue TXPD::setFrmVar(int field, const TFrmValue& value) {
    if (field < 0)
        throw ERangeError("setFrmVar: negative parameter index");
    if (field >= int(frmData.size()))
        frmData.resize(std::size_t(field) + 1);
    TFrmValue& v = frmData[std::size_t(field)];
    // Without a current region (reg below 0), a per-region list is overwritten as a whole by the
    // plain value.
    if (!v.isList() || reg < 0) {
        v = value;
        return value;
    }
    auto& items = v.items();
    if (items.size() < 2)
        items.resize(2);
    const std::size_t index = std::size_t(reg) + 2;
    // Lengthened with copies of the default: reg 3 on a three-item list grows it to six, items[3]
    // and [4] getting the default and items[5] the value.
    if (items.size() <= index)
        items.resize(index + 1, items[1]);
    items[index] = value;
    return value;
}

double TXPD::getFrmFloat(int field, double defaultValue) const {
    return getFrmVar(field).toReal(defaultValue);
}

int TXPD::getFrmInt(int field, int defaultValue) const {
    return getFrmVar(field).toInt(defaultValue);
}

// The eight values follow the order of frAzB to frPolStep in TfrmNames. Each goes through
// setFrmVar, so a per-region list gets only the cursor region's element.
void TXPD::setFrmData() {
    const double values[8] = {azB, azStart, azEnd, azStep, polB, polStart, polEnd, polStep};
    for (int i = 0; i < 8; ++i)
        setFrmVar(frm(frAzB + i), TFrmValue(values[i]));
}

ExperimentItemPtr createXPDItem() {
    return std::make_unique<TXPD>();
}

void registerScanItemFactory() {
    registerItemFactory("xpd", &createXPDItem);
}

namespace {
// Documents find scans by their section header as soon as this module is part of the program.
const bool scanFactoryRegistered = (registerScanItemFactory(), true);
} // namespace

} // namespace ordexa
