#pragma once
// The document of a running measurement on disk: the document that holds the measured item (the item
// itself when it is a folder or an experiment; a region, a set or a scan measured on its own is written
// with the top-level item that holds it), written to one file, atomically, after every scan point and
// at the end, so that a crash or a kill loses at most the point in progress.
//
// Point spectra already written are not formatted again (PointTextCache.h), so a write costs about
// as much as copying the file's bytes. The writes after points are flushed to the disk at most once a
// minute (the rename alone survives the program's crash); the last write is always flushed.
//
// Write on the thread that owns the document, while nothing changes it: the measurement's point
// hand-over, or its end.
#include "data/PointTextCache.h"
#include "support/FileSync.h"

#include <filesystem>
#include <functional>

namespace ordexa {

class TExperimentItem;

// The item the writes of a measurement of `root` hold.
const TExperimentItem& autosaveDocument(const TExperimentItem& root);

// Writes autosaveDocument(root) as a text document to `file`, atomically and without progress; an
// item that is not a folder becomes the one item of the document. No item's fileName changes.
void writeAutosaveDocument(const TExperimentItem& root, const std::filesystem::path& file,
                           FileSync sync = FileSync::ToDisk);

class TMeasurementSave {
public:
    // `now` is the clock of the flush interval (date-time in days).
    TMeasurementSave(const TExperimentItem& root, std::filesystem::path file, std::function<double()> now = {});

    // After a point: the document written, flushed to the disk when the last flush is a minute old.
    void savePoint();
    // At the end: the document written and flushed.
    void saveFinal();

    const std::filesystem::path& file() const { return file_; }
    const TPointTextCache& cache() const { return cache_; }

private:
    void write(FileSync sync);

    const TExperimentItem& root_;
    std::filesystem::path file_;
    std::function<double()> now_;
    double lastFlush_ = 0;
    TPointTextCache cache_;
};

} // namespace ordexa
