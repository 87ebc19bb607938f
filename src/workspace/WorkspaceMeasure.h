#pragma once
// Measuring in the workspace: a new region or a new scan measured with the simulated instruments into
// a new document. Part of TWorkspace (Workspace.h), which callers go through; it keeps no state beyond
// the workspace.
#include "workspace/WorkspaceRequests.h"

namespace ordexa {

class TWorkspace;

class TWorkspaceMeasure {
public:
    explicit TWorkspaceMeasure(TWorkspace& workspace) : ws_(workspace) {}

    // A new document with a new region set up by `request.settings` (the region view's field rules
    // for the keys it has fields for), measured with the simulated analyzer on the acquisition
    // worker. The document stays in the workspace whether the measurement ended well or not.
    TMeasureReport measureNewRegion(const TMeasureRequest& request);
    // A new document with a new scan of one region, set up by the request's keys, accepted as the
    // scan set-up view accepts it (clamped into the settings' limits, its grid checked against the
    // instruments) and measured with the simulated analyzer, the program's manipulator (the kind
    // [Manipulator] Type names) and its monochromator, both simulating for the run. The document is
    // written to `request.out` atomically before the first point, after every point and at the end,
    // so that a kill loses at most the point in progress. Throws, inserting and writing nothing, when
    // the scan cannot be set up.
    TMeasureReport measureNewScan(const TScanMeasureRequest& request);

private:
    TWorkspace& ws_;
};

} // namespace ordexa
