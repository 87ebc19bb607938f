#pragma once
// Processing in the workspace: the operations on a region's data and data window, merging scans, and a
// scan's set-up and point spectra, each one step of the document's history. Part of TWorkspace
// (Workspace.h), which callers go through; it keeps no state beyond the workspace.
#include "workspace/WorkspaceRequests.h"

#include <string>
#include <vector>

namespace ordexa {

class IProgress;
class TWave;
class TWorkspace;
class TXPD;
class TXPSRegion;
struct TScanLimits;
struct TScanMerge;
struct TScanSetupValues;
struct TScanSpectraOperation;

class TWorkspaceProcess {
public:
    explicit TWorkspaceProcess(TWorkspace& workspace) : ws_(workspace) {}

    // --- a region's data (WorkspaceProcess.cpp) ----------------------------------------------------

    // Applies an operation's result (data/RegionOperations.h) to the region: the display data become
    // `result.data` and its note goes to the top of the notes (an X-shift moves the window along,
    // TRegionCommand::fromOperation); one step of undo. Returns the note.
    std::string process(TXPSRegion& region, TRegionOpResult result);
    // The region's data window set to [x1, x2] ("Copy range settings to all regions" of a graph); one
    // step named `text`. False when the window is that already.
    bool setDataRange(TXPSRegion& region, double x1, double x2, const std::string& text);
    // The display data replaced by `data` (a point edited in the table); one step named `text`.
    // False when they are those already.
    bool setData(TXPSRegion& region, const TWave& data, const std::string& text);
    // "MCD/Sweeps selection": the display data made again from the raw counts with the chosen
    // channels and sweeps (data/RegionOperations.h), the choice kept with them; one step. False, and
    // nothing changed, when the choice gives no data (no raw counts, nothing chosen, a choice that
    // does not fit them) or the same data and choice.
    bool selectSweeps(TXPSRegion& region, const std::vector<bool>& channels, const std::vector<bool>& sweeps);
    // "Merge data with ...": the source scan's spectra combined into the destination's
    // (data/ScanMergeCommand.h); one step "Merge data". ERangeError when nothing was merged; nothing
    // changes then.
    void mergeScans(TXPD& destination, const TXPD& source, const TScanMerge& merge);

    // --- a scan's set-up and spectra (WorkspaceScans.cpp) ------------------------------------------

    // What the scan set-up view let the user type since `before` (the form parameters and the grid
    // fields), already in the scan: taken back and made again by the history, one step. False, and
    // no step, when nothing changed. A refused change stays taken back and ECommandRefused goes on.
    bool commitScanSetup(TXPD& scan, const TScanSetupValues& before);
    // Accept: the set-up clamped into `limits`, the grid taken from it and the scan made ready to be
    // measured (data/ScanSetup.h); one step. EOrdexaError, and nothing changed, for a grid that
    // cannot be measured.
    void acceptScan(TXPD& scan, const TScanLimits& limits);
    // Clear: the data discarded and the set-up editable again (with `manualAxis` the adaptive step of
    // an angle map is switched off); one step.
    void clearScan(TXPD& scan, bool manualAxis);
    // The caption of the polar (`polar`) or azimuth axis; one step. False, and no step, when it is
    // that already.
    bool setScanAxisTitle(TXPD& scan, bool polar, const std::string& title);
    // An operation of the scan region view on the point spectra of a region, or of every region
    // (data/ScanSpectraCommand.h); one step. Returns how many spectra changed. `progress` may break
    // it off (EUserBreak); ERangeError when there is nothing to change or no such region. Either
    // way nothing changed then and no step is recorded.
    int processScan(TXPD& scan, const TScanSpectraOperation& operation, IProgress* progress);

private:
    TWorkspace& ws_;
};

} // namespace ordexa
