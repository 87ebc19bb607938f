#pragma once
// A measurement of an item of the tree, started the same way by the window's Start and by
// ordexa-cli: the scans at or below the item are checked against the instruments that will measure
// them, the worker runs, and, when a file is given, the document holding the item is written there
// after every scan point (the worker waits meanwhile, so the write sees no spectrum half stored and a
// crash loses at most the point in progress) and once more at the end.
#include "acquisition/AcqThread.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace ordexa {

class TMeasurementSave;

// EOrdexaError naming what is refused when a scan at or below `item` cannot be measured with
// `manipulator` (the program's when null) and the monochromator's limits (ScanLimits.h).
void checkMeasurable(const TExperimentItem& item, const TManipulator* manipulator = nullptr);

class TMeasurement {
public:
    // Checks the item (checkMeasurable) before anything is made: EOrdexaError, and nothing has moved.
    // With `saveFile` empty nothing is written. `instruments.onPointStored`, when set, runs after the
    // write of each point.
    TMeasurement(TExperimentItem& item, TAcqThread::Instruments instruments, std::filesystem::path saveFile = {});
    ~TMeasurement();
    TMeasurement(const TMeasurement&) = delete;
    TMeasurement& operator=(const TMeasurement&) = delete;

    TAcqThread& thread() { return *thread_; }
    // Whether the writes after points happen (the window's autosave toggle); on at start. Set it on
    // the thread that owns the document.
    void setSaveEnabled(bool on) { saveEnabled_ = on; }
    // A write after a point that fails ends the run with its message, unless a handler takes it
    // (the window's autosave: the measurement goes on and the user is told, once).
    void setSaveErrorHandler(std::function<void(const std::string& message)> handler) {
        saveError_ = std::move(handler);
    }
    void start() { thread_->start(); }
    // The last write of the document, flushed to the disk; call it once the worker has ended, on the
    // thread that owns the document. Nothing without a file.
    void saveFinal();

private:
    std::unique_ptr<TMeasurementSave> save_;
    bool saveEnabled_ = true;
    bool saveFailed_ = false;
    std::function<void(const std::string&)> saveError_;
    std::unique_ptr<TAcqThread> thread_;
};

} // namespace ordexa
