/*
 * Builds undoable commands on one region by copying chosen parts of it, picked by a TRegionPart
 * bit mask, into TRegionState snapshots and writing them back. capture reads the parts, applyTo
 * writes them and sameAs compares them, with floating values compared by their bits. A
 * TRegionCommand holds a before and an after state over the same mask: execute writes the after
 * state and undo the before state. A command from byChange instead runs its change function on its
 * first execute, capturing the states around it. fromOperation, dataChange and sinceState build
 * both states from a data operation's result or from an earlier snapshot.
 */
#include "data/RegionCommands.h"

#include "data/RegionOperations.h"
#include "data/ScanRegion.h"
#include "data/TreeObserver.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ordexa {

namespace {

// Comparing bits makes NaN equal to NaN and 0.0 different from -0.0.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    // Empty vectors are compared by size alone, so memcmp is never called on their data pointers.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

bool sameWave(const TWave& a, const TWave& b) {
    return sameBits(a.X, b.X) && sameBits(a.Y, b.Y) && sameBits(a.x1, b.x1) && sameBits(a.x2, b.x2) &&
           sameBits(a.area, b.area) && sameBits(a.Az, b.Az) && sameBits(a.Pol, b.Pol) && a.note == b.note &&
           sameBits(a.fitCoefs, b.fitCoefs) && a.color == b.color;
}

// --- settings ------------------------------------------------------------------------------------------

TRegionSettings TRegionSettings::capture(const TXPSRegion& r) {
    // Copies the same fields that applyTo writes back; a field missing from either list would not
    // be undone.
    TRegionSettings s;
    s.EStart = r.EStart;
    s.EEnd = r.EEnd;
    s.Dwell = r.Dwell;
    s.DwellSmart = r.DwellSmart;
    s.EPass = r.EPass;
    s.EExcit = r.EExcit;
    s.EStep = r.EStep;
    s.Sweeps = r.Sweeps;
    s.NSets = r.NSets;
    s.AxisBind = r.AxisBind;
    s.AxisConvUsesWF = r.AxisConvUsesWF;
    s.Smart = r.Smart;
    s.UseMono = r.UseMono;
    s.WF = r.WF;
    s.UDet = r.UDet;
    s.FAT = r.FAT;
    s.Mode = r.Mode;
    s.Level = r.Level;
    s.Cross = r.Cross;
    s.Asym = r.Asym;
    s.Shift = r.Shift;
    s.AreaMult = r.AreaMult;
    return s;
}

void TRegionSettings::applyTo(TXPSRegion& r) const {
    r.EStart = EStart;
    r.EEnd = EEnd;
    r.Dwell = Dwell;
    r.DwellSmart = DwellSmart;
    r.EPass = EPass;
    r.EExcit = EExcit;
    r.EStep = EStep;
    r.Sweeps = Sweeps;
    r.NSets = NSets;
    r.AxisBind = AxisBind;
    r.AxisConvUsesWF = AxisConvUsesWF;
    r.Smart = Smart;
    r.UseMono = UseMono;
    r.WF = WF;
    r.UDet = UDet;
    r.FAT = FAT;
    r.Mode = Mode;
    r.Level = Level;
    r.Cross = Cross;
    r.Asym = Asym;
    r.Shift = Shift;
    r.AreaMult = AreaMult;
}

// --- fit model -----------------------------------------------------------------------------------------

TRegionFitState TRegionFitState::capture(const TXPSRegion& region) {
    TRegionFitState s;
    auto& model = const_cast<TMultiPeakCurve&>(region.fitcurve);
    model.saveToStringList(s.text);
    // Each coefficient index adds one entry to each of the four vectors, so they stay the same
    // length.
    for (int g = 0; g < model.coefCount; ++g) {
        s.values.push_back(*model.getCoef(g));
        s.lower.push_back(*model.getCoefMin(g));
        s.upper.push_back(*model.getCoefMax(g));
        s.fixed.push_back(*model.getCoefFix(g) ? 1 : 0);
    }
    s.dataFitCoefs = region.DispData.fitCoefs;
    s.dataArea = region.DispData.area;
    // A copy of the components is held, not the region's own model, so later edits to the model do
    // not reach the snapshot.
    auto copy = std::make_shared<TMultiPeakCurve>();
    copy->copyComponentsFrom(region.fitcurve);
    s.model = std::move(copy);
    return s;
}

void TRegionFitState::applyTo(TXPSRegion& region) const {
    TMultiPeakCurve& model = region.fitcurve;
    // The components are restored first so that coefCount belongs to the restored model. The loop
    // stops at the shorter of coefCount and the stored count.
    model.copyComponentsFrom(*this->model);
    for (int g = 0; g < model.coefCount && g < int(values.size()); ++g) {
        *model.getCoef(g) = values[std::size_t(g)];
        *model.getCoefMin(g) = lower[std::size_t(g)];
        *model.getCoefMax(g) = upper[std::size_t(g)];
        *model.getCoefFix(g) = fixed[std::size_t(g)] != 0;
    }
    if (model.wave)
        model.update(model.wave.get(), -1);
    region.DispData.fitCoefs = dataFitCoefs;
    region.DispData.area = dataArea;
}

bool TRegionFitState::sameAs(const TRegionFitState& o) const {
    return text == o.text && sameBits(values, o.values) && sameBits(lower, o.lower) && sameBits(upper, o.upper) &&
           fixed == o.fixed && sameBits(dataFitCoefs, o.dataFitCoefs) &&
           sameBits(dataArea, o.dataArea);
}

// --- state ---------------------------------------------------------------------------------------------

TRegionState TRegionState::capture(const TXPSRegion& region, unsigned parts) {
    TRegionState s;
    s.parts = parts;
    if (parts & rpSettings)
        s.settings = TRegionSettings::capture(region);
    if (parts & rpData)
        s.data = region.DispData;
    if (parts & rpNotes)
        s.notes = region.Notes;
    if (parts & rpTitle)
        s.title = region.Title;
    if (parts & rpScanSpectra)
        s.scanSpectra = captureScanSpectra(region);
    if (parts & rpFit)
        s.fit = TRegionFitState::capture(region);
    if (parts & rpScanFits)
        s.scanFits = captureScanFits(region);
    // Without acquisition data the selection vectors stay empty.
    if ((parts & rpSweepSelection) && region.Acq) {
        for (const auto& c : region.Acq->channel)
            s.channels.push_back(c.enabled);
        s.sweeps = region.Acq->useSweep;
    }
    return s;
}

void TRegionState::applyTo(TXPSRegion& region) const {
    if (parts & rpSettings)
        settings.applyTo(region);
    if (parts & rpData)
        region.DispData = data;
    if (parts & rpTitle)
        region.Title = title;
    if (parts & rpScanSpectra)
        restoreScanSpectra(region, scanSpectra);
    if (parts & rpFit)
        fit.applyTo(region);
    if (parts & rpScanFits)
        restoreScanFits(region, scanFits);
    // A selection that no longer fits the acquisition data (a new measurement) is left alone.
    if ((parts & rpSweepSelection) && region.Acq && channels.size() == region.Acq->channel.size() &&
        sweeps.size() == region.Acq->useSweep.size())
        storeSweepSelection(*region.Acq, channels, sweeps);
    // Notes are written only when they differ, so the observer hears only of a real change.
    if ((parts & rpNotes) && region.Notes != notes) {
        region.Notes = notes;
        if (ITreeObserver* observer = treeHooks().observer)
            observer->notesChanged(region);
    }
}

bool TRegionState::sameAs(const TRegionState& other) const {
    // States over different masks are never the same. Scan spectra absent on both sides count as
    // equal.
    if (parts != other.parts)
        return false;
    if ((parts & rpSettings) && !(settings == other.settings))
        return false;
    if ((parts & rpData) && !sameWave(data, other.data))
        return false;
    if ((parts & rpNotes) && notes != other.notes)
        return false;
    if ((parts & rpFit) && !fit.sameAs(other.fit))
        return false;
    if ((parts & rpSweepSelection) && (channels != other.channels || sweeps != other.sweeps))
        return false;
    if ((parts & rpScanFits) && scanFits != other.scanFits)
        return false;
    if (parts & rpScanSpectra) {
        if (scanSpectra.size() != other.scanSpectra.size())
            return false;
        for (std::size_t i = 0; i < scanSpectra.size(); ++i) {
            const auto& a = scanSpectra[i];
            const auto& b = other.scanSpectra[i];
            if (a.has_value() != b.has_value() || (a && !sameWave(*a, *b)))
                return false;
        }
    }
    return !(parts & rpTitle) || title == other.title;
}

// --- command -------------------------------------------------------------------------------------------

TRegionCommand::TRegionCommand(TXPSRegion& region, std::string text, TRegionState before, TRegionState after)
    : region_(region), text_(std::move(text)), before_(std::move(before)), after_(std::move(after)) {
    // The check runs in the constructor, so every factory's two states must carry one mask.
    if (before_.parts != after_.parts)
        throw ERangeError("A region command needs the same parts before and after");
}

std::unique_ptr<TRegionCommand> TRegionCommand::dataChange(TXPSRegion& region, TWave result,
                                                           const std::string& note) {
    TRegionState before = TRegionState::capture(region, rpData | rpNotes);
    TRegionState after;
    after.parts = rpData | rpNotes;
    after.data = std::move(result);
    after.notes = before.notes;
    // For example, notes ["a"] with note "Smooth" become ["Smooth", "a"].
    after.notes.insert(after.notes.begin(), note);
    return std::make_unique<TRegionCommand>(region, note, std::move(before), std::move(after));
}

namespace {

// Whether the window [EStart, EEnd] is the span of the data (the window they were measured over).
bool windowSpansData(const TXPSRegion& region) {
    const TWave& d = region.DispData;
    // Fewer than two points never span the window. The tolerance is relative: lo 280 and hi 290
    // give 2.9e-7.
    if (d.N() < 2)
        return false;
    const double lo = std::min(region.EStart, region.EEnd), hi = std::max(region.EStart, region.EEnd);
    const double tolerance = 1e-9 * std::max({std::fabs(lo), std::fabs(hi), 1.0});
    return std::fabs(d.getMinX() - lo) <= tolerance && std::fabs(d.getMaxX() - hi) <= tolerance;
}

} // namespace

std::unique_ptr<TRegionCommand> TRegionCommand::fromOperation(TXPSRegion& region, TRegionOpResult result) {
    // A zero shift, or a window that does not span the data, is a plain data change.
    if (result.windowShift == 0 || !windowSpansData(region))
        return dataChange(region, std::move(result.data), result.note);
    // Settings are included so that undo puts the old window back. A window of 280..290 shifted by
    // 0.5 becomes 280.5..290.5.
    TRegionState before = TRegionState::capture(region, rpData | rpNotes | rpSettings);
    TRegionState after = before;
    after.data = std::move(result.data);
    after.notes.insert(after.notes.begin(), result.note);
    after.settings.EStart += result.windowShift;
    after.settings.EEnd += result.windowShift;
    return std::make_unique<TRegionCommand>(region, result.note, std::move(before), std::move(after));
}

std::unique_ptr<TRegionCommand> TRegionCommand::sinceState(TXPSRegion& region, std::string text,
                                                           TRegionState before) {
    // Captures the same mask as the earlier state and returns null when the two match.
    TRegionState after = TRegionState::capture(region, before.parts);
    if (after.sameAs(before))
        return nullptr;
    return std::make_unique<TRegionCommand>(region, std::move(text), std::move(before), std::move(after));
}

std::unique_ptr<TRegionCommand> TRegionCommand::byChange(TXPSRegion& region, std::string text, unsigned parts,
                                                         std::function<void(TXPSRegion&)> change) {
    // Both states hold only the mask until the first execute, which fills them; sharing one mask
    // passes the constructor's check.
    TRegionState unset;
    unset.parts = parts;
    auto command = std::make_unique<TRegionCommand>(region, std::move(text), unset, unset);
    command->change_ = std::move(change);
    return command;
}

void TRegionCommand::execute() {
    if (!change_) {
        after_.applyTo(region_);
        return;
    }
    // If the change throws, the captured state is written back and change_ stays set, so a later
    // execute runs the change again.
    before_ = TRegionState::capture(region_, before_.parts);
    try {
        change_(region_);
    } catch (...) {
        before_.applyTo(region_);
        throw;
    }
    after_ = TRegionState::capture(region_, before_.parts);
    change_ = nullptr;
}

void TRegionCommand::undo() {
    before_.applyTo(region_);
}

// The command touches exactly one item, its region.
std::vector<const TExperimentItem*> TRegionCommand::items() const {
    return {&region_};
}

} // namespace ordexa
