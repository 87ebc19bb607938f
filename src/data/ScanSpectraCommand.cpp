/*
 * Applies one TScanSpectraOp to a scan's point spectra as an undoable command. The first execute
 * runs compute, which either builds new spectra, borders and notes in a State and swaps them in
 * through exchange, or runs one of the scan's in-place routines and keeps copies of the old
 * spectra. Either way other_ ends up holding the state the scan does not have, and each later
 * execute or undo calls exchange to flip between the two. TScanRangeKeeper is a separate guard
 * that writes a region's borders back when it goes out of scope.
 */
#include "data/ScanSpectraCommand.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "support/Progress.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace ordexa {

namespace {

// These operations change every region; the others touch only op_.region.
bool isRegionWide(TScanSpectraOp op) {
    return op == TScanSpectraOp::reinterpolate || op == TScanSpectraOp::offsetMeshCurrent ||
           op == TScanSpectraOp::divideByMesh;
}

bool isRangeEdit(TScanSpectraOp op) {
    return op == TScanSpectraOp::setRange || op == TScanSpectraOp::copyRange;
}

// Borders compared as stored: NaN (no range) equals NaN.
bool sameBorder(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

// The spacing of the two middle points: with N = 5 that is |X[1] - X[2]|. Spectra with fewer than
// two points give 0.
double rangeShiftStep(const TWave& spectrum) {
    const int n = spectrum.N();
    if (n < 2)
        return 0;
    return std::fabs(spectrum.X[std::size_t(n / 2 - 1)] - spectrum.X[std::size_t(n / 2)]);
}

// Records the borders of each spectrum the region has at construction. Spectra missing then are
// neither shifted by setAll nor restored by the destructor.
TScanRangeKeeper::TScanRangeKeeper(TXPD& scan, int region) : scan_(scan), region_(region) {
    for (int p = 0; p < scan_.getWaveCount(); ++p)
        for (int a = 0; a < scan_.getWaveCount(p); ++a)
            if (const TWave* w = scan_.getWaveByIndex(a, p, region_))
                kept_.push_back({p, a, w->x1, w->x2});
}

TScanRangeKeeper::~TScanRangeKeeper() {
    for (const Kept& k : kept_)
        if (TWave* w = scan_.getWaveByIndex(k.az, k.pol, region_)) {
            w->x1 = k.x1;
            w->x2 = k.x2;
            // The area depends on the borders, so it is marked unknown; clearArea then drops the
            // scan's own area data.
            w->area = TWave::NaN;
        }
    scan_.clearArea();
}

// Changes only the recorded spectra; the destructor puts their recorded borders back anyway.
void TScanRangeKeeper::setAll(double x1, double x2) {
    for (const Kept& k : kept_)
        if (TWave* w = scan_.getWaveByIndex(k.az, k.pol, region_)) {
            w->x1 = x1;
            w->x2 = x2;
            w->area = TWave::NaN;
        }
    scan_.clearArea();
}

// The spectra an operation touches (each with its place in the grid; null where the grid has none) and
// the notes of the scan and its regions.
struct TScanSpectraCommand::State {
    struct Slot {
        int pol = 0, az = 0, reg = 0;
        // Holds whichever spectrum is currently out of the scan; a null swaps an empty slot in or
        // out.
        std::unique_ptr<TWave> wave;
    };
    struct Range {
        int pol = 0, az = 0, reg = 0;
        // The borders not currently in the scan; exchange swaps them with the spectrum's.
        double x1 = 0, x2 = 0;
    };
    // The window of the region a resampling changes with its spectra.
    struct Window {
        double EStart = 0, EEnd = 0, EStep = 0;
        bool Smart = false;
    };
    std::vector<Slot> slots;
    std::vector<Range> ranges;
    StringList scanNotes;
    std::vector<StringList> regionNotes;
    // Set only by equidistant, so only that operation changes the region's energy window.
    std::optional<Window> window;
    // Set only when the scan's points carry no X of their own.
    std::optional<TWave> regionData;
};

TScanSpectraCommand::TScanSpectraCommand(TXPD& scan, TScanSpectraOperation operation, IProgress* progress)
    : scan_(scan), op_(operation), progress_(progress) {}

TScanSpectraCommand::~TScanSpectraCommand() = default;

std::string TScanSpectraCommand::text() const {
    switch (op_.op) {
    case TScanSpectraOp::reinterpolate:
        return "Reinterpolate";
    case TScanSpectraOp::gaussSmooth:
        return "Gaussian smooth";
    case TScanSpectraOp::offsetMeshCurrent:
        return "Offset mesh current";
    case TScanSpectraOp::offsetToZero:
        return "Offset spectra to zero";
    case TScanSpectraOp::offsetSpectrum:
        return "Offset selected spectrum";
    case TScanSpectraOp::divideByMesh:
        return "Divide by mesh current";
    case TScanSpectraOp::equidistant:
        return "Equidistant X-resample";
    case TScanSpectraOp::correctFrom:
        return "Correct E-Shift and Intensity";
    case TScanSpectraOp::setRange:
        return "Set range";
    case TScanSpectraOp::copyRange:
        return "Copy range to all other spectra";
    }
    return "Change spectra";
}

std::vector<const TExperimentItem*> TScanSpectraCommand::items() const {
    // Every region is listed because region-wide operations and notes can change any of them.
    std::vector<const TExperimentItem*> out{&scan_};
    for (int r = 0; r < scan_.regionCount(); ++r)
        out.push_back(scan_.getRegion(r));
    return out;
}

void TScanSpectraCommand::execute() {
    // The operation is computed once; a redo swaps the stored result back in instead of
    // recomputing it.
    if (!computed_) {
        compute();
        computed_ = true;
    } else {
        exchange();
    }
    scan_.clearArea();
    scan_.modified = true;
}

void TScanSpectraCommand::undo() {
    exchange();
    scan_.clearArea();
    scan_.modified = true;
}

void TScanSpectraCommand::exchange() {
    // Indexed straight into Waves, so the grid must have the shape it had when compute ran.
    for (State::Slot& s : other_->slots)
        std::swap(scan_.Waves[std::size_t(s.pol)][std::size_t(s.az)][std::size_t(s.reg)], s.wave);
    for (State::Range& r : other_->ranges)
        if (TWave* w = scan_.getWaveByIndex(r.az, r.pol, r.reg)) {
            std::swap(w->x1, r.x1);
            std::swap(w->x2, r.x2);
            w->area = TWave::NaN;
        }
    std::swap(scan_.Notes, other_->scanNotes);
    // Limited to the regions both sides have, so a changed region count cannot index past either
    // list.
    for (int r = 0; r < scan_.regionCount() && r < int(other_->regionNotes.size()); ++r)
        std::swap(scan_.getRegion(r)->Notes, other_->regionNotes[std::size_t(r)]);
    // The window and the display data belong to the operation's region only, and are swapped only
    // if compute recorded them.
    if (TXPSRegion* region = scan_.getRegion(op_.region)) {
        if (other_->window) {
            State::Window& w = *other_->window;
            std::swap(region->EStart, w.EStart);
            std::swap(region->EEnd, w.EEnd);
            std::swap(region->EStep, w.EStep);
            std::swap(region->Smart, w.Smart);
        }
        if (other_->regionData)
            std::swap(region->DispData, *other_->regionData);
    }
}

void TScanSpectraCommand::computeRanges() {
    auto next = std::make_unique<State>();
    // The borders are ordered: values 5 and 2 give the range 2..5.
    const double x1 = std::min(op_.value, op_.value2), x2 = std::max(op_.value, op_.value2);
    if (!std::isfinite(x1) || !std::isfinite(x2))
        throw ERangeError(text() + ": the range borders must be numbers");
    for (int p = 0; p < scan_.getWaveCount(); ++p)
        for (int a = 0; a < scan_.getWaveCount(p); ++a) {
            // setRange changes only the selected point, while copyRange covers every point of the
            // region.
            if (op_.op == TScanSpectraOp::setRange && (p != op_.pol || a != op_.az))
                continue;
            const TWave* w = scan_.getWaveByIndex(a, p, op_.region);
            // Spectra that already have these borders are not recorded, so changed_ counts real
            // changes only.
            if (!w || (sameBorder(w->x1, x1) && sameBorder(w->x2, x2)))
                continue;
            next->ranges.push_back({p, a, op_.region, x1, x2});
        }
    changed_ = int(next->ranges.size());
    if (changed_ == 0)
        throw ERangeError(text() + ": the range is that already");
    other_ = std::move(next);
    // Puts the new borders in and leaves the old ones in other_ for undo.
    exchange();
}

void TScanSpectraCommand::compute() {
    TXPSRegion* region = scan_.getRegion(op_.region);
    if (!region)
        throw ERangeError("The scan has no region " + formatInt(op_.region + 1));
    if (isRangeEdit(op_.op)) {
        computeRanges();
        return;
    }
    auto next = std::make_unique<State>();
    // The notes are kept whole, so a swap restores them exactly, whatever notes the operation
    // adds.
    next->scanNotes = scan_.Notes;
    for (int r = 0; r < scan_.regionCount(); ++r)
        next->regionNotes.push_back(scan_.getRegion(r)->Notes);

    if (op_.op == TScanSpectraOp::reinterpolate) {
        // A grid operation: the whole grid as it was is kept, the scan's own routine fills it anew.
        for (int p = 0; p < scan_.getWaveCount(); ++p)
            for (int a = 0; a < scan_.getWaveCount(p); ++a)
                for (int r = 0; r < scan_.regionCount(); ++r) {
                    const TWave* w = scan_.getWaveByIndex(a, p, r);
                    next->slots.push_back({p, a, r, w ? std::make_unique<TWave>(*w) : nullptr});
                }
        try {
            // The copies are taken first because reinterpolate rebuilds the whole grid in place.
            scan_.reinterpolate(1);
        } catch (...) {
            // On failure the copies are swapped back and the state is dropped before rethrowing,
            // so the scan is as it was.
            other_ = std::move(next);
            exchange();
            other_.reset();
            throw;
        }
        // Counts every slot of the grid, not just the ones that changed. No exchange follows: the
        // scan already holds the result, and other_ holds the state before it.
        changed_ = int(next->slots.size());
        other_ = std::move(next);
        return;
    }

    if (op_.op == TScanSpectraOp::correctFrom) {
        // The scan's own routine works in place: the spectra it reaches are kept as they were first.
        for (int p = std::max(op_.pol, 0); p < scan_.getWaveCount(); ++p)
            for (int a = p == op_.pol ? std::max(op_.az, 0) : 0; a < scan_.getWaveCount(p); ++a)
                if (const TWave* w = scan_.getWaveByIndex(a, p, op_.region))
                    next->slots.push_back({p, a, op_.region, std::make_unique<TWave>(*w)});
        // The scan's reg is set to the operation's region for the call and put back afterwards.
        const int current = scan_.reg;
        scan_.reg = op_.region;
        scan_.correctFrom(op_.az, op_.pol, int(op_.value), op_.value2);
        scan_.reg = current;
        // A spectrum counts as changed only when its Y differs from the copy.
        for (const State::Slot& s : next->slots)
            if (scan_.getWaveByIndex(s.az, s.pol, s.reg)->Y != s.wave->Y)
                ++changed_;
        if (changed_ == 0) {
            other_ = std::move(next);
            // With nothing changed, the copies are swapped back in, other_ is dropped, and the
            // command reports the error.
            exchange();
            other_.reset();
            throw ERangeError(text() + ": no spectrum to change");
        }
        other_ = std::move(next);
        return;
    }

    const double v = op_.value;
    // Refused unless the step is a finite number other than 0 and value2 is finite: a step of 0 or
    // NaN throws before anything is copied.
    if (op_.op == TScanSpectraOp::equidistant && !(std::fabs(v) > 0 && std::isfinite(v) && std::isfinite(op_.value2)))
        throw ERangeError(text() + ": the step must be a number other than 0");
    // The last resampled spectrum in grid order gives the region its new window.
    const TWave* lastResampled = nullptr;
    const int rows = scan_.getWaveCount();
    for (int p = 0; p < rows; ++p) {
        for (int a = 0; a < scan_.getWaveCount(p); ++a) {
            for (int r = 0; r < scan_.regionCount(); ++r) {
                if (!isRegionWide(op_.op) && r != op_.region)
                    continue;
                if (op_.op == TScanSpectraOp::offsetSpectrum && (p != op_.pol || a != op_.az))
                    continue;
                const TWave* w = scan_.getWaveByIndex(a, p, r);
                if (!w)
                    continue;
                // Each operation works on a copy. The scan changes only in exchange at the end, so
                // an error or a user break leaves it untouched.
                auto copy = std::make_unique<TWave>(*w);
                switch (op_.op) {
                case TScanSpectraOp::gaussSmooth:
                    copy->convolveWithGauss2(v);
                    break;
                case TScanSpectraOp::offsetMeshCurrent:
                    copy->setMesh(copy->getMesh() - v);
                    break;
                case TScanSpectraOp::offsetToZero:
                    if (!copy->Y.empty()) {
                        // Moves the lowest count to 0: Y values {3, 5, 4} become {0, 2, 1}.
                        const double lowest = *std::min_element(copy->Y.begin(), copy->Y.end());
                        for (double& y : copy->Y)
                            y -= lowest;
                    }
                    break;
                case TScanSpectraOp::offsetSpectrum:
                    for (double& y : copy->Y)
                        y += v;
                    break;
                case TScanSpectraOp::divideByMesh: {
                    const double m = copy->getMesh();
                    // A zero or unreadable mesh current would turn the counts into infinities or NaN
                    // that nothing brings back: such a spectrum is left as it is.
                    if (m == 1 || m == 0 || !std::isfinite(m))
                        continue;
                    // After the division the mesh is set to 1, so a second divide skips the
                    // spectrum through the m == 1 test.
                    for (double& y : copy->Y)
                        y /= m;
                    copy->setMesh(1);
                    break;
                }
                case TScanSpectraOp::equidistant:
                    // A spectrum that makeEquidistant refuses is left out and keeps its X and Y.
                    if (!copy->makeEquidistant(op_.value2, v))
                        continue;
                    break;
                case TScanSpectraOp::reinterpolate:
                case TScanSpectraOp::correctFrom:
                case TScanSpectraOp::setRange:
                case TScanSpectraOp::copyRange:
                    break;
                }
                // The area no longer matches the new counts.
                copy->area = TWave::NaN;
                if (op_.op == TScanSpectraOp::equidistant)
                    lastResampled = copy.get();
                next->slots.push_back({p, a, r, std::move(copy)});
            }
        }
        // Progress is reported once per row; a break throws before exchange, so nothing in the
        // scan has changed.
        if (progress_ && isUserBreak(progress_->FitEvent(100.0 * (p + 1) / rows)))
            throw EUserBreak("User break");
    }
    changed_ = int(next->slots.size());

    const std::string title = region->Title;
    // New notes go to the top of the scan's list.
    auto scanNote = [&](const std::string& note) { next->scanNotes.insert(next->scanNotes.begin(), note); };
    const bool any = changed_ > 0;
    switch (op_.op) {
    case TScanSpectraOp::gaussSmooth:
        if (any) {
            StringList& notes = next->regionNotes[std::size_t(op_.region)];
            notes.insert(notes.begin(), "Gauss-smoothed by " + formatGeneral(v) + " eV");
        }
        // Added even when no spectrum changed; gauss smoothing and equidistant are exempt from the
        // error below, so they record a command either way.
        scanNote("Region " + title + " gauss-smoothed by " + formatGeneral(v) + " eV");
        break;
    case TScanSpectraOp::offsetMeshCurrent:
        if (any)
            scanNote(formatGeneral(v) + " subtracted from mesh current");
        break;
    case TScanSpectraOp::offsetToZero:
        if (any)
            scanNote("Spectra shifted to zero offset in region " + title);
        break;
    case TScanSpectraOp::offsetSpectrum:
        if (any) {
            double azA = 0, polA = 0;
            scan_.indexToAngle(op_.az, op_.pol, azA, polA);
            scanNote("Spectrum [az=" + formatGeneral(azA) + ", pol=" + formatGeneral(polA) + " of region " + title +
                     " shifted vertically by " + formatGeneral(v));
        }
        break;
    case TScanSpectraOp::divideByMesh:
        if (any)
            scanNote("Regions divided by mesh current");
        break;
    case TScanSpectraOp::equidistant: {
        const std::string step = formatGeneral(v);
        if (lastResampled) {
            // The window spans the first to the last X of that spectrum, with the step's absolute
            // value, and Smart is switched off.
            next->window = State::Window{lastResampled->X.front(), lastResampled->X.back(), std::fabs(v), false};
            StringList& notes = next->regionNotes[std::size_t(op_.region)];
            notes.insert(notes.begin(), "Maked x-step equidistant (" + step + " eV)");
            // The scan's files keep the X of such a region once, with the region: the region's spectrum
            // is resampled along, or a saved scan would pair the old X with the new Y.
            if (!scan_.pointsCarryX()) {
                TWave data = region->DispData;
                // An empty display spectrum, or one makeEquidistant refuses, stays as it is.
                if (data.N() > 0 && data.makeEquidistant(op_.value2, v))
                    next->regionData = std::move(data);
            }
        }
        scanNote("Region " + title + " maked x-step equidistant (" + step + " eV)");
        break;
    }
    case TScanSpectraOp::reinterpolate:
    case TScanSpectraOp::correctFrom:
    case TScanSpectraOp::setRange:
    case TScanSpectraOp::copyRange:
        break;
    }
    // For every other operation, a command that changed no spectrum is refused.
    if (!any && op_.op != TScanSpectraOp::gaussSmooth && op_.op != TScanSpectraOp::equidistant)
        throw ERangeError(text() + ": no spectrum to change");
    if (progress_)
        progress_->FitEvent(100);
    other_ = std::move(next);
    // Swaps the new spectra, notes and window in, leaving the old ones in other_ for undo.
    exchange();
}

} // namespace ordexa
