// The workspace's files: open, save, convert, export.
#include "workspace/WorkspaceFiles.h"

#include "data/CommandStack.h"
#include "data/TreeObserver.h"
#include "data/UpdateAppendCommand.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/AreImport.h"
#include "formats/FormatRegistry.h"
#include "formats/NexusWriter.h"
#include "formats/RegionExport.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "workspace/OpenTarget.h"
#include "workspace/Workspace.h"

#include <optional>

namespace ordexa {

namespace {

// The prompter of the tree hooks replaced for one call.
class PrompterScope {
public:
    // The previous prompter is always remembered. It is replaced only for a non-null prompter, so
    // passing null leaves the current one in force.
    explicit PrompterScope(IPrompter* prompter)
        : previous_(treeHooks().prompter), active_(prompter != nullptr) {
        if (active_)
            treeHooks().prompter = prompter;
    }
    // Restores only what the constructor replaced. Copying is deleted, so the restore happens
    // exactly once.
    ~PrompterScope() {
        if (active_)
            treeHooks().prompter = previous_;
    }
    PrompterScope(const PrompterScope&) = delete;
    PrompterScope& operator=(const PrompterScope&) = delete;

private:
    IPrompter* previous_;
    bool active_;
};

} // namespace

// The progress, prompter and ARE scopes stay alive through both the load and addDocument. Any
// prompt the reader raises therefore goes to `options.answers`.
TExperimentItem& TWorkspaceFiles::open(const std::filesystem::path& file, const TOpenOptions& options) {
    OptionalProgressScope progress(options.progress);
    PrompterScope answers(options.answers);
    // A conversion named by the caller is made without asking.
    TAreImportHooks areChoice{nullptr, options.areConversion.value_or(TAreConversion::folder)};
    std::optional<AreImportHooksScope> areScope;
    if (options.areConversion)
        areScope.emplace(areChoice);
    // A relative name is taken against the working folder once, here.
    return ws_.addDocument(
        loadFromFile(std::filesystem::absolute(file), options.format, options.ignoreErrors));
}

// The scopes are closed before the item is placed, so only the reading uses the caller's progress
// and answers. The path is made absolute for place() in the same way as for loading.
TExperimentItem* TWorkspaceFiles::openInto(TOpenTarget& target, const std::filesystem::path& file,
                                           int position, const TOpenOptions& options) {
    ExperimentItemPtr item;
    {
        OptionalProgressScope progress(options.progress);
        PrompterScope answers(options.answers);
        item = loadFromFile(std::filesystem::absolute(file), options.format, options.ignoreErrors);
    }
    return target.place(std::move(item), std::filesystem::absolute(file), position);
}

std::string TWorkspaceFiles::saveLosses(const TExperimentItem& item, const std::filesystem::path& target,
                                        TSaveForm form) const {
    return saveLossSentence(item, target, form);
}

// The save calls the callback with the sentence of what would be lost. Refusing means throwing
// ESaveRefused out of the save.
void TWorkspaceFiles::save(TExperimentItem& item, const std::filesystem::path& target, TSaveForm form,
                           bool allowLoss, IProgress* progress) {
    OptionalProgressScope scope(progress);
    const TSaveResult result = saveItemFile(item, target, form, [allowLoss](const std::string& losses) {
        if (!allowLoss)
            throw ESaveRefused(losses);
        return true;
    });
    // A document whose file holds all of it is the saved one; after a save that dropped something
    // the question on closing still comes.
    if (result.lossless && &ws_.documentOf(item) == &item)
        ws_.historyOf(item).setClean();
}

// Only items of kind Folder or File are accepted. The file is read with the caller's scopes, which
// are closed before the command is built. When makeUpdateAppendCommand gives no command, nothing
// is run and no undo step is added.
void TWorkspaceFiles::updateAppend(TExperimentItem& target, const std::filesystem::path& file,
                                   const TOpenOptions& options) {
    if (target.kind() != ItemKind::Folder && target.kind() != ItemKind::File)
        throw EOrdexaError("\"" + target.Title + "\" is not a folder: only folders are updated from a file");
    ExperimentItemPtr loaded;
    {
        OptionalProgressScope progress(options.progress);
        PrompterScope answers(options.answers);
        loaded = loadFromFile(std::filesystem::absolute(file), options.format, options.ignoreErrors);
    }
    if (std::unique_ptr<TCommand> command = makeUpdateAppendCommand(target, *loaded))
        ws_.run(std::move(command), target);
}

// A binary form is refused before anything is read for ARE output.
void TWorkspaceFiles::convert(const std::filesystem::path& in, const std::filesystem::path& out,
                              TSaveForm form, bool allowLoss, const TOpenOptions& options) {
    // An ARE experiment is written back as one: its spectra, not the item a conversion makes of them.
    if (isAreFileName(out)) {
        if (form == TSaveForm::binary)
            throw EOrdexaError("An ARE file has no binary form");
        convertAreFile(std::filesystem::absolute(in), std::filesystem::absolute(out));
        return;
    }
    // The opened file is a full document only for the time of this call. It is closed on success
    // and also when the save throws, and the exception is then passed on.
    TExperimentItem& document = open(in, options);
    try {
        save(document, std::filesystem::absolute(out), form, allowLoss, options.progress);
    } catch (...) {
        ws_.closeDocument(document);
        throw;
    }
    ws_.closeDocument(document);
}

// NeXus is checked first and accepts any item. `compress` is rejected for every other writer. A
// region whose parent is a scan is handed to the scan itself, since its data lies over the scan's
// grid. Anything else must be a region or have child regions.
std::vector<std::filesystem::path> TWorkspaceFiles::exportItem(const TExperimentItem& item,
                                                               const std::filesystem::path& target,
                                                               const TExportRequest& request) const {
    if (request.writer == TExportWriter::nexus) {
        exportNexusFile(item, target, NexusExportOptions{request.compress});
        return {target};
    }
    if (request.compress)
        throw EOrdexaError("Compression is for NeXus files only");
    // A region of a scan is the scan's spectra of that region over the whole grid.
    if (item.kind() == ItemKind::Region && item.parent() && item.parent()->kind() == ItemKind::XPD) {
        if (request.writer != TExportWriter::igorText)
            throw EOrdexaError("The spectra of a scan region are written as Igor Text only");
        static_cast<const TXPD*>(item.parent())->saveRegionToItx3D(item.indexInParent(), target);
        return {target};
    }
    std::vector<const TXPSRegion*> regions;
    if (item.kind() == ItemKind::Region)
        regions.push_back(static_cast<const TXPSRegion*>(&item));
    else
        regions = childRegions(item);
    if (regions.empty())
        throw EOrdexaError("\"" + item.Title + "\" is neither a region nor a folder of regions");
    std::unique_ptr<TDataExporter> exporter = exporterForRegions(regions);
    exporter->exportWaveNames = request.names;
    if (request.writer == TExportWriter::igorText) {
        exporter->saveToITX(target, request.layout);
        return {target};
    }
    // The prompter built with true is passed to the exporter only when the request asks to
    // overwrite. Otherwise the exporter gets null.
    NullPrompter overwrite(true);
    exporter->saveToTXT(target, request.layout, request.overwrite ? &overwrite : nullptr);
    // From layout 5 on, the exporter reports its own file names for `target`, and those are
    // returned instead of `target` itself.
    if (request.layout >= 5)
        return exporter->ownFileNames(target);
    return {target};
}

} // namespace ordexa
