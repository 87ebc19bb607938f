// A scan's set-up (typed edits, Accept, Clear, the axis captions) and the operations on its point
// spectra, each one step of the scan's document.
#include "workspace/Workspace.h"

#include "data/ScanSetup.h"
#include "data/ScanSpectraCommand.h"
#include "data/XPD.h"

namespace ordexa {

bool TWorkspace::commitScanSetup(TXPD& scan, const TScanSetupValues& before) {
    std::unique_ptr<TCommand> done = makeScanEditCommand(scan, before);
    if (!done)
        return false;
    commitEdit(std::move(done), scan);
    return true;
}

void TWorkspace::acceptScan(TXPD& scan, const TScanLimits& limits) {
    run(makeAcceptScanCommand(scan, limits), scan);
}

void TWorkspace::clearScan(TXPD& scan, bool manualAxis) {
    run(makeClearScanCommand(scan, manualAxis), scan);
}

bool TWorkspace::setScanAxisTitle(TXPD& scan, bool polar, const std::string& title) {
    std::unique_ptr<TCommand> command = makeAxisTitleCommand(scan, polar, title);
    if (!command)
        return false;
    run(std::move(command), scan);
    return true;
}

int TWorkspace::processScan(TXPD& scan, const TScanSpectraOperation& operation, IProgress* progress) {
    auto command = std::make_unique<TScanSpectraCommand>(scan, operation, progress);
    TScanSpectraCommand& done = *command;
    run(std::move(command), scan);
    return done.changed();
}

} // namespace ordexa
