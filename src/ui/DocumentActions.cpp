// The main window's documents (DocumentActions.h): the dialogs, questions and progress around the
// workspace's open, save and update.
#include "ui/DocumentActions.h"

#include "data/CommandStack.h"
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "formats/FormatRegistry.h"
#include "formats/ITXImport.h"
#include "formats/NexusWriter.h"
#include "support/Errors.h"
#include "support/StringListFile.h"
#include "support/TextUtils.h"
#include "ui/ErrorReport.h"
#include "ui/GuiPrompter.h"
#include "ui/MainWindow.h"
#include "ui/ProgressDisplay.h"
#include "ui/SaveFileQuestion.h"
#include "ui/TextWindow.h"
#include "ui/VGImportForm.h"
#include "ui/logic/DropWalk.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/RecentFiles.h"
#include "workspace/FileForms.h"
#include "workspace/OpenTarget.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QTreeView>

#include <set>

namespace ordexa {

namespace {

// The Open dialog's file types, in the order whose positions recent files keep.
QStringList openFilters() {
    // Each entry is the type's caption followed by its patterns in parentheses, for example a
    // caption "Text" with patterns "*.txt" gives "Text (*.txt)". Callers turn a position in this
    // list into a 1-based filter index.
    QStringList list;
    for (const FormatRegistry::OpenType& type : formatRegistry().openTypes())
        list << QString::fromStdString(type.caption + " (" + type.patterns + ")");
    return list;
}

// Converts through toStdString, so the path holds the UTF-8 bytes of the QString.
std::filesystem::path toPath(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

// Scoped override of the application cursor: the constructor pushes the wait cursor and the
// destructor restores it, so any return or exception leaving the enclosing block puts the cursor
// back.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Folder and File items are the only targets Update / Append accepts; updateAppend and
// updateAppendFrom both test this.
bool isFolderKind(const TExperimentItem& item) {
    return item.kind() == ItemKind::Folder || item.kind() == ItemKind::File;
}

} // namespace

// Only references are kept, and the model, tree view and workspace are taken from the window once
// here. window.tree() must therefore be non-null at construction, and all of these must outlive
// this object.
DocumentActions::DocumentActions(MainWindow& window, ProgressDisplay& progress, RecentFiles& recent)
    : window_(window), model_(window.model()), tree_(*window.tree()), workspace_(window.workspace()),
      progress_(progress), recent_(recent) {}


// Closes the progress display whether the job returns or throws. Any std::exception is shown in
// the error report with the window as parent and turns into false, so callers need no try block of
// their own.
bool DocumentActions::runGuarded(const std::function<void()>& job) {
    try {
        job();
        progress_.finish();
        return true;
    } catch (const std::exception& e) {
        progress_.finish();
        showErrorReport(e, &window_);
        return false;
    }
}

// The filter index is stored with the name in the recent list. Only EOrdexaError is caught here.
void DocumentActions::addFileToHistory(const QString& fileName, int filterIndex) {
    try {
        recent_.add(fileName.toStdString(), filterIndex);
    } catch (const EOrdexaError& e) {
        // The file itself is fine; only the list could not be written.
        window_.showStatus(e.message());
    }
}

// An empty list, or a load already in progress, makes this return at once, so one load never
// starts inside another.
void DocumentActions::openFiles(const QStringList& files, int filterIndex, bool ignoreErrors) {
    if (files.isEmpty() || progress_.running())
        return;
    WaitCursor wait;
    // Files opened together are one batch of the import dialog ("OK to all").
    itxImport().reset(int(files.size()));
    LoadOptionsScope options(window_);
    // Every file of the batch is placed through one target built from the item focused at the
    // start; openInto also gets the file's position i in the batch.
    TOpenTarget target(workspace_, window_.focusedItem());
    TExperimentItem* lastPlaced = nullptr;
    for (int i = 0; i < files.size(); ++i) {
        // A relative name is taken against the working folder once, here; nothing else sees it.
        const QString file = QFileInfo(files[i]).absoluteFilePath();
        // Each file has its own try block, so a failing file is reported, or passed over silently
        // with ignoreErrors, and the loop goes on with the next one.
        try {
            TOpenOptions options;
            // The format comes from the filter index: -1 for dropped files and 0 for an unmatched
            // dialog filter are passed on for the registry to resolve.
            options.format = formatRegistry().formatOfOpenType(filterIndex);
            options.ignoreErrors = ignoreErrors;
            TExperimentItem* placed = workspace_.openInto(target, toPath(file), i, options);
            // The progress display is closed after every file, on success here and in each catch
            // below, so one file's bar never carries into the next.
            progress_.finish();
            // A null result means no item was placed; such a file is neither selected nor added to
            // the recent list.
            if (!placed)
                continue;
            lastPlaced = placed;
            // The new item and every item below it start collapsed. isParent is tested against
            // every item in the model, which is one pass over the whole tree per file.
            const QModelIndex index = model_.indexFromItem(placed);
            tree_.collapse(index);
            for (TExperimentItem* sub : model_.allItems())
                if (sub->isParent(placed))
                    tree_.collapse(model_.indexFromItem(sub));
            // Only a lone file is shown expanded; in a batch each one stays collapsed.
            if (files.size() == 1)
                tree_.expand(index);
            // When the placement target is an existing item, it is expanded so that the new child
            // is visible.
            if (TExperimentItem* t = target.target()) {
                tree_.expand(model_.indexFromItem(t));
                // A file that is no document of its own joins one: where it went is said.
                if (model_.treeParent(placed) == t)
                    window_.showStatus(QFileInfo(file).fileName().toStdString() + " was opened as " + window_.itemPath(*placed));
            }
            // Only files that placed an item reach the recent list.
            addFileToHistory(file, filterIndex);
        } catch (const EImportCancelled&) {
            // The user chose not to import the file: nothing to report.
            progress_.finish();
        } catch (const EUserBreak& e) {
            progress_.finish();
            // The file is fine; the user broke off.
            if (!ignoreErrors)
                window_.viewPrompter().showMessage("Error during loading " + file.toStdString() + "\r\n" + e.message(),
                                       PromptKind::Error);
        } catch (const EOrdexaError& e) {
            progress_.finish();
            // Only an EOrdexaError removes the file from the recent list; a user break or another
            // exception leaves the entry as it is.
            recent_.remove(file.toStdString());
            if (!ignoreErrors)
                window_.viewPrompter().showMessage("Error during loading " + file.toStdString() + "\r\n" + e.message(),
                                       PromptKind::Error);
        } catch (const std::exception& e) {
            // Other standard exceptions are reported with what() and leave the recent list
            // unchanged.
            progress_.finish();
            if (!ignoreErrors)
                window_.viewPrompter().showMessage("Error during loading " + file.toStdString() + "\r\n" + e.what(),
                                       PromptKind::Error);
        }
    }
    // Runs once after the batch, with the document of the last placed item, or null when nothing
    // was placed.
    window_.historyChanged(lastPlaced ? window_.documentOf(*lastPlaced) : nullptr);
    // Selection and focus go to the last item placed, so with several files the final one ends up
    // selected.
    if (lastPlaced) {
        window_.selectItem(lastPlaced);
        tree_.setFocus();
    }
}

void DocumentActions::openWithDialog() {
    QFileDialog dialog(&window_, QStringLiteral("Open"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = openFilters();
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // indexOf is 0-based and gives -1 when nothing matches, so adding 1 yields the 1-based index
    // openFiles expects. The second filter gives 2, and no match gives 0.
    const int filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    openFiles(dialog.selectedFiles(), filterIndex, false);
}

// Refused while a progress job runs. A rejected dialog or an empty result leaves the tree
// untouched.
void DocumentActions::importVG2D() {
    if (progress_.running())
        return;
    TVGImportForm form(&window_);
    if (form.exec() != QDialog::Accepted)
        return;
    std::unique_ptr<TXPD> scan = form.takeResult();
    if (!scan)
        return;
    TOpenTarget target(workspace_, window_.focusedItem());
    // The scan's ownership passes to the target. A null return means nothing was placed, and then
    // nothing is selected or focused.
    if (TExperimentItem* placed = target.place(std::move(scan), {}, 0)) {
        if (TExperimentItem* t = target.target())
            tree_.expand(model_.indexFromItem(t));
        window_.selectItem(placed);
        tree_.setFocus();
    }
}

void DocumentActions::openRequested(const QString& path, int filterIndex) {
    // Retries every 200 ms through a single-shot timer until no progress job runs and no modal
    // dialog is open. Because the timer has this object as its context, a pending retry is dropped
    // if the object is destroyed.
    if (progress_.running() || QApplication::activeModalWidget()) {
        // Another command is running: the request waits until it is over.
        QTimer::singleShot(200, this, [this, path, filterIndex] { openRequested(path, filterIndex); });
        return;
    }
    // A path from another start is opened like a dialog pick, with errors reported.
    openFiles({path}, filterIndex, false);
}

void DocumentActions::dropPaths(const std::vector<std::filesystem::path>& paths) {
    // collectDroppedFiles walks folders among the dropped paths and may cut the list short;
    // truncated records that it did.
    const DroppedFiles dropped = collectDroppedFiles(paths);
    if (dropped.files.empty())
        return;
    // Walks up treeParent to the top of the focused item's branch and selects that document before
    // openFiles reads the focused item.
    if (TExperimentItem* item = window_.focusedItem()) {
        TExperimentItem* root = item;
        while (TExperimentItem* p = model_.treeParent(root))
            root = p;
        window_.selectItem(root);
    }
    QStringList files;
    for (const auto& f : dropped.files)
        files << QString::fromStdString(f.string());
    // Dropped files use filter index -1 and ignoreErrors, so failures raise no message boxes.
    openFiles(files, -1, true);
    // Files beyond the reported count were never opened.
    if (dropped.truncated)
        window_.showStatus("Only the first " + std::to_string(dropped.files.size()) + " dropped files were opened");
}

// --- saving ----------------------------------------------------------------------------------------------

bool DocumentActions::saveItemTo(TExperimentItem& item, const QString& path, TSaveForm form, QString* error) {
    // The file holds what was just typed, and the history knows of it before it is marked saved.
    window_.commitViewEdits();
    // A relative path is resolved against the current working directory before anything is
    // written.
    const std::filesystem::path file = toPath(QFileInfo(path).absoluteFilePath());
    try {
        // The wait cursor lives inside the try block, so it is restored before the catch handler
        // shows anything.
        WaitCursor wait;
        // A form that drops data is written only on an explicit yes.
        const TSaveResult result = saveItemFile(item, file, form, [this](const std::string& losses) {
            // The callback gets the text describing what the chosen form would lose. Per the
            // header, a no leaves nothing written and error empty.
            return window_.viewPrompter().askYesNo(losses + "\r\rSave in the binary form anyway?", PromptKind::Warning);
        });
        progress_.finish();
        if (!result.written) {
            if (error)
                error->clear();
            return false;
        }
        // A whole document written without loss: its history's present state is the saved one.
        if (result.lossless && window_.documentOf(item) == &item)
            if (TCommandStack* history = workspace_.histories().find(item))
                history->setClean();
        // Scans and documents enter the recent files; a region file does not.
        if (item.kind() == ItemKind::XPD || (!item.fileName.empty() && item.fileName == file))
            addFileToHistory(QString::fromStdString(file.string()), 0);
        // Also true after a lossy write; the history is then not marked clean, so the document
        // still counts as changed.
        return true;
    } catch (const EOrdexaError& e) {
        // Only EOrdexaError becomes error text; other exceptions pass to the caller.
        progress_.finish();
        if (error)
            *error = QString::fromStdString(e.message());
        return false;
    }
}

bool DocumentActions::saveAs(TExperimentItem* item, bool* cancelled) {
    // cancelled is reset first, so a caller sees false unless this call sets it.
    if (cancelled)
        *cancelled = false;
    // A null item counts as a failure, not a cancel.
    if (!item)
        return false;
    // The dialog lists the item's save choices in order, and the chosen filter is mapped back to
    // its choice by position.
    const std::vector<TSaveChoice> choices = saveChoicesFor(*item);
    QStringList filters;
    for (const TSaveChoice& choice : choices)
        filters << QString::fromStdString(choice.caption);
    QString suggested;
    // The suggested name is the current file without its extension, so /data/run.exp suggests
    // /data/run and the chosen type supplies the suffix. An item that was never saved suggests its
    // title made safe for a file name.
    if (!item->fileName.empty()) {
        std::filesystem::path p = item->fileName;
        suggested = QString::fromStdString(p.replace_extension().string());
    } else {
        suggested = QString::fromStdString(StrToFileNameSafeStr(item->Title));
    }
    // The suffix follows the type chosen: a region's document gets ".exp".
    QString chosenFilter;
    const QString path =
        askSaveFileName(&window_, QStringLiteral("Save As"), filters.join(QStringLiteral(";;")), suggested, &chosenFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) {
        if (cancelled)
            *cancelled = true;
        return false;
    }
    const qsizetype chosen = filters.indexOf(chosenFilter);
    // A filter that is not in the list (indexOf gives -1) falls back to the text form.
    const TSaveForm form = chosen < 0 ? TSaveForm::text : choices[std::size_t(chosen)].form;
    QString error;
    if (!saveItemTo(*item, path, form, &error)) {
        // Declined (the binary form's question): nothing went wrong.
        if (error.isEmpty()) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
        // Failures are reported here, so callers learn only true or false.
        window_.viewPrompter().showMessage("Error while saving [" + item->Title + "]: \"" + path.toStdString() + "\"\r" +
                                   error.toStdString(),
                               PromptKind::Error);
        return false;
    }
    // Views are refreshed only after a successful write.
    window_.updateViews();
    return true;
}

void DocumentActions::saveAll() {
    const ItemList& roots = model_.roots();
    if (roots.empty())
        return;
    // Any file name shared by two roots stops the command before the question or any write, since
    // both copies would be written to one file. Roots without a file name are skipped.
    std::set<std::filesystem::path> seen;
    for (const auto& root : roots) {
        if (root->fileName.empty())
            continue;
        if (!seen.insert(root->fileName).second) {
            window_.viewPrompter().showMessage("Cann't save!\rSome experiment files are opened more than once\r([" +
                                       root->Title + "]: \"" + root->fileName.string() + "\")",
                                   PromptKind::Error);
            return;
        }
    }
    // One confirmation covers every file.
    if (!window_.viewPrompter().askYesNo("Really save and OVERWRITE all opened experiment files?",
                             PromptKind::Confirmation))
        return;
    bool failed = false;
    // Pointers are collected first, and each is checked with contains before use, so an item that
    // has left the model by its turn is skipped.
    std::vector<TExperimentItem*> items;
    for (const auto& root : roots)
        items.push_back(root.get());
    for (TExperimentItem* item : items) {
        if (!model_.contains(item))
            continue;
        // The extension is compared in lower case, so .EXP counts too. Such files are rewritten in
        // place as text without a dialog; every other root, including a never-saved one, goes
        // through Save As.
        if (!item->fileName.empty() && asciiLower(item->fileName.extension().string()) == ".exp") {
            QString error;
            if (!saveItemTo(*item, QString::fromStdString(item->fileName.string()), TSaveForm::text, &error)) {
                window_.viewPrompter().showMessage("Error while saving [" + item->Title + "]: \"" +
                                           item->fileName.string() + "\"\r" + error.toStdString(),
                                       PromptKind::Error);
                failed = true;
            }
        } else {
            // The item is selected before its Save As dialog opens.
            window_.selectItem(item);
            // A dialog the user cancelled is a choice, not a failure.
            bool cancelled = false;
            if (!saveAs(item, &cancelled) && !cancelled)
                failed = true;
        }
    }
    // One summary after the loop, on top of the message for each failure.
    if (failed)
        window_.viewPrompter().showMessage("Some files were not saved!", PromptKind::Error);
    window_.updateViews();
}

bool DocumentActions::closeDocument(TExperimentItem* item, bool ask) {
    // A null item, or one no longer in the model, gives false.
    if (!item || !model_.contains(item))
        return false;
    // Closing acts on the whole document: the walk goes up to the root, so closing a region closes
    // its document.
    TExperimentItem* root = item;
    while (TExperimentItem* p = model_.treeParent(root))
        root = p;
    // refuseIfMeasured returning true keeps the document open.
    if (window_.refuseIfMeasured(root))
        return false;
    // View edits are committed first, so isChanged sees them.
    window_.commitViewEdits();
    // Without ask, or for an unchanged document, it is deleted at once. With ask, Cancel or a
    // failed save keeps it open.
    if (ask && isChanged(*root) && !saveChangedDocuments({root}))
        return false;
    return model_.deleteItem(root, false);
}

// --- export and update -----------------------------------------------------------------------------------

void DocumentActions::exportAllFitData() {
    const QString chosen =
        askSaveFileName(&window_, QStringLiteral("Export all fit data"), QStringLiteral("Text file (*.txt)"));
    // An empty name means the dialog was cancelled and nothing is written.
    if (chosen.isEmpty())
        return;
    const std::filesystem::path file = toPath(chosen);
    // Lines are gathered in memory and written once at the end, so an exception while updating a
    // fit leaves no file written and shows one error report.
    runGuarded([&] {
        StringList lines;
        for (TExperimentItem* item : model_.allItems()) {
            // Only Region items take part; the static_cast relies on kind() being Region.
            if (item->kind() != ItemKind::Region)
                continue;
            auto* region = static_cast<TXPSRegion*>(item);
            // Regions without peaks are skipped.
            if (region->fitcurve.peakCount() < 1)
                continue;
            // Each fit is recomputed against the region's displayed data before its lines are
            // taken.
            region->fitcurve.update(&region->DispData, -1);
            // Each block starts with the region's title in brackets, such as "[C 1s]", followed by
            // the fit's own lines.
            lines.push_back("[" + region->Title + "]");
            region->fitcurve.saveToStringList(lines);
        }
        SaveStringList_UTF8(lines, file);
    });
}

void DocumentActions::exportNexus() {
    // Works on the focused item; with none focused, nothing happens.
    TExperimentItem* item = window_.focusedItem();
    if (!item)
        return;
    const QString plain = QStringLiteral("NeXus (*.nxs)");
    const QString packed = QStringLiteral("NeXus, large arrays gzip-compressed (*.nxs)");
    QString chosenFilter;
    const QString chosen = askSaveFileName(&window_, QStringLiteral("Export as NeXus"), plain + QStringLiteral(";;") + packed,
                                           QString::fromStdString(item->Title) + QStringLiteral(".nxs"), &chosenFilter);
    if (chosen.isEmpty())
        return;
    const std::filesystem::path file = toPath(chosen);
    // Both filters share the .nxs pattern, so only the returned filter text tells whether to
    // compress.
    const bool compress = chosenFilter == packed;
    WaitCursor wait;
    // The wait cursor stays up for the whole export, and runGuarded reports any failure.
    runGuarded([&] { exportNexusFile(*item, file, NexusExportOptions{compress}); });
}

void DocumentActions::exportTree() {
    QStringList lines;
    // Follows the view, not the model: children are listed only under expanded nodes, each line
    // indented one tab per depth, so a child of an expanded top-level node starts with one tab.
    std::function<void(const QModelIndex&, int)> visit = [&](const QModelIndex& parent, int depth) {
        for (int row = 0; row < model_.rowCount(parent); ++row) {
            const QModelIndex i = model_.index(row, 0, parent);
            lines << QString(depth, QLatin1Char('\t')) + i.data().toString();
            if (tree_.isExpanded(i))
                visit(i, depth + 1);
        }
    };
    // An invalid index starts at the model's top level.
    visit({}, 0);
    showTextWindow(&window_, QStringLiteral("Tree"), lines.join(QLatin1Char('\n')));
}

void DocumentActions::updateAppend() {
    TExperimentItem* target = window_.focusedItem();
    // Only a focused Folder or File item can be updated.
    if (!target || !isFolderKind(*target))
        return;
    QFileDialog dialog(&window_, QStringLiteral("Update / Append experiment"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = openFilters();
    dialog.setNameFilters(filters);
    // When the target has a file, the dialog starts on it.
    if (!target->fileName.empty())
        dialog.selectFile(QString::fromStdString(target->fileName.string()));
    if (dialog.exec() != QDialog::Accepted) {
        // The marks of an earlier update go all the same.
        updateAppendFrom(target, {}, 0);
        return;
    }
    // Same mapping as in openWithDialog: 1-based, with 0 for no match.
    const int filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    updateAppendFrom(target, dialog.selectedFiles(), filterIndex);
}

void DocumentActions::updateAppendFrom(TExperimentItem* target, const QStringList& files, int filterIndex) {
    // Rechecked here, so a stale pointer or a non-folder item ends the call before anything
    // changes.
    if (!target || !model_.contains(target) || !isFolderKind(*target))
        return;
    // Updating replaces items below the target, which the worker may be walking.
    if (!files.isEmpty() && window_.refuseIfMeasured(target))
        return;
    // Every node mark is cleared before any file is read, so afterwards only the marks set by this
    // run remain.
    for (TExperimentItem* item : model_.allItems())
        item->nodeState.clear();
    model_.repaintAll();
    // Replacing an item restarts its branch in the views: what was expanded is found again by path.
    QStringList expanded;
    // Paths are recorded against the roots list so that they can be resolved again after items
    // have been replaced.
    for (TExperimentItem* item : model_.allItems())
        if (tree_.isExpanded(model_.indexFromItem(item)))
            expanded << QString::fromStdString(item->path(nullptr, &model_.roots()));
    LoadOptionsScope options(window_);
    for (const QString& file : files) {
        try {
            TOpenOptions options;
            options.format = formatRegistry().formatOfOpenType(filterIndex);
            // contains is checked before each file, so once the target has left the model the
            // remaining files are not read.
            if (model_.contains(target))
                workspace_.updateAppend(*target, toPath(QFileInfo(file).absoluteFilePath()), options);
            progress_.finish();
            // After each file the window is told that the history of the target's document
            // changed.
            window_.historyChanged(window_.documentOf(*target));
        } catch (const EOrdexaError& e) {
            // Only EOrdexaError is reported here and the loop continues; other exceptions leave
            // the call.
            progress_.finish();
            window_.viewPrompter().showMessage("Error during loading " + file.toStdString() + "\r\n" + e.message(),
                                   PromptKind::Error);
        }
    }
    // A recorded path that no longer resolves is skipped.
    for (const QString& p : expanded)
        if (TExperimentItem* item = pathToExpItem(p.toStdString(), nullptr, &model_.roots()))
            tree_.expand(model_.indexFromItem(item));
    // Repaints the viewport so the new marks show.
    tree_.viewport()->update();
}

// --- changed documents -----------------------------------------------------------------------------

bool DocumentActions::isChanged(const TExperimentItem& document) const {
    // A document with no history counts as unchanged. Otherwise it is changed whenever its stack
    // is not at the clean state, which saveItemTo sets after a lossless save.
    const TCommandStack* history = workspace_.histories().find(document);
    return history && !history->isClean();
}

std::vector<TExperimentItem*> DocumentActions::changedDocuments() const {
    // Only roots are checked, so each entry is a whole document.
    std::vector<TExperimentItem*> out;
    for (const auto& root : model_.roots())
        if (isChanged(*root))
            out.push_back(root.get());
    return out;
}

bool DocumentActions::saveChangedDocuments(const std::vector<TExperimentItem*>& documents) {
    // An empty list needs no question and counts as success.
    if (documents.empty())
        return true;
    std::string text = documents.size() == 1 ? "This document has changed since it was saved:\r\r"
                                             : "These documents have changed since they were saved:\r\r";
    for (const TExperimentItem* doc : documents)
        text += "[" + doc->Title + "]" + (doc->fileName.empty() ? std::string() : " " + doc->fileName.string()) + "\r";
    text += "\rSave the changes?";
    SaveAnswer answer = SaveAnswer::Discard;
    // Uses the three-way question when the prompter offers it. Otherwise a yes/no question maps
    // yes to Save and no to Discard, and Cancel cannot occur.
    if (auto* ask = dynamic_cast<ISaveQuestion*>(&window_.viewPrompter()))
        answer = ask->askSaveDiscardCancel(text);
    else
        answer = window_.viewPrompter().askYesNo(text, PromptKind::Warning) ? SaveAnswer::Save : SaveAnswer::Discard;
    if (answer == SaveAnswer::Cancel)
        return false;
    if (answer == SaveAnswer::Discard)
        return true;
    // Saving stops at the first failure, or at a cancelled Save As, and returns false; later
    // documents stay unsaved.
    for (TExperimentItem* doc : documents) {
        if (!model_.contains(doc))
            continue;
        const std::string ext = asciiLower(doc->fileName.extension().string());
        // A document with an .exp name is saved in place as text. Any other, including one never
        // saved, goes through Save As.
        if (!doc->fileName.empty() && ext == ".exp") {
            QString error;
            if (!saveItemTo(*doc, QString::fromStdString(doc->fileName.string()), TSaveForm::text, &error)) {
                window_.viewPrompter().showMessage("Error while saving [" + doc->Title + "]: " + error.toStdString(),
                                       PromptKind::Error);
                return false;
            }
        } else if (!saveAs(doc)) {
            return false;
        }
    }
    return true;
}

} // namespace ordexa
