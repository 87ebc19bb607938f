/*
 * Checks an item's scans against the limits, then builds the worker with the per-point write wired
 * in. The constructor wraps onPointStored so each stored point is written before the caller's
 * callback runs; the destructor ends the worker before the writer it calls.
 */
#include "acquisition/Measurement.h"

#include "acquisition/ScanLimits.h"
#include "data/MeasurementSave.h"
#include "data/XPD.h"

namespace ordexa {

namespace {

void checkScans(const TExperimentItem& item, const TScanLimits& limits) {
    // XPD scans are checked, folders and files are walked into, other items are ignored; a null
    // child ends the walk of that item's children.
    if (item.kind() == ItemKind::XPD) {
        checkScanGrid(static_cast<const TXPD&>(item), limits);
        return;
    }
    if (item.kind() != ItemKind::Folder && item.kind() != ItemKind::File)
        return;
    for (const auto& child : item.children()) {
        if (!child)
            break;
        checkScans(*child, limits);
    }
}

} // namespace

void checkMeasurable(const TExperimentItem& item, const TManipulator* manipulator) {
    checkScans(item, readScanLimits(manipulator));
}

TMeasurement::TMeasurement(TExperimentItem& item, TAcqThread::Instruments instruments,
                           std::filesystem::path saveFile) {
    checkMeasurable(item, instruments.manipulator);
    if (!saveFile.empty()) {
        save_ = std::make_unique<TMeasurementSave>(item, std::move(saveFile));
        auto after = std::move(instruments.onPointStored);
        // Captures this, so the worker must end before the measurement, as the destructor ensures.
        // Without a handler a write error propagates into the worker; with one, only the first
        // failure is reported and later points are still written.
        instruments.onPointStored = [this, after](TExperimentItem& scan) {
            if (saveEnabled_) {
                try {
                    save_->savePoint();
                } catch (const std::exception& e) {
                    if (!saveError_)
                        throw;
                    if (!saveFailed_)
                        saveError_(e.what());
                    saveFailed_ = true;
                }
            }
            if (after)
                after(scan);
        };
    }
    thread_ = std::make_unique<TAcqThread>(item, instruments);
}

TMeasurement::~TMeasurement() {
    // The worker goes before the writer it calls.
    thread_.reset();
}

void TMeasurement::saveFinal() {
    if (save_)
        save_->saveFinal();
}

} // namespace ordexa
