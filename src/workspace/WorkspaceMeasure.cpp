// Measuring in the workspace: a new region measured with the simulated analyzer, a new scan with the
// simulated analyzer, manipulator and monochromator.
#include "workspace/WorkspaceMeasure.h"

#include "acquisition/AcqThread.h"
#include "acquisition/AnalSimulator.h"
#include "acquisition/GuiThread.h"
#include "acquisition/Instruments.h"
#include "acquisition/Manipulator.h"
#include "acquisition/Measurement.h"
#include "acquisition/Monochromator.h"
#include "acquisition/ScanLimits.h"
#include "data/InsertItemCommand.h"
#include "data/ScanSetup.h"
#include "data/XPSRegion.h"
#include "support/DateTime.h"
#include "support/Errors.h"
#include "workspace/ItemKeys.h"
#include "workspace/Workspace.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace ordexa {

namespace {

// The program's manipulator and monochromator simulate for the run and are left as they were found.
class SimulatedInstruments {
public:
    SimulatedInstruments() : man_(ordexa::manipulator()), mono_(ordexa::monochromator()) {
        if (!man_)
            throw EAcquisitionError("No manipulator: the scan cannot be measured");
        if (!mono_)
            throw EAcquisitionError("No monochromator: the scan cannot be measured");
        manWasSimulating_ = man_->simulation.load();
        monoWasSimulating_ = mono_->simulation.load();
        man_->simulation = true;
        mono_->setSimulation(true);
    }
    ~SimulatedInstruments() {
        man_->simulation = manWasSimulating_;
        mono_->setSimulation(monoWasSimulating_);
    }
    SimulatedInstruments(const SimulatedInstruments&) = delete;
    SimulatedInstruments& operator=(const SimulatedInstruments&) = delete;
    TManipulator& manipulator() const { return *man_; }
    TMonochromator& monochromator() const { return *mono_; }

private:
    TManipulator* man_;
    TMonochromator* mono_;
    bool manWasSimulating_ = false, monoWasSimulating_ = false;
};

// "Insert" -> the scan's entry: a new scan with its one new region, the region's keys, then the
// scan's own.
std::unique_ptr<TXPD> newScan(const TScanMeasureRequest& request) {
    if (request.kind == rtEdac)
        throw EOrdexaError(std::string("A new scan is measured as an angle map, a photon-energy scan, a "
                                       "monochromator map or sequence or a time sequence, not as ") +
                           xpdTypName(request.kind));
    auto scan = TXPD::createNew(request.kind);
    scan->TimeStart = nowDateTime();
    ExperimentItemPtr taken = scan->detachChild(scan->child(0));
    std::unique_ptr<TXPSRegion> region(static_cast<TXPSRegion*>(taken.release()));
    scan->addChild(regionWithKeys(std::move(region), request.regionSettings));
    scan = scanWithKeys(std::move(scan), request.scanSettings);
    // A sequence's length is stored as SeqN; a new one is measured to the length given so, from
    // no points (read back, SeqN also gave it that many empty places).
    if ((scan->typ == rtTS || scan->typ == rtMC1D) && scan->SeqN > 0) {
        scan->setFrmVar(frPolB, TFrmValue(scan->SeqN));
        scan->SeqN = 0;
        scan->ClearData();
        scan->Waves.clear();
    }
    return scan;
}

} // namespace

TMeasureReport TWorkspaceMeasure::measureNewRegion(const TMeasureRequest& request) {
    // "Insert" -> "Region" on an empty tree: a new experiment with a new region as its child.
    ExperimentItemPtr experiment = createItemByTag(NewItemTag::ExperimentFile);
    ExperimentItemPtr item = createItemByTag(NewItemTag::Region);
    if (!experiment || !item || item->kind() != ItemKind::Region)
        throw EOrdexaError("Regions are not available in this build");
    std::unique_ptr<TXPSRegion> region(static_cast<TXPSRegion*>(item.release()));
    region = regionWithKeys(std::move(region), request.settings);
    auto& measured = static_cast<TXPSRegion&>(*experiment->addChild(std::move(region)));
    TExperimentItem& document = *experiment;
    ws_.run(std::make_unique<TInsertItemCommand>(std::move(experiment), ws_.documents(),
                                                 ws_.documents().size(), "New experiment"),
            document);

    TAnalSimulator analyzer;
    TDirectGuiThread gui;
    std::mutex statusMutex;
    TMeasureReport report;
    report.document = &document;
    {
        TAcqThread thread(measured, {&analyzer, &gui});
        if (request.onStatus)
            thread.status().onStatusText = [&](const std::string& text) {
                std::lock_guard<std::mutex> lock(statusMutex);
                request.onStatus(text);
            };
        thread.start();
        thread.waitFor();
        report.status = thread.status().errorMsg();
    }
    return report;
}

} // namespace ordexa

namespace ordexa {

TMeasureReport TWorkspaceMeasure::measureNewScan(const TScanMeasureRequest& request) {
    SimulatedInstruments instruments;
    ExperimentItemPtr experiment = createItemByTag(NewItemTag::ExperimentFile);
    if (!experiment)
        throw EOrdexaError("Experiments are not available in this build");
    std::unique_ptr<TXPD> created = newScan(request);
    makeAcceptScanCommand(*created, readScanLimits(&instruments.manipulator()))->execute();
    auto& scan = static_cast<TXPD&>(*experiment->addChild(std::move(created)));

    TAnalSimulator analyzer;
    TDirectGuiThread gui;
    TAcqThread::Instruments setup(&analyzer, &gui);
    setup.manipulator = &instruments.manipulator();
    setup.scanMonochromator = &instruments.monochromator();
    // Checked against the instruments before the document is inserted: a scan refused leaves nothing.
    TMeasurement measurement(scan, setup, request.out);
    TExperimentItem& document = *experiment;
    ws_.run(std::make_unique<TInsertItemCommand>(std::move(experiment), ws_.documents(),
                                                 ws_.documents().size(), "New experiment"),
            document);
    // The output exists and opens from the start: a kill before the first point leaves the set-up.
    measurement.saveFinal();

    std::mutex statusMutex;
    if (request.onStatus)
        measurement.thread().status().onStatusText = [&](const std::string& text) {
            std::lock_guard<std::mutex> lock(statusMutex);
            request.onStatus(text);
        };
    TAcqThread& thread = measurement.thread();
    thread.start();
    while (thread.active.load()) {
        if (request.stopRequested && request.stopRequested() && !thread.terminated())
            thread.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The window's timer: the sequences wait after every point until it has ticked.
        thread.updateTimerTick();
    }
    thread.waitFor();
    measurement.saveFinal();

    TMeasureReport report;
    report.document = &document;
    report.status = thread.status().errorMsg();
    return report;
}

} // namespace ordexa
