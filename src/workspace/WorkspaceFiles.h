#pragma once
// The workspace's files: what opening a file adds, what a save writes and drops, converting one file
// into another, bringing a folder up to date from a file, and the export of regions and scans. Part
// of TWorkspace (Workspace.h), which callers go through; it keeps no state beyond the workspace.
#include "data/SaveForm.h"
#include "workspace/WorkspaceRequests.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ordexa {

class IProgress;
class TExperimentItem;
class TOpenTarget;
class TWorkspace;

class TWorkspaceFiles {
public:
    explicit TWorkspaceFiles(TWorkspace& workspace) : ws_(workspace) {}

    // Reads a file (recognised by its content, or read as `options.format`) and adds what it holds as
    // a new document.
    TExperimentItem& open(const std::filesystem::path& file, const TOpenOptions& options);
    // Reads a file as open() does and puts what it holds where the files of one Open of the window go
    // (OpenTarget.h); `position` counts the files of that Open from 0.
    TExperimentItem* openInto(TOpenTarget& target, const std::filesystem::path& file, int position,
                              const TOpenOptions& options);
    // What writing `item` to `target` in `form` would drop, as the one sentence both programs show
    // ("The binary experiment form would drop ... of [Title]; the text form keeps everything."); empty
    // when nothing is lost.
    std::string saveLosses(const TExperimentItem& item, const std::filesystem::path& target,
                           TSaveForm form) const;
    // Writes `item` to `target` in the native file its extension names (FileForms.h), in `form`. A
    // form that would drop data is refused (ESaveRefused, saveLosses' sentence) unless `allowLoss`.
    // A whole document written in the text form is the saved state of its history. Written
    // atomically: a failure leaves no file.
    void save(TExperimentItem& item, const std::filesystem::path& target, TSaveForm form, bool allowLoss,
              IProgress* progress);
    // Opens `in` and saves what it holds as `out`; the document is closed again.
    void convert(const std::filesystem::path& in, const std::filesystem::path& out, TSaveForm form,
                 bool allowLoss, const TOpenOptions& options);
    // Brings `target` (a folder) up to date with a newer copy of its file (UpdateAppendCommand.h); one
    // step of undo, none when the copy brings nothing new.
    void updateAppend(TExperimentItem& target, const std::filesystem::path& file,
                      const TOpenOptions& options);
    // Writes the region, the regions of a folder, or a scan region's spectra over the grid at `item`
    // as Igor Text or a table, or any item with measurements as a NeXus file; returns the files
    // written.
    std::vector<std::filesystem::path> exportItem(const TExperimentItem& item,
                                                  const std::filesystem::path& target,
                                                  const TExportRequest& request) const;

private:
    TWorkspace& ws_;
};

} // namespace ordexa
