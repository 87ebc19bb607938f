// The main window's documents: the entries every caller uses and dropped files go to DocumentActions;
// the "Load options" of the File menu (WindowMenus) answer the readers.
#include "ui/MainWindow.h"

#include "data/XPD.h"
#include "ui/DocumentActions.h"
#include "ui/WindowMenus.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace ordexa {

// While menus_ is still null the answer is yes, so the form data load by default; once the menus
// exist, their entry decides.
bool MainWindow::loadXPDFormData() const {
    return !menus_ || menus_->loadXPDFormData();
}

// Here a null menus_ means no: copying stays off until the menus exist and their entry turns it
// on.
bool MainWindow::copyXPDFormData() const {
    return menus_ && menus_->copyXPDFormData();
}

// Only an XPD item shown in the view counts; any other kind, or nothing shown, gives null.
const TXPD* MainWindow::displayedScan() const {
    const TExperimentItem* shown = dispItem();
    return shown && shown->kind() == ItemKind::XPD ? static_cast<const TXPD*>(shown) : nullptr;
}

// Any drag carrying URLs is accepted; whether they are local files is checked only on the drop.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// URLs that are not local files are skipped without a word; the list, possibly empty, still goes
// to DocumentActions.
void MainWindow::dropEvent(QDropEvent* event) {
    std::vector<std::filesystem::path> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(std::filesystem::path(url.toLocalFile().toStdString()));
    event->acceptProposedAction();
    documents_->dropPaths(paths);
}

// This and the entries below pass their arguments unchanged to the DocumentActions made in the
// constructor.
void MainWindow::openFiles(const QStringList& files, int filterIndex, bool ignoreErrors) {
    documents_->openFiles(files, filterIndex, ignoreErrors);
}

void MainWindow::openRequested(const QString& path, int filterIndex) {
    documents_->openRequested(path, filterIndex);
}

bool MainWindow::saveItemTo(TExperimentItem& item, const QString& path, TSaveForm form, QString* error) {
    return documents_->saveItemTo(item, path, form, error);
}

bool MainWindow::closeDocument(TExperimentItem* item, bool ask) {
    return documents_->closeDocument(item, ask);
}

bool MainWindow::isChanged(const TExperimentItem& document) const {
    return documents_->isChanged(document);
}

std::vector<TExperimentItem*> MainWindow::changedDocuments() const {
    return documents_->changedDocuments();
}

} // namespace ordexa
