#pragma once
// The main window's commands on whole documents and files: Open (the dialog, recent files, files
// and folders dropped, a second start's request), Import VG 2D data, Save As, Save all, Close, the
// question about changed documents, Export all fit data, NeXus and the tree's text, Update / Append.
// Reading and writing are the workspace's (open, save, updateAppend); what is here is the window's
// part: the dialogs, the questions, the progress display, the recent files and where the tree goes
// after it.
#include "data/SaveForm.h"

#include <QObject>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

class QTreeView;

namespace ordexa {

class ExperimentTreeModel;
class MainWindow;
class ProgressDisplay;
class RecentFiles;
class TExperimentItem;
class TWorkspace;

class DocumentActions : public QObject {
    Q_OBJECT
public:
    DocumentActions(MainWindow& window, ProgressDisplay& progress, RecentFiles& recent);

    // Loads each file and puts it into the tree. `filterIndex` is the open dialog's type (1-based,
    // 0 unknown, -1 dropped); with `ignoreErrors` failures are not reported.
    void openFiles(const QStringList& files, int filterIndex, bool ignoreErrors);
    // The Open command: the dialog, then openFiles.
    void openWithDialog();
    // File > Import > VG 2D-detector data: the import dialog; its scan goes where opened files go.
    void importVG2D();
    // An open request of a second start of the program; it waits while another command runs.
    void openRequested(const QString& path, int filterIndex);
    // Files dropped on the window (folders are walked).
    void dropPaths(const std::vector<std::filesystem::path>& paths);

    // Saves the item to `path` in the file its extension names (workspace/FileForms.h), in `form`.
    // True when written; otherwise `error` says why and the item is unchanged (empty when the user
    // declined the binary form's question).
    bool saveItemTo(TExperimentItem& item, const QString& path, TSaveForm form = TSaveForm::text,
                    QString* error = nullptr);
    // Save As through the dialog; true when a file was written; `cancelled` tells a dialog the user
    // cancelled from a failure.
    bool saveAs(TExperimentItem* item, bool* cancelled = nullptr);
    void saveAll();
    // Closes the document holding `item` (asking first with `ask`); refused while it is measured.
    bool closeDocument(TExperimentItem* item, bool ask);

    // The documents changed since they were last saved (or made), in tree order.
    std::vector<TExperimentItem*> changedDocuments() const;
    bool isChanged(const TExperimentItem& document) const;
    // Save / Discard / Cancel for the changed documents: false for Cancel (or a save that failed).
    bool saveChangedDocuments(const std::vector<TExperimentItem*>& documents);

    void exportAllFitData();
    // The focused item (region, folder, document or scan) as a NeXus file.
    void exportNexus();
    // The tree's titles as text, expanded nodes with their children.
    void exportTree();
    // "Update / Append experiment ...": the dialog, then updateAppendFrom.
    void updateAppend();
    // Brings `target` (a folder) up to date with newer copies of its files: what they hold more is
    // appended, empty regions that they hold measured are replaced; the node marks show which.
    void updateAppendFrom(TExperimentItem* target, const QStringList& files, int filterIndex);

private:
    bool runGuarded(const std::function<void()>& job);
    void addFileToHistory(const QString& fileName, int filterIndex);

    MainWindow& window_;
    ExperimentTreeModel& model_;
    QTreeView& tree_;
    TWorkspace& workspace_;
    ProgressDisplay& progress_;
    RecentFiles& recent_;
};

} // namespace ordexa
