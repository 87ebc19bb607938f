// The main window's menus, tool bar and the tree's context menu.
#include "ui/MainWindow.h"
#include "ui/InstrumentControl.h"

#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/TextUtils.h"
#include "support/Version.h"
#include "ui/DocumentActions.h"
#include "ui/FileTypeRegistration.h"
#include "ui/HelpWindow.h"
#include "ui/ToolWindows.h"
#include "ui/PluginForm.h"
#include "ui/TreeActions.h"
#include "ui/TreeIcons.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/NewItems.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QClipboard>
#include <QFileDialog>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace ordexa {

namespace {

// The pictures of the two tree toggles: a folder with its colour square, and log items fading into
// the background.
QIcon showColorsIcon() {
    // Works on a copy of tree icon 4 and draws a red square with a black outline over its lower
    // right part.
    QPixmap pm = treeIcon(4).copy();
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xE0, 0x20, 0x20));
    p.drawRect(QRect(8, 8, 7, 7));
    return QIcon(pm);
}

// A 16x16 transparent picture: tree icon 7 drawn at 35% opacity, with a grey bar two pixels high
// across rows 13 and 14 at full opacity.
QIcon blendIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setOpacity(0.35);
    p.drawPixmap(0, 0, treeIcon(7));
    p.setOpacity(1);
    p.fillRect(QRect(1, 13, 14, 2), QColor(0x80, 0x80, 0x80));
    return QIcon(pm);
}

// The widget as drawn on screen, scaled onto one PDF page.
bool printWidgetToPdf(QWidget& widget, const QString& fileName) {
    // Written next to the target and renamed over it only when the printer has finished.
    const QString partial = fileName + QStringLiteral(".part");
    {
        // The writer and painter live in this block, so the PDF is finished and closed before the
        // rename below.
        QPdfWriter writer(partial);
        // Orientation follows the widget's shape: a view wider than high gets a landscape page.
        writer.setPageOrientation(widget.width() > widget.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The resolution sets how many device pixels the page has, and so the scale worked out
        // below.
        writer.setResolution(150);
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        const QRect page = painter.viewport();
        // The smaller ratio keeps the whole widget on the page with its aspect ratio kept; e.g. a
        // 1200x1700 page and an 800x600 widget give min(1.5, 2.83) = 1.5, so the width fills the
        // page.
        const double scale = std::min(double(page.width()) / widget.width(), double(page.height()) / widget.height());
        painter.scale(scale, scale);
        widget.render(&painter);
        painter.end();
    }
    std::error_code error;
    // std::filesystem::rename replaces an existing non-directory target. The error_code form
    // reports failure without throwing.
    std::filesystem::rename(partial.toStdString(), fileName.toStdString(), error);
    if (!error)
        return true;
    // On failure the part file is removed; its own error is ignored because false already reports
    // the failure.
    std::error_code ignored;
    std::filesystem::remove(partial.toStdString(), ignored);
    return false;
}

} // namespace

// Creates the window's shared actions. buildMenus and buildToolBar add these same objects, so they
// need this to have run first, and enabling an action changes every place it appears. tree_ and
// documents_ must exist before this runs.
void MainWindow::buildActions() {
    openAction_ = new QAction(QStringLiteral("&Open..."), this);
    openAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    openAction_->setStatusTip(QStringLiteral("Open an existing file"));
    openAction_->setToolTip(QStringLiteral("Open an existing file"));
    connect(openAction_, &QAction::triggered, documents_.get(), &DocumentActions::openWithDialog);

    saveAsAction_ = new QAction(QStringLiteral("Save &As..."), this);
    saveAsAction_->setStatusTip(QStringLiteral("Save current file under a new name"));
    saveAsAction_->setToolTip(QStringLiteral("Save current file under a new name"));
    // Save As acts on the item focused when it is triggered, not on the one focused when the
    // action was built.
    connect(saveAsAction_, &QAction::triggered, this, [this] { documents_->saveAs(focusedItem()); });

    saveAllAction_ = new QAction(QStringLiteral("Save A&ll"), this);
    saveAllAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    saveAllAction_->setStatusTip(QStringLiteral("Save all files, if aren't opened more than once"));
    saveAllAction_->setToolTip(QStringLiteral("Save all files, if aren't opened more than once"));
    connect(saveAllAction_, &QAction::triggered, documents_.get(), &DocumentActions::saveAll);

    closeDocAction_ = new QAction(QStringLiteral("&Close experiment"), this);
    closeDocAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    closeDocAction_->setStatusTip(QStringLiteral("Close the experiment of the selected item"));
    connect(closeDocAction_, &QAction::triggered, this, [this] { closeDocument(focusedItem(), true); });

    // The two toggles only flip paint flags and repaint the tree viewport; the model is not
    // touched.
    showColorsAction_ = new QAction(showColorsIcon(), QStringLiteral("Show item's colors"), this);
    showColorsAction_->setCheckable(true);
    showColorsAction_->setToolTip(QStringLiteral("Show item's colors"));
    showColorsAction_->setStatusTip(QStringLiteral("Show item's colors"));
    connect(showColorsAction_, &QAction::toggled, this, [this](bool on) {
        paintState_.showItemColors = on;
        tree_->viewport()->update();
    });
    blendAction_ = new QAction(blendIcon(), QStringLiteral("Blend non-data items "), this);
    blendAction_->setCheckable(true);
    blendAction_->setToolTip(QStringLiteral("Blend non-data items "));
    blendAction_->setStatusTip(QStringLiteral("Blend non-data items "));
    connect(blendAction_, &QAction::toggled, this, [this](bool on) {
        paintState_.blendNonData = on;
        tree_->viewport()->update();
    });

    // Shortcuts of the tree only: they pause while a title is edited (the editor has the focus).
    deleteAction_ = new QAction(QStringLiteral("Delete from memory"), tree_);
    deleteAction_->setShortcut(QKeySequence(Qt::Key_Delete));
    // WidgetShortcut fires the key only while the tree itself has the focus, so Delete and Space
    // typed into other widgets are left to them. The action must also be added to the tree for its
    // key to reach it.
    deleteAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction_, &QAction::triggered, this, &MainWindow::deleteSelected);
    tree_->addAction(deleteAction_);
    markAction_ = new QAction(QStringLiteral("Mark item"), tree_);
    markAction_->setShortcut(QKeySequence(Qt::Key_Space));
    markAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(markAction_, &QAction::triggered, this, &MainWindow::toggleMark);
    tree_->addAction(markAction_);
}

// Builds the New menu, or with changeMode the "Change item to" menu, which holds only the entries
// isChangeToEntry accepts. Each action captures its entry by value, so it stays usable however
// long the menu lives. Triggering it calls insertNew with replace equal to changeMode.
QMenu* MainWindow::buildNewMenu(QWidget* parent, bool changeMode) {
    auto* menu = new QMenu(changeMode ? QStringLiteral("Change item to") : QStringLiteral("New"), parent);
    for (const NewMenuEntry& entry : newMenuEntries()) {
        if (changeMode && !isChangeToEntry(entry.tag))
            continue;
        QAction* a = menu->addAction(QString::fromStdString(entry.caption));
        // An entry shows the icon its item gets; a title has none.
        if (entry.tag != NewItemTag::Title)
            a->setIcon(QIcon(treeIcon(int(entry.tag))));
        connect(a, &QAction::triggered, this, [this, entry, changeMode] { insertNew(entry, changeMode); });
    }
    return menu;
}

// Needs buildActions first, because the actions are added here. Must run before buildToolBar,
// which puts newMenu_ on its Insert button.
void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(openAction_);
    QMenu* import = file->addMenu(QStringLiteral("Import"));
    import->addAction(QStringLiteral("VG 2D-detector data"), documents_.get(), &DocumentActions::importVG2D);
    file->addAction(saveAsAction_);
    file->addAction(saveAllAction_);
    QMenu* options = file->addMenu(QStringLiteral("Load &options"));
    loadFormAction_ = options->addAction(QStringLiteral("Load XPD form data"));
    loadFormAction_->setCheckable(true);
    // Checked at every start. Unlike the binding option below, it is not read from the settings
    // here.
    loadFormAction_->setChecked(true);
    copyFormAction_ = options->addAction(QStringLiteral("Copy XPD form data from selected item"));
    copyFormAction_->setCheckable(true);
    // The importers read the setting itself; the tick only shows and changes it.
    QAction* toBinding = options->addAction(QStringLiteral("Convert to binding (*.xml,*.xy)"));
    toBinding->setCheckable(true);
    // Starts from the stored setting, or false when none is stored.
    toBinding->setChecked(getDefault("Ordexa", "ConvertToBinding", false));
    connect(toBinding, &QAction::toggled, this, [](bool on) { setDefault("Ordexa", "ConvertToBinding", on); });
    file->addAction(closeDocAction_);
    file->addSeparator();
    exportFitAction_ = file->addAction(QStringLiteral("&Export all fit data ..."), documents_.get(),
                                       &DocumentActions::exportAllFitData);
    file->addAction(QStringLiteral("Export as &NeXus ..."), documents_.get(), &DocumentActions::exportNexus);
    file->addAction(QStringLiteral("&Register file extension associations"), this,
                    &MainWindow::registerFileTypesCommand);
    file->addAction(QStringLiteral("Pr&int to PDF ..."), this, &MainWindow::printViewToPdf);
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    buildUndoActions(edit);
    // Only the tree actions whose parent is the window go into the Edit menu.
    for (QAction* a : treeActions_->actions())
        if (a->parent() == this)
            edit->addAction(a);
    copyPathsAction_ = new QAction(QStringLiteral("Copy path(s)"), this);
    connect(copyPathsAction_, &QAction::triggered, treeActions_.get(), &TreeActions::copyPaths);
    edit->addAction(copyPathsAction_);
    edit->addSeparator();
    // Read where a drag ends (TWorkspace::drop); the tick only shows and changes it.
    logMoveAction_ = edit->addAction(QStringLiteral("After mouse move/copy: insert log into Notes"));
    logMoveAction_->setCheckable(true);
    // Defaults to true when no setting is stored.
    logMoveAction_->setChecked(getDefault("Ordexa", "LogMoveIntoNotes", true));
    connect(logMoveAction_, &QAction::toggled, this, [](bool on) { setDefault("Ordexa", "LogMoveIntoNotes", on); });

    // The New menu is not put on the menu bar; it is kept for the tool bar's Insert button.
    newMenu_ = buildNewMenu(this, false);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("Tools"));
    tools->addAction(instruments_->manipulatorAction());
    // The acquisition panel action may be absent, and then Tools holds only the manipulator and
    // monochromator entries.
    if (QAction* panel = acq_->panelAction())
        tools->addAction(panel);
    tools->addAction(instruments_->monochromatorAction());

    windowMenu_ = menuBar()->addMenu(QStringLiteral("Window"));
    // The Window menu is refilled each time it opens, so it lists the tool windows as they are at
    // that moment.
    connect(windowMenu_, &QMenu::aboutToShow, this, &MainWindow::rebuildWindowMenu);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Contents"), this, [this] { showHelp(false); });
    help->addAction(QStringLiteral("&How to Use Help"), this, [this] { showHelp(true); });
    help->addSeparator();
    debugAction_ = help->addAction(QStringLiteral("&Debug && Testing"));
    debugAction_->setCheckable(true);
    connect(debugAction_, &QAction::toggled, this, &MainWindow::setDebugMode);
    help->addAction(QStringLiteral("&About..."), this, &MainWindow::showAboutPanel);

    // The about panel lives at the top of the view area, hidden until asked for.
    aboutPanel_ = new QFrame(viewArea_);
    // The cast reaches setFrameStyle, which the field's declared type does not offer.
    static_cast<QFrame*>(aboutPanel_)->setFrameStyle(QFrame::StyledPanel);
    auto* aboutLayout = new QVBoxLayout(aboutPanel_);
    auto* name = new QLabel(QStringLiteral("<b>Ordexa</b>"), aboutPanel_);
    name->setStyleSheet(QStringLiteral("font-size: 18pt;"));
    aboutLayout->addWidget(name);
    aboutLayout->addWidget(
        new QLabel(QStringLiteral("Scientific data measurement and processing"), aboutPanel_));
    aboutLayout->addWidget(new QLabel(
        QStringLiteral("Version ") + QString::fromStdString(getApplicationVersion({}, true)), aboutPanel_));
    auto* hide = new QPushButton(QStringLiteral("Hide"), aboutPanel_);
    connect(hide, &QPushButton::clicked, aboutPanel_, &QWidget::hide);
    aboutLayout->addWidget(hide, 0, Qt::AlignLeft);
    // Index 0 puts the panel above the other widgets of the view layout.
    viewLayout_->insertWidget(0, aboutPanel_);
    aboutPanel_->hide();
}

// Needs newMenu_ from buildMenus and the actions from buildActions.
void MainWindow::buildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Main"));
    // QMainWindow needs an object name to save and restore the tool bar's state.
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* insertButton = new QToolButton(toolBar_);
    insertButton->setText(QStringLiteral("Insert"));
    insertButton->setIcon(QIcon(treeIcon(4)));
    insertButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the New menu on any click, because the button has no action of its own.
    insertButton->setPopupMode(QToolButton::InstantPopup);
    insertButton->setMenu(newMenu_);
    toolBar_->addWidget(insertButton);

    auto* openButton = new QToolButton(toolBar_);
    openButton->setDefaultAction(openAction_);
    openButton->setIcon(QIcon(treeIcon(0)));
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // MenuButtonPopup splits the button: a click runs Open, and the arrow opens the recent files.
    openButton->setPopupMode(QToolButton::MenuButtonPopup);
    recentMenu_ = new QMenu(openButton);
    // The recent list is rebuilt each time the menu opens.
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::rebuildRecentMenu);
    openButton->setMenu(recentMenu_);
    toolBar_->addWidget(openButton);

    toolBar_->addAction(saveAsAction_);
    toolBar_->addAction(saveAllAction_);
    toolBar_->addSeparator();
    // The two toggles carry no caption, only their hints.
    for (QAction* toggle : {showColorsAction_, blendAction_}) {
        toolBar_->addAction(toggle);
        // widgetForAction gives the button the tool bar made for the action. Only through it can
        // that button's style differ from the bar's text-beside-icon style.
        if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(toggle)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    toolBar_->addSeparator();
    toolBar_->addAction(QStringLiteral("Plugin setup"), this, &MainWindow::showPluginSetup);
    toolBar_->addAction(instruments_->manipulatorAction());
    if (QAction* panel = acq_->panelAction())
        toolBar_->addAction(panel);
    // The monochromator toggle carries only its hint.
    toolBar_->addAction(instruments_->monochromatorAction());
    if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(instruments_->monochromatorAction())))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    acq_->addToToolBar(toolBar_);
}

// The browser keeps its plug-ins loaded until its next Reload or the end of the program.
void MainWindow::showPluginSetup() {
    // Made on first use and kept, so later calls reuse the same form.
    if (!pluginForm_)
        pluginForm_ = new TPluginForm(this);
    pluginForm_->exec();
}

void MainWindow::rebuildRecentMenu() {
    // Cleared and refilled at each opening. Each action captures the path and filter index by
    // value.
    recentMenu_->clear();
    for (const RecentFile& entry : recent_.entries()) {
        const QString path = QString::fromStdString(entry.path);
        const int index = entry.filterIndex;
        recentMenu_->addAction(path, this, [this, path, index] { openFiles({path}, index, false); });
    }
    // An empty list shows one disabled placeholder, so the menu never opens empty.
    if (recent_.entries().empty())
        recentMenu_->addAction(QStringLiteral("(no recent files)"))->setEnabled(false);
}

void MainWindow::rebuildWindowMenu() {
    toolWindows_->fillMenu(*windowMenu_);
}

// Creates the help window once, then brings it forward; with howToUse it first switches to the
// how-to page. The window is returned for the caller to use.
HelpWindow* MainWindow::showHelp(bool howToUse) {
    if (!helpWindow_)
        helpWindow_ = new HelpWindow(this);
    if (howToUse)
        helpWindow_->showHowToUse();
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
    return helpWindow_;
}

// Right-clicking an unselected row first makes it the only selection, so the menu acts on the row
// clicked. A click on a row that is already selected keeps a multiple selection. Entries are then
// enabled from the focused item's kind.
void MainWindow::showTreeContextMenu(const QPoint& pos) {
    const QModelIndex under = tree_->indexAt(pos);
    if (under.isValid() && !tree_->selectionModel()->isSelected(under)) {
        tree_->selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect);
        updateViews();
    }
    TExperimentItem* item = focusedItem();
    const bool any = item != nullptr;
    // Folder and File both count as folders here; Update/Append and conversion use this.
    const bool isFolder = any && (item->kind() == ItemKind::Folder || item->kind() == ItemKind::File);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save As ..."), this, [this, item] { documents_->saveAs(item); })->setEnabled(any);
    menu.addAction(QStringLiteral("Update / Append experiment ..."), documents_.get(), &DocumentActions::updateAppend)
        ->setEnabled(isFolder);
    menu.addAction(closeDocAction_);
    // closeDocAction_, deleteAction_ and markAction_ are shared with the menu bar and shortcuts.
    // Their enabled state is set for this menu and restored after exec.
    closeDocAction_->setEnabled(any);
    menu.addSeparator();
    menu.addMenu(buildNewMenu(&menu, false));
    QMenu* change = buildNewMenu(&menu, true);
    menu.addMenu(change);
    // Changing is offered only for an Item or a Folder that has no children.
    change->setEnabled(any && (item->kind() == ItemKind::Item || item->kind() == ItemKind::Folder) &&
                       item->children().empty());
    deleteAction_->setEnabled(any);
    menu.addAction(deleteAction_);
    menu.addAction(QStringLiteral("Convert to prm-resolved experiment ..."), this, &MainWindow::convertToPrmResolved)
        ->setEnabled(isFolder || (any && (item->kind() == ItemKind::Region || item->kind() == ItemKind::XPS)));
    // The caption reads Unmark when the focused item is already the marked one, matching
    // toggleMark.
    markAction_->setText(any && item == paintState_.markedItem ? QStringLiteral("Unmark item")
                                                               : QStringLiteral("Mark item"));
    markAction_->setEnabled(any);
    menu.addAction(markAction_);
    menu.addSeparator();
    treeActions_->addCommands(menu);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Auto colorize children"), treeActions_.get(),
                   &TreeActions::autoColorizeChildren)
        ->setEnabled(any);
    QMenu* expand = menu.addMenu(QStringLiteral("Expand / Collapse"));
    expand->setEnabled(any);
    expand->addAction(QStringLiteral("Expand children"), this, [this] { expandChildren(true); });
    expand->addAction(QStringLiteral("Collapse children"), this, [this] { expandChildren(false); });
    menu.addAction(QStringLiteral("Export tree ..."), documents_.get(), &DocumentActions::exportTree);
    menu.addAction(QStringLiteral("Export as NeXus ..."), documents_.get(), &DocumentActions::exportNexus)
        ->setEnabled(any);
    // exec blocks until the menu closes. The lambdas keep the item that was focused when the menu
    // was built.
    menu.exec(tree_->viewport()->mapToGlobal(pos));
    // Re-enables the shared actions so their shortcuts work again, then recomputes the document
    // actions from the selection.
    deleteAction_->setEnabled(true);
    markAction_->setEnabled(true);
    updateDocumentActions();
}

// Called after the context menu and wherever the selection or the clipboard may have changed the
// enabled states.
void MainWindow::updateDocumentActions() {
    // What acts on the selected items needs one; what acts on the open documents needs one open.
    // Paste needs something to paste: into an empty tree it makes a new experiment.
    const bool selected = focusedItem() != nullptr;
    const bool documents = !model_->roots().empty();
    saveAsAction_->setEnabled(selected);
    closeDocAction_->setEnabled(selected);
    if (exportFitAction_)
        exportFitAction_->setEnabled(documents);
    if (copyPathsAction_)
        copyPathsAction_->setEnabled(selected);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Whitespace-only clipboard text counts as nothing to paste, as in paste().
    const bool pasteable = clip && clip->hasText() && !clip->text().trimmed().isEmpty();
    treeActions_->updateActions(selected, pasteable);
}

void MainWindow::showAboutPanel() {
    tree_->selectionModel()->clearSelection();
    aboutPanel_->show();
}

void MainWindow::registerFileTypesCommand() {
    QString error;
    // Any failure shows the administrator hint; the text returned in error is not shown.
    if (!registerFileTypes(userDataHome(), QString::fromStdString(executablePath().string()), &error))
        QMessageBox::critical(this, QStringLiteral("Error writing registry"),
                              QStringLiteral("Please run Ordexa as administrator and try again"));
}

void MainWindow::printViewToPdf() {
    // Only the display frame prints, and only while it is visible.
    QWidget* view = dispFrame_ && dispFrame_->isVisible() ? dispFrame_ : nullptr;
    if (!view) {
        showStatus("Nothing to print: select an item to show its view first");
        return;
    }
    QString suggested = QStringLiteral("view.pdf");
    if (dispItem_)
        suggested = QString::fromStdString(StrToFileNameSafeStr(dispItem_->Title)) + QStringLiteral(".pdf");
    QFileDialog dialog(this, QStringLiteral("Print to PDF"), suggested);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF document (*.pdf)"));
    // The default suffix adds .pdf to a typed name that has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().front();
    // A false result covers both a painter that could not start and a failed rename.
    if (!printWidgetToPdf(*view, file)) {
        prompter().showMessage("Cannot write \"" + file.toStdString() + "\"", PromptKind::Error);
        return;
    }
    showStatus("Printed to " + file.toStdString());
}

} // namespace ordexa
