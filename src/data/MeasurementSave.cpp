#include "data/MeasurementSave.h"

#include "data/DocumentFile.h"
#include "data/ExperimentFolder.h"
#include "data/ItemSections.h"
#include "support/DateTime.h"
#include "support/Progress.h"

namespace ordexa {

namespace {

constexpr double kFlushInterval = 1.0 / 1440; // a minute, in days

} // namespace

const TExperimentItem& autosaveDocument(const TExperimentItem& root) {
    if (root.kind() == ItemKind::Folder || root.kind() == ItemKind::File)
        return root;
    const TExperimentItem* top = &root;
    while (top->parent())
        top = top->parent();
    return *top;
}

void writeAutosaveDocument(const TExperimentItem& root, const std::filesystem::path& file, FileSync sync) {
    const TExperimentItem& document = autosaveDocument(root);
    // The write runs in the middle of a measurement: it must not show progress nor be broken off by a
    // key meant for something else.
    NullProgress quiet;
    ProgressScope scope(quiet);
    StringList lines;
    // The point texts of the current cache are lent to `lines`: given back however the write ends.
    struct GiveBack {
        StringList& lines;
        ~GiveBack() {
            if (TPointTextCache* cache = TPointTextCache::current())
                cache->reclaim(lines);
        }
    } giveBack{lines};
    if (dynamic_cast<const TExperimentFolder*>(&document)) {
        document.saveToStringList(lines);
    } else {
        // A lone item: the document a folder of that one item would write.
        TExperimentFile wrapper;
        wrapper.Title = document.Title;
        SectionWriter w(lines);
        w.header("Folder");
        w.commonKeys(wrapper);
        w.integer("ItemCount", 1);
        document.saveToStringList(lines);
        w.end("Folder");
    }
    writeTextFileLines(file, lines, sync);
}

TMeasurementSave::TMeasurementSave(const TExperimentItem& root, std::filesystem::path file,
                                   std::function<double()> now)
    : root_(root), file_(std::move(file)), now_(now ? std::move(now) : std::function<double()>(nowDateTime)) {
    lastFlush_ = now_();
}

void TMeasurementSave::savePoint() {
    const double now = now_();
    const bool flush = now - lastFlush_ > kFlushInterval;
    write(flush ? FileSync::ToDisk : FileSync::ProcessOnly);
    if (flush)
        lastFlush_ = now;
}

void TMeasurementSave::saveFinal() {
    write(FileSync::ToDisk);
    lastFlush_ = now_();
}

void TMeasurementSave::write(FileSync sync) {
    // The document's lines go straight to the file: the only place the cache's joined texts may go.
    TPointTextCache::Scope scope(cache_);
    writeAutosaveDocument(root_, file_, sync);
}

} // namespace ordexa
