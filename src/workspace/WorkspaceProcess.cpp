// Data operations in the workspace: a region's operations and data window, merging scans.
#include "workspace/WorkspaceProcess.h"

#include "data/RegionCommands.h"
#include "data/RegionOperations.h"
#include "data/ScanMergeCommand.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "workspace/Workspace.h"

#include <optional>

namespace ordexa {

// The note is copied first because `result` is moved into the command on the next line, after
// which its note can no longer be read from it.
std::string TWorkspaceProcess::process(TXPSRegion& region, TRegionOpResult result) {
    const std::string note = result.note;
    ws_.run(TRegionCommand::fromOperation(region, std::move(result)), region);
    return note;
}

// Only the data part is captured, and the new state is a copy of it with just the window ends
// replaced, so the comparison below sees a change only in x1 or x2.
bool TWorkspaceProcess::setDataRange(TXPSRegion& region, double x1, double x2, const std::string& text) {
    const TRegionState before = TRegionState::capture(region, rpData);
    TRegionState after = before;
    after.data.x1 = x1;
    after.data.x2 = x2;
    if (after.sameAs(before))
        return false;
    ws_.run(std::make_unique<TRegionCommand>(region, text, before, after), region);
    return true;
}

bool TWorkspaceProcess::setData(TXPSRegion& region, const TWave& data, const std::string& text) {
    const TRegionState before = TRegionState::capture(region, rpData);
    // Built from nothing with only the data part marked, so the comparison covers the data and
    // nothing else of the region.
    TRegionState after;
    after.parts = rpData;
    after.data = data;
    if (after.sameAs(before))
        return false;
    ws_.run(std::make_unique<TRegionCommand>(region, text, before, std::move(after)), region);
    return true;
}

bool TWorkspaceProcess::selectSweeps(TXPSRegion& region, const std::vector<bool>& channels,
                                     const std::vector<bool>& sweeps) {
    // An empty result means the choice gives no data; returning here leaves the region and the
    // history untouched.
    std::optional<TWave> result = sweepSelectionResult(region, channels, sweeps);
    if (!result)
        return false;
    // The ticks are part of the step: after an undo the dialog shows the choice the data were made from.
    const TRegionState before = TRegionState::capture(region, rpData | rpSweepSelection);
    TRegionState after;
    after.parts = rpData | rpSweepSelection;
    after.data = std::move(*result);
    after.channels = channels;
    after.sweeps = sweeps;
    // No step is recorded unless the data or the chosen channels and sweeps differ from what the
    // region holds.
    if (after.sameAs(before))
        return false;
    ws_.run(std::make_unique<TRegionCommand>(region, "MCD/Sweeps selection", before, std::move(after)),
            region);
    return true;
}

// The step goes into the destination's history; the source is only read.
void TWorkspaceProcess::mergeScans(TXPD& destination, const TXPD& source, const TScanMerge& merge) {
    ws_.run(std::make_unique<TScanMergeCommand>(destination, source, merge), destination);
}

} // namespace ordexa
