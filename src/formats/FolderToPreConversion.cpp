/*
 * Copies spectra out of the tree into `inWaves`, finds the energy range they all share, checks the
 * dialog's axis settings against it, and builds a scan whose grid holds one wave per input on that
 * common axis. The addFrom methods fill `inWaves` and keep a copy of the first region reached;
 * analyzeInput sets `enStart`, `enStep`, `enEnd` and the two flags that validate reports;
 * makeResult runs validate itself, so it refuses whatever state it is called in. Inputs fill the
 * grid in order, the inner axis fastest.
 */
#include "formats/FolderToPreConversion.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// A typed step of 1e-12 eV over a range of volts would ask for more memory than there is.
constexpr long long maxEnergyPoints = 1'000'000;

std::string g8(double v) {
    return formatGeneral(v, 8);
}

// The common axis as typed: counted by the absolute step, walked towards the end.
long long energyPointCount(double start, double step, double end) {
    // A non-finite value or a zero step gives 0 points; energyCount passes that 0 on and validate
    // reports the zero step on its own line.
    if (!(std::isfinite(start) && std::isfinite(step) && std::isfinite(end)) || step == 0)
        return 0;
    // The 1e-9 keeps a quotient that rounding leaves just under a whole number from losing a
    // point. Example: start 10, end 0, step 0.5 gives 10 / 0.5 = 20, floor 20, plus 1 makes 21
    // points.
    return (long long)std::floor(std::fabs(end - start) / std::fabs(step) + 1e-9) + 1;
}

} // namespace

// Built once on first use; the order must follow TAxisType, since callers index it by the enum's
// value.
const std::vector<std::string>& axisTypeCaptions() {
    static const std::vector<std::string> captions{"<None>",          "Arbitrary parameter", "Binding / kinetic energy",
                                                   "Polar angle",     "Azimuthal angle",     "Photon energy",
                                                   "Time / sequence"};
    return captions;
}

std::string defaultAxisTitle(TAxisType typ) {
    switch (typ) {
    case atNone:
        return "";
    case atArbitrary:
        return "Parameter";
    case atEnergy:
        return "Energy (eV)";
    case atPolar:
        return "Polar";
    case atAzimuthal:
        return "Azimuth";
    case atPhoton:
        return "Excitation energy (eV)";
    case atSequence:
        return "Time / sequence";
    }
    // Reached only for a value outside the enum.
    return "";
}

TFolderToPreConversion::TFolderToPreConversion() = default;
TFolderToPreConversion::~TFolderToPreConversion() = default;

void TFolderToPreConversion::addFromWave(const TWave& wave) {
    inWaves.push_back(wave);
}

void TFolderToPreConversion::addFromObject(TExperimentItem& item, const ChildrenOf& children) {
    // Children come from the callback, not from the item, so a spectrum set's regions are walked
    // as the tree shows them.
    const std::vector<TExperimentItem*> below = children(&item);
    if (item.kind() == ItemKind::Region && below.empty()) {
        const auto& r = static_cast<const TXPSRegion&>(item);
        addFromWave(r.DispData);
        // Only the first leaf region in depth-first order is copied; later regions give their data
        // alone.
        if (!region)
            region = TXPSRegion::CreateCopy(r);
        return;
    }
    for (TExperimentItem* child : below)
        addFromObject(*child, children);
}

void TFolderToPreConversion::addFromItems(const std::vector<TExperimentItem*>& items, const ChildrenOf& children) {
    // Null entries are skipped.
    for (TExperimentItem* item : items)
        if (item)
            addFromObject(*item, children);
}

void TFolderToPreConversion::analyzeInput() {
    // Both flags are cleared first, so every early return below means "no common range"; the en
    // values keep what they held before.
    enCommonRangeFound = false;
    enAllSame = false;
    if (inWaves.empty())
        return;
    // `lo` and `hi` start unbounded and narrow to the largest minimum and the smallest maximum,
    // the intersection. Example: inputs over 0..10 and 2..12 give 2..10. The step is the smallest
    // spacing of any input's first two points.
    double lo = -INFINITY, hi = INFINITY, step = INFINITY;
    bool allSame = true;
    for (std::size_t i = 0; i < inWaves.size(); ++i) {
        const TWave& w = inWaves[i];
        // A range that cannot be told leaves no common one.
        if (w.N() < 2 || w.XcontainNANs())
            return;
        const double wMin = w.getMinX(), wMax = w.getMaxX();
        if (!std::isfinite(wMin) || !std::isfinite(wMax))
            return;
        // Only the ends are compared with the first input, not the steps.
        if (i > 0 && (wMin != inWaves[0].getMinX() || wMax != inWaves[0].getMaxX()))
            allSame = false;
        lo = std::max(lo, wMin);
        hi = std::min(hi, wMax);
        step = std::min(step, std::fabs(w.X[1] - w.X[0]));
    }
    // Disjoint ranges, for example 0..5 and 6..9, leave no common one.
    if (lo > hi)
        return;
    enCommonRangeFound = true;
    enAllSame = allSame;
    // A one-point range takes step 1 so the point count comes out as 1 rather than failing on a
    // zero step.
    if (lo == hi)
        step = 1;
    // The first input's direction is the result's.
    if (inWaves[0].X[1] < inWaves[0].X[0]) {
        enStart = hi;
        enEnd = lo;
        enStep = -step;
    } else {
        enStart = lo;
        enEnd = hi;
        enStep = step;
    }
}

int TFolderToPreConversion::energyCount() const {
    const long long n = energyPointCount(enStart, enStep, enEnd);
    // Counts above the cap come back as 0 rather than as a size no wave could take.
    return n > maxEnergyPoints ? 0 : int(n);
}

bool TFolderToPreConversion::validate(std::string& hints) const {
    bool ok = true;
    // The text is rebuilt on each call; every failed check adds its line and clears `ok`, so all
    // errors show together.
    hints = "Input sequence length = " + formatInt((long long)inWaves.size()) + "\r\n";
    if (inWaves.empty()) {
        hints += "Error: No suitable input data\r\n";
        ok = false;
    }
    if (enCommonRangeFound) {
        hints += "Common energy range: from " + g8(enStart) + " to " + g8(enEnd) + ", step " + g8(enStep) +
                 ", input waves have" + (enAllSame ? "" : " NOT") + " same x axis\r\n";
    } else {
        hints += "Error: Common energy range do not exist !!!\r\n";
        ok = false;
    }
    // Energy is the spectra's own axis and cannot be a loop; two axes both None, Polar or
    // Azimuthal are rejected, while two of the other kinds pass this check.
    const bool sameBad = axis1.typ == axis2.typ && (axis1.typ == atNone || axis1.typ == atPolar || axis1.typ == atAzimuthal);
    if (axis1.typ == atEnergy || sameBad) {
        hints += "Error: Bad axis type selection !!!\r\n";
        ok = false;
    }
    if (enStep == 0 || (axis1.typ != atNone && axis1.step == 0) || (axis2.typ != atNone && axis2.step == 0)) {
        hints += "Error: Step must be non-zero !!!\r\n";
        ok = false;
    } else if (energyPointCount(enStart, enStep, enEnd) > maxEnergyPoints) {
        hints += "Error: More than " + formatInt(maxEnergyPoints) + " energy points !!!\r\n";
        ok = false;
    }
    if (axis1.count() < 1 || axis2.count() < 1) {
        hints += "Error: Length must be at least 1 !!!\r\n";
        ok = false;
    }
    // Multiplied as long long so two large lengths cannot overflow. Example: inner 10, outer 3
    // with 25 inputs gives 30 and the warning, which does not clear `ok`.
    const long long points = (long long)axis1.count() * axis2.count();
    hints += "Output points count = " + formatInt(points) +
             (points != (long long)inWaves.size() ? ", WARNING: do not match with input sequence length" : "") +
             "\r\n";
    return ok;
}

std::unique_ptr<TXPD> TFolderToPreConversion::makeResult(std::string& hints) const {
    if (!validate(hints))
        return nullptr;
    const int n = energyCount();
    // The step's sign is taken from the direction towards the end, so a step typed with the wrong
    // sign still walks there. Example: start 10, end 0, step 0.5 gives -0.5. When start equals end
    // the step is kept.
    const double step = enEnd == enStart ? enStep : std::copysign(std::fabs(enStep), enEnd - enStart);

    auto scan = std::make_unique<TXPD>();
    // The stored region is copied again so the converter keeps its own and makeResult can run more
    // than once; without an input region a plain one is made.
    std::unique_ptr<TXPSRegion> r = region ? TXPSRegion::CreateCopy(*region) : std::make_unique<TXPSRegion>();
    if (!region) {
        r->Title = "Region";
        r->EExcit = 0;
    }
    r->EStart = enStart;
    r->EStep = step;
    // Recomputed from the count, so it is the last point on the grid. Example: 0 to 1 step 0.3
    // gives 4 points and EEnd 0.9.
    r->EEnd = enStart + (n - 1) * step;
    r->DispData = TWave(n);
    r->DispData.fillX(enStart, step);
    r->DispData.setFullRange();

    // Photon-energy and time scans are kinds of their own when they are the only loop.
    TXPDTyp kind = rtAcq;
    // Only with no outer axis: a photon or sequence axis under an outer loop stays an ordinary
    // acquisition.
    if (axis2.typ == atNone && axis1.typ == atPhoton)
        kind = rtCIS;
    else if (axis2.typ == atNone && axis1.typ == atSequence)
        kind = rtTS;
    scan->setType(kind);
    // The azimuth axis is the inner loop, unless the outer one is azimuthal.
    const bool azOuter = axis2.typ == atAzimuthal;
    // The inner axis is the azimuth whatever its type unless the outer one is azimuthal; the polar
    // side takes the other.
    const TAxisInfo& az = azOuter ? axis2 : axis1;
    const TAxisInfo& pol = azOuter ? axis1 : axis2;
    scan->azStart = az.start;
    // An axis of type None gets step 1 and end equal to start, so the grid counts one point on it.
    scan->azStep = az.typ == atNone ? 1 : az.step;
    scan->azEnd = az.typ == atNone ? az.start : az.end();
    scan->polStart = pol.start;
    scan->polStep = pol.typ == atNone ? 1 : pol.step;
    scan->polEnd = pol.typ == atNone ? pol.start : pol.end();
    if (az.typ != atNone)
        scan->AzTitle = az.title;
    if (pol.typ != atNone)
        scan->PolTitle = pol.title;
    scan->SeqN = az.count();
    scan->addChild(std::move(r));
    scan->setFrmData();
    try {
        // Sizing can fail; its message goes into the hints and no scan is returned.
        scan->sizeGrid(scan->polCount(), scan->azCount(), 1);
    } catch (const EOrdexaError& e) {
        hints += "Error: " + e.message() + "\r\n";
        return nullptr;
    }

    const int inner = axis1.count();
    // Surplus inputs are dropped and missing ones leave cells empty. Example: inner length 4, k =
    // 6 gives inner index 2, outer index 1.
    const std::size_t total = std::min(inWaves.size(), std::size_t(inner) * std::size_t(axis2.count()));
    for (std::size_t k = 0; k < total; ++k) {
        const int i = int(k % std::size_t(inner));
        const int o = int(k / std::size_t(inner));
        const int azIndex = azOuter ? o : i;
        const int polIndex = azOuter ? i : o;
        // Cells the sized grid does not have are skipped.
        if (polIndex >= int(scan->Waves.size()) || azIndex >= int(scan->Waves[std::size_t(polIndex)].size()))
            continue;
        auto w = std::make_unique<TWave>(n);
        w->fillX(enStart, step);
        // The input is added onto a wave already laid on the common axis, so each cell shares that
        // X axis.
        w->addWave(&inWaves[k], 1);
        w->setFullRange();
        // The angles are read back from the scan's grid by index.
        w->Az = scan->getAzAngle(azIndex);
        w->Pol = scan->getPolAngle(polIndex);
        scan->Waves[std::size_t(polIndex)][std::size_t(azIndex)][0] = std::move(w);
    }
    // Accepted for measurement: the scan holds its data.
    scan->valid = true;
    return scan;
}

} // namespace ordexa
