// A scan's set-up (typed edits, Accept, Clear, the axis captions) and the operations on its point
// spectra, each one step of the scan's document.
#include "workspace/WorkspaceProcess.h"

#include "data/ScanSetup.h"
#include "data/ScanSpectraCommand.h"
#include "data/XPD.h"
#include "workspace/Workspace.h"

namespace ordexa {

bool TWorkspaceProcess::commitScanSetup(TXPD& scan, const TScanSetupValues& before) {
    std::unique_ptr<TCommand> done = makeScanEditCommand(scan, before);
    if (!done)
        return false;
    ws_.commitEdit(std::move(done), scan);
    return true;
}

void TWorkspaceProcess::acceptScan(TXPD& scan, const TScanLimits& limits) {
    ws_.run(makeAcceptScanCommand(scan, limits), scan);
}

void TWorkspaceProcess::clearScan(TXPD& scan, bool manualAxis) {
    ws_.run(makeClearScanCommand(scan, manualAxis), scan);
}

bool TWorkspaceProcess::setScanAxisTitle(TXPD& scan, bool polar, const std::string& title) {
    std::unique_ptr<TCommand> command = makeAxisTitleCommand(scan, polar, title);
    if (!command)
        return false;
    ws_.run(std::move(command), scan);
    return true;
}

int TWorkspaceProcess::processScan(TXPD& scan, const TScanSpectraOperation& operation, IProgress* progress) {
    auto command = std::make_unique<TScanSpectraCommand>(scan, operation, progress);
    TScanSpectraCommand& done = *command;
    ws_.run(std::move(command), scan);
    return done.changed();
}

} // namespace ordexa
