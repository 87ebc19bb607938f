#pragma once
// "Merge data with ...": a scan's spectra combined with those of another scan (all regions) or of one
// region of it (TXPD::mergeData), as one step of undo: the destination's spectra as they were are kept
// and put back.
#include "data/Command.h"

#include <memory>
#include <vector>

namespace ordexa {

class TXPD;

struct TScanMerge {
    int srcReg = -1; // -1: every region
    double cDst = 0, cSrc = 1, cAdd = 0;
    double dstPolFrom = 0, dstPolTo = 0, dstAzFrom = 0, dstAzTo = 0;
    double srcPolOfs = 0, srcAzOfs = 0;
};

class TScanMergeCommand : public TCommand {
public:
    TScanMergeCommand(TXPD& destination, const TXPD& source, TScanMerge merge);
    ~TScanMergeCommand() override;

    std::string text() const override { return "Merge data"; }
    // ERangeError when nothing was merged (nothing changed then).
    void execute() override;
    void undo() override;
    std::vector<const TExperimentItem*> items() const override;

private:
    struct Spectra;
    TXPD& dst_;
    const TXPD& src_;
    TScanMerge merge_;
    std::unique_ptr<Spectra> before_;
};

} // namespace ordexa
