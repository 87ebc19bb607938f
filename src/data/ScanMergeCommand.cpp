/*
 * Runs TXPD::mergeData as an undoable command. Before merging, execute snapshots the destination's
 * point spectra, image, notes and modified flag in a Spectra, and undo moves that snapshot back
 * into the scan. When the merge reports zero merged spectra, execute restores the snapshot at once
 * and throws, so before_ is set only after a merge that changed something.
 */
#include "data/ScanMergeCommand.h"

#include "data/XPD.h"

namespace ordexa {

struct TScanMergeCommand::Spectra {
    std::vector<std::vector<TXPD::WaveList>> waves;
    std::vector<std::vector<std::vector<float>>> image;
    bool modified = false;
    StringList notes;

    // A deep copy: each non-null wave gets its own TWave, so changes the merge makes in the scan
    // cannot reach the snapshot. Null slots stay null, which keeps the grid's shape.
    static std::unique_ptr<Spectra> copyOf(const TXPD& scan) {
        auto s = std::make_unique<Spectra>();
        s->waves.resize(scan.Waves.size());
        for (std::size_t p = 0; p < scan.Waves.size(); ++p) {
            s->waves[p].resize(scan.Waves[p].size());
            for (std::size_t a = 0; a < scan.Waves[p].size(); ++a)
                for (const auto& w : scan.Waves[p][a])
                    s->waves[p][a].push_back(w ? std::make_unique<TWave>(*w) : nullptr);
        }
        s->image = scan.ImgData;
        s->modified = scan.modified;
        s->notes = scan.Notes;
        return s;
    }
    // Moves rather than copies, so a Spectra can be put back only once; undo resets before_ right
    // after.
    void putBack(TXPD& scan) {
        scan.Waves = std::move(waves);
        scan.ImgData = std::move(image);
        scan.modified = modified;
        scan.Notes = std::move(notes);
    }
};

TScanMergeCommand::TScanMergeCommand(TXPD& destination, const TXPD& source, TScanMerge merge)
    : dst_(destination), src_(source), merge_(merge) {}

TScanMergeCommand::~TScanMergeCommand() = default;

void TScanMergeCommand::execute() {
    // Taken before the call because mergeData changes dst_ in place and returns only a count.
    std::unique_ptr<Spectra> before = Spectra::copyOf(dst_);
    const TScanMerge& m = merge_;
    const int merged = dst_.mergeData(src_, m.srcReg, m.cDst, m.cSrc, m.cAdd, m.dstPolFrom, m.dstPolTo, m.dstAzFrom,
                                      m.dstAzTo, m.srcPolOfs, m.srcAzOfs);
    if (merged == 0) {
        before->putBack(dst_);
        throw ERangeError("Nothing was merged: no spectrum of the selected item fell into the range");
    }
    // Kept only after a successful merge; undo dereferences before_, so it must follow such an
    // execute.
    before_ = std::move(before);
}

void TScanMergeCommand::undo() {
    before_->putBack(dst_);
    before_.reset();
}

std::vector<const TExperimentItem*> TScanMergeCommand::items() const {
    return {&dst_, &src_};
}

} // namespace ordexa
