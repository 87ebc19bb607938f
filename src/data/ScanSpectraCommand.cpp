#include "data/ScanSpectraCommand.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "support/Progress.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

bool isRegionWide(TScanSpectraOp op) {
    return op == TScanSpectraOp::reinterpolate || op == TScanSpectraOp::offsetMeshCurrent ||
           op == TScanSpectraOp::divideByMesh;
}

} // namespace

// The spectra an operation touches (each with its place in the grid; null where the grid has none) and
// the notes of the scan and its regions.
struct TScanSpectraCommand::State {
    struct Slot {
        int pol = 0, az = 0, reg = 0;
        std::unique_ptr<TWave> wave;
    };
    std::vector<Slot> slots;
    StringList scanNotes;
    std::vector<StringList> regionNotes;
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
    }
    return "Change spectra";
}

std::vector<const TExperimentItem*> TScanSpectraCommand::items() const {
    std::vector<const TExperimentItem*> out{&scan_};
    for (int r = 0; r < scan_.regionCount(); ++r)
        out.push_back(scan_.getRegion(r));
    return out;
}

void TScanSpectraCommand::execute() {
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
    for (State::Slot& s : other_->slots)
        std::swap(scan_.Waves[std::size_t(s.pol)][std::size_t(s.az)][std::size_t(s.reg)], s.wave);
    std::swap(scan_.Notes, other_->scanNotes);
    for (int r = 0; r < scan_.regionCount() && r < int(other_->regionNotes.size()); ++r)
        std::swap(scan_.getRegion(r)->Notes, other_->regionNotes[std::size_t(r)]);
}

void TScanSpectraCommand::compute() {
    TXPSRegion* region = scan_.getRegion(op_.region);
    if (!region)
        throw ERangeError("The scan has no region " + formatInt(op_.region + 1));
    auto next = std::make_unique<State>();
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
            scan_.reinterpolate(1);
        } catch (...) {
            other_ = std::move(next);
            exchange();
            other_.reset();
            throw;
        }
        changed_ = int(next->slots.size());
        other_ = std::move(next);
        return;
    }

    const double v = op_.value;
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
                    for (double& y : copy->Y)
                        y /= m;
                    copy->setMesh(1);
                    break;
                }
                case TScanSpectraOp::reinterpolate:
                    break;
                }
                copy->area = TWave::NaN;
                next->slots.push_back({p, a, r, std::move(copy)});
            }
        }
        if (progress_ && isUserBreak(progress_->FitEvent(100.0 * (p + 1) / rows)))
            throw EUserBreak("User break");
    }
    changed_ = int(next->slots.size());

    const std::string title = region->Title;
    auto scanNote = [&](const std::string& note) { next->scanNotes.insert(next->scanNotes.begin(), note); };
    const bool any = changed_ > 0;
    switch (op_.op) {
    case TScanSpectraOp::gaussSmooth:
        if (any) {
            StringList& notes = next->regionNotes[std::size_t(op_.region)];
            notes.insert(notes.begin(), "Gauss-smoothed by " + formatGeneral(v) + " eV");
        }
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
    case TScanSpectraOp::reinterpolate:
        break;
    }
    if (!any && op_.op != TScanSpectraOp::gaussSmooth)
        throw ERangeError(text() + ": no spectrum to change");
    if (progress_)
        progress_->FitEvent(100);
    other_ = std::move(next);
    exchange();
}

} // namespace ordexa
