/*
 * Builds the main window's actions, menu bar, toolbar and hidden about panel in a fixed order.
 * Actions come first because the menus and toolbar reuse them. The menus come next because the
 * toolbar's Insert button takes the New menu built there. Most actions forward to the window's
 * document, tree, history and instrument helpers, and a few persistent options are ticks that read
 * and write config defaults directly. The tree context menu is rebuilt on each right-click, and
 * the recent-files and Window menus fill themselves when opened. updateDocumentActions enables
 * actions from the selection and the clipboard.
 */
#include "ui/WindowMenus.h"

#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/TextUtils.h"
#include "support/Version.h"
#include "ui/DocumentActions.h"
#include "ui/FileTypeRegistration.h"
#include "ui/HelpWindow.h"
#include "ui/InstrumentControl.h"
#include "ui/MainWindow.h"
#include "ui/PluginForm.h"
#include "ui/SaveFileQuestion.h"
#include "ui/ToolWindows.h"
#include "ui/TreeActions.h"
#include "ui/TreeIcons.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/NewItems.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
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
    // Draws a 7x7 red square with a black edge in the lower-right part of a copy of the tree icon,
    // leaving the source pixmap unchanged.
    QPixmap pm = treeIcon(4).copy();
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xE0, 0x20, 0x20));
    p.drawRect(QRect(8, 8, 7, 7));
    return QIcon(pm);
}

QIcon blendIcon() {
    // Starts transparent, so only the faded icon and the grey bar show.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The icon is drawn at 35% opacity, and the bar under it at full opacity.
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
        // The writer lives in this block, so it is destroyed and the PDF closed before the rename
        // below.
        QPdfWriter writer(partial);
        // The orientation follows the widget's shape, so the scaled picture fills more of the
        // page.
        writer.setPageOrientation(widget.width() > widget.height() ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait);
        writer.setResolution(150);
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        const QRect page = painter.viewport();
        // One scale that fits both sides: a 1000x500 widget on a 1500x1000 page scales by min(1.5,
        // 2) = 1.5.
        const double scale =
            std::min(double(page.width()) / widget.width(), double(page.height()) / widget.height());
        painter.scale(scale, scale);
        // render draws the widget and its children through the scaled painter.
        widget.render(&painter);
        painter.end();
    }
    std::error_code error;
    // The error_code overload reports a failed rename through error instead of throwing.
    std::filesystem::rename(partial.toStdString(), fileName.toStdString(), error);
    if (!error)
        return true;
    std::error_code ignored;
    // After a failed rename the partial file is removed, and a failure to remove it is ignored.
    std::filesystem::remove(partial.toStdString(), ignored);
    return false;
}

} // namespace

// The order matters: the menus add the actions made first, and the toolbar puts the New menu from
// buildMenus on its Insert button.
WindowMenus::WindowMenus(MainWindow& window, QVBoxLayout& viewLayout) : QObject(&window), window_(window) {
    buildActions();
    buildMenus();
    buildAboutPanel(viewLayout);
    buildToolBar();
}

void WindowMenus::buildActions() {
    // Owned by the window, as its menus are: their shortcuts are the window's.
    MainWindow* owner = &window_;
    DocumentActions* documents = &window_.documentActions();
    openAction_ = new QAction(QStringLiteral("&Open..."), owner);
    openAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    openAction_->setStatusTip(QStringLiteral("Open an existing file"));
    openAction_->setToolTip(QStringLiteral("Open an existing file"));
    connect(openAction_, &QAction::triggered, documents, &DocumentActions::openWithDialog);

    saveAsAction_ = new QAction(QStringLiteral("Save &As..."), owner);
    saveAsAction_->setStatusTip(QStringLiteral("Save current file under a new name"));
    saveAsAction_->setToolTip(QStringLiteral("Save current file under a new name"));
    // Save As acts on the item that has focus when it is clicked, not when the action is built.
    connect(saveAsAction_, &QAction::triggered, this,
            [this, documents] { documents->saveAs(window_.focusedItem()); });

    saveAllAction_ = new QAction(QStringLiteral("Save A&ll"), owner);
    saveAllAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    saveAllAction_->setStatusTip(QStringLiteral("Save all files, if aren't opened more than once"));
    saveAllAction_->setToolTip(QStringLiteral("Save all files, if aren't opened more than once"));
    connect(saveAllAction_, &QAction::triggered, documents, &DocumentActions::saveAll);

    closeDocAction_ = new QAction(QStringLiteral("&Close experiment"), owner);
    closeDocAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    closeDocAction_->setStatusTip(QStringLiteral("Close the experiment of the selected item"));
    // Closing acts on the focused item's experiment at the time of the click.
    connect(closeDocAction_, &QAction::triggered, this,
            [this] { window_.closeDocument(window_.focusedItem(), true); });

    QTreeView* tree = window_.tree();
    showColorsAction_ = new QAction(showColorsIcon(), QStringLiteral("Show item's colors"), owner);
    showColorsAction_->setCheckable(true);
    showColorsAction_->setToolTip(QStringLiteral("Show item's colors"));
    showColorsAction_->setStatusTip(QStringLiteral("Show item's colors"));
    // The toggles only change the tree's paint settings and ask for a repaint; the model is not
    // touched.
    connect(showColorsAction_, &QAction::toggled, this, [this, tree](bool on) {
        window_.treePaint().showItemColors = on;
        tree->viewport()->update();
    });
    blendAction_ = new QAction(blendIcon(), QStringLiteral("Blend non-data items "), owner);
    blendAction_->setCheckable(true);
    blendAction_->setToolTip(QStringLiteral("Blend non-data items "));
    blendAction_->setStatusTip(QStringLiteral("Blend non-data items "));
    connect(blendAction_, &QAction::toggled, this, [this, tree](bool on) {
        window_.treePaint().blendNonData = on;
        tree->viewport()->update();
    });

    // Shortcuts of the tree only: they pause while a title is edited (the editor has the focus).
    deleteAction_ = new QAction(QStringLiteral("Delete from memory"), tree);
    deleteAction_->setShortcut(QKeySequence(Qt::Key_Delete));
    deleteAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction_, &QAction::triggered, &window_, &MainWindow::deleteSelected);
    // Added to the tree too, because a widget shortcut works only on a widget that holds the
    // action.
    tree->addAction(deleteAction_);
    markAction_ = new QAction(QStringLiteral("Mark item"), tree);
    markAction_->setShortcut(QKeySequence(Qt::Key_Space));
    markAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(markAction_, &QAction::triggered, &window_, &MainWindow::toggleMark);
    tree->addAction(markAction_);
}

QMenu* WindowMenus::buildNewMenu(QWidget* parent, bool changeMode) {
    // The same builder serves New and Change item to; change mode keeps only the entries
    // isChangeToEntry accepts.
    auto* menu = new QMenu(changeMode ? QStringLiteral("Change item to") : QStringLiteral("New"), parent);
    for (const NewMenuEntry& entry : newMenuEntries()) {
        if (changeMode && !isChangeToEntry(entry.tag))
            continue;
        QAction* a = menu->addAction(QString::fromStdString(entry.caption));
        // An entry shows the icon its item gets; a title has none.
        if (entry.tag != NewItemTag::Title)
            a->setIcon(QIcon(treeIcon(int(entry.tag))));
        // The entry is captured by value, so each action keeps its own copy after the loop moves
        // on.
        connect(a, &QAction::triggered, this,
                [this, entry, changeMode] { window_.treeActions().insertNew(entry, changeMode); });
    }
    return menu;
}

void WindowMenus::buildMenus() {
    DocumentActions* documents = &window_.documentActions();
    QMenuBar* bar = window_.menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(openAction_);
    QMenu* import = file->addMenu(QStringLiteral("Import"));
    import->addAction(QStringLiteral("VG 2D-detector data"), documents, &DocumentActions::importVG2D);
    file->addAction(saveAsAction_);
    file->addAction(saveAllAction_);
    QMenu* options = file->addMenu(QStringLiteral("Load &options"));
    loadFormAction_ = options->addAction(QStringLiteral("Load XPD form data"));
    loadFormAction_->setCheckable(true);
    // Loading form data starts ticked; the value lives in this action and is read through
    // loadXPDFormData.
    loadFormAction_->setChecked(true);
    copyFormAction_ = options->addAction(QStringLiteral("Copy XPD form data from selected item"));
    // Copying form data starts unticked and is read through copyXPDFormData.
    copyFormAction_->setCheckable(true);
    // The importers read the setting itself; the tick only shows and changes it.
    QAction* toBinding = options->addAction(QStringLiteral("Convert to binding (*.xml,*.xy)"));
    toBinding->setCheckable(true);
    // The tick starts from the stored default, or false when none is stored.
    toBinding->setChecked(getDefault("Ordexa", "ConvertToBinding", false));
    connect(toBinding, &QAction::toggled, this,
            [](bool on) { setDefault("Ordexa", "ConvertToBinding", on); });
    file->addAction(closeDocAction_);
    file->addSeparator();
    // Kept in a member so updateDocumentActions can disable it while no document is open.
    exportFitAction_ = file->addAction(QStringLiteral("&Export all fit data ..."), documents,
                                       &DocumentActions::exportAllFitData);
    file->addAction(QStringLiteral("Export as &NeXus ..."), documents, &DocumentActions::exportNexus);
    file->addAction(QStringLiteral("&Register file extension associations"), this,
                    &WindowMenus::registerFileTypesCommand);
    file->addAction(QStringLiteral("Pr&int to PDF ..."), this, &WindowMenus::printViewToPdf);
    file->addSeparator();
    // Exit closes the main window the same way as a normal close.
    file->addAction(QStringLiteral("E&xit"), &window_, &QWidget::close);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // Undo and Redo come first in Edit, added by the history with their shortcuts.
    window_.history().addActions(*edit);
    TreeActions& treeActions = window_.treeActions();
    // The tree's own keys stay on the tree.
    for (QAction* a : treeActions.actions())
        if (a->parent() == &window_)
            edit->addAction(a);
    // Kept in a member so its enabled state follows the selection in updateDocumentActions.
    copyPathsAction_ = new QAction(QStringLiteral("Copy path(s)"), &window_);
    connect(copyPathsAction_, &QAction::triggered, &treeActions, &TreeActions::copyPaths);
    edit->addAction(copyPathsAction_);
    edit->addSeparator();
    // Read where a drag ends (TWorkspace::drop); the tick only shows and changes it.
    logMoveAction_ = edit->addAction(QStringLiteral("After mouse move/copy: insert log into Notes"));
    logMoveAction_->setCheckable(true);
    // Starts ticked when nothing is stored.
    logMoveAction_->setChecked(getDefault("Ordexa", "LogMoveIntoNotes", true));
    connect(logMoveAction_, &QAction::toggled, this,
            [](bool on) { setDefault("Ordexa", "LogMoveIntoNotes", on); });

    // Not put on the menu bar: this New menu serves the toolbar's Insert button.
    newMenu_ = buildNewMenu(&window_, false);

    InstrumentControl& instruments = window_.instruments();
    QMenu* tools = bar->addMenu(QStringLiteral("Tools"));
    tools->addAction(instruments.manipulatorAction());
    // The acquisition panel action may be absent, and then it is left out of Tools.
    if (QAction* panel = window_.acquisition().panelAction())
        tools->addAction(panel);
    tools->addAction(instruments.monochromatorAction());

    windowMenu_ = bar->addMenu(QStringLiteral("Window"));
    // Filled each time it opens, so it lists the tool windows as they are at that moment.
    connect(windowMenu_, &QMenu::aboutToShow, this, [this] { window_.toolWindows().fillMenu(*windowMenu_); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Contents"), this, [this] { showHelp(false); });
    help->addAction(QStringLiteral("&How to Use Help"), this, [this] { showHelp(true); });
    help->addSeparator();
    debugAction_ = help->addAction(QStringLiteral("&Debug && Testing"));
    debugAction_->setCheckable(true);
    // Toggling the tick calls the window directly; showDebugMode moves the tick from the window's
    // side.
    connect(debugAction_, &QAction::toggled, &window_, &MainWindow::setDebugMode);
    help->addAction(QStringLiteral("&About..."), this, &WindowMenus::showAboutPanel);
}

void WindowMenus::buildAboutPanel(QVBoxLayout& viewLayout) {
    // The about panel lives at the top of the view area, hidden until asked for.
    auto* panel = new QFrame(viewLayout.parentWidget());
    panel->setFrameStyle(QFrame::StyledPanel);
    auto* aboutLayout = new QVBoxLayout(panel);
    auto* name = new QLabel(QStringLiteral("<b>Ordexa</b>"), panel);
    name->setStyleSheet(QStringLiteral("font-size: 18pt;"));
    aboutLayout->addWidget(name);
    aboutLayout->addWidget(new QLabel(QStringLiteral("Scientific data measurement and processing"), panel));
    aboutLayout->addWidget(new QLabel(
        QStringLiteral("Version ") + QString::fromStdString(getApplicationVersion({}, true)), panel));
    auto* hide = new QPushButton(QStringLiteral("Hide"), panel);
    // Hide only hides the panel; showAboutPanel shows the same panel again.
    connect(hide, &QPushButton::clicked, panel, &QWidget::hide);
    aboutLayout->addWidget(hide, 0, Qt::AlignLeft);
    viewLayout.insertWidget(0, panel);
    // The panel stays in the layout while hidden, so showing it needs no rebuild.
    panel->hide();
    aboutPanel_ = panel;
}

void WindowMenus::buildToolBar() {
    QToolBar* toolBar = window_.addToolBar(QStringLiteral("Main"));
    // The fixed object name lets QMainWindow save and restore the toolbar's position in its state.
    toolBar->setObjectName(QStringLiteral("MainToolBar"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* insertButton = new QToolButton(toolBar);
    insertButton->setText(QStringLiteral("Insert"));
    insertButton->setIcon(QIcon(treeIcon(4)));
    insertButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the New menu on any click, since the button has no default action.
    insertButton->setPopupMode(QToolButton::InstantPopup);
    insertButton->setMenu(newMenu_);
    toolBar->addWidget(insertButton);

    auto* openButton = new QToolButton(toolBar);
    openButton->setDefaultAction(openAction_);
    openButton->setIcon(QIcon(treeIcon(0)));
    openButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // MenuButtonPopup: the main part triggers Open, and the arrow opens the recent-files menu.
    openButton->setPopupMode(QToolButton::MenuButtonPopup);
    recentMenu_ = new QMenu(openButton);
    // Rebuilt each time it opens, so it shows the current recent list.
    connect(recentMenu_, &QMenu::aboutToShow, this, &WindowMenus::rebuildRecentMenu);
    openButton->setMenu(recentMenu_);
    toolBar->addWidget(openButton);

    toolBar->addAction(saveAsAction_);
    toolBar->addAction(saveAllAction_);
    toolBar->addSeparator();
    // The two toggles carry no caption, only their hints.
    for (QAction* toggle : {showColorsAction_, blendAction_}) {
        toolBar->addAction(toggle);
        // widgetForAction returns the button the toolbar made for the action, so only that button
        // drops its text and the menus keep theirs.
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(toggle)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    toolBar->addSeparator();
    toolBar->addAction(QStringLiteral("Plugin setup"), this, &WindowMenus::showPluginSetup);
    InstrumentControl& instruments = window_.instruments();
    toolBar->addAction(instruments.manipulatorAction());
    if (QAction* panel = window_.acquisition().panelAction())
        toolBar->addAction(panel);
    // The monochromator toggle carries only its hint.
    toolBar->addAction(instruments.monochromatorAction());
    if (auto* button =
            qobject_cast<QToolButton*>(toolBar->widgetForAction(instruments.monochromatorAction())))
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The acquisition adds its own controls last, at the end of the toolbar.
    window_.acquisition().addToToolBar(toolBar);
}

// The browser keeps its plug-ins loaded until its next Reload or the end of the program.
void WindowMenus::showPluginSetup() {
    // Made on first use and kept, parented to the window, so later openings reuse the same form.
    if (!pluginForm_)
        pluginForm_ = new TPluginForm(&window_);
    pluginForm_->exec();
}

void WindowMenus::rebuildRecentMenu() {
    recentMenu_->clear();
    const RecentFiles& recent = window_.recentFiles();
    for (const RecentFile& entry : recent.entries()) {
        const QString path = QString::fromStdString(entry.path);
        const int index = entry.filterIndex;
        // Path and filter index are copied into the lambda, because entry refers into the list
        // only during this loop.
        recentMenu_->addAction(path, this, [this, path, index] { window_.openFiles({path}, index, false); });
    }
    // An empty list gets one disabled placeholder, so the menu is not blank.
    if (recent.entries().empty())
        recentMenu_->addAction(QStringLiteral("(no recent files)"))->setEnabled(false);
}

HelpWindow* WindowMenus::showHelp(bool howToUse) {
    // Made once on first use; later calls reuse the same window.
    if (!helpWindow_)
        helpWindow_ = new HelpWindow(&window_);
    // Only How to Use asks for its page; Contents just shows the window.
    if (howToUse)
        helpWindow_->showHowToUse();
    helpWindow_->show();
    // Raised and activated, so a window already open comes to the front.
    helpWindow_->raise();
    helpWindow_->activateWindow();
    return helpWindow_;
}

void WindowMenus::showTreeContextMenu(const QPoint& pos) {
    QTreeView* tree = window_.tree();
    const QModelIndex under = tree->indexAt(pos);
    // Right-clicking an unselected row first makes it the only selection and the views follow, so
    // the menu acts on the row under the mouse. Right-clicking inside the selection keeps the
    // whole selection.
    if (under.isValid() && !tree->selectionModel()->isSelected(under)) {
        tree->selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect);
        window_.updateViews();
    }
    DocumentActions* documents = &window_.documentActions();
    TreeActions* treeActions = &window_.treeActions();
    TExperimentItem* item = window_.focusedItem();
    const bool any = item != nullptr;
    // Folders and files count together for the actions that take a whole experiment.
    const bool isFolder = any && (item->kind() == ItemKind::Folder || item->kind() == ItemKind::File);
    QMenu menu(&window_);
    menu.addAction(QStringLiteral("Save As ..."), this, [documents, item] { documents->saveAs(item); })
        ->setEnabled(any);
    menu.addAction(QStringLiteral("Update / Append experiment ..."), documents,
                   &DocumentActions::updateAppend)
        ->setEnabled(isFolder);
    menu.addAction(closeDocAction_);
    // closeDocAction_ is shared with the File menu; updateDocumentActions resets its state after
    // the menu closes.
    closeDocAction_->setEnabled(any);
    menu.addSeparator();
    // New submenus are made on each call, parented to the stack menu, so they are destroyed with
    // it.
    menu.addMenu(buildNewMenu(&menu, false));
    QMenu* change = buildNewMenu(&menu, true);
    menu.addMenu(change);
    // Change item to needs an item or folder that has no children.
    change->setEnabled(any && (item->kind() == ItemKind::Item || item->kind() == ItemKind::Folder) &&
                       item->children().empty());
    // deleteAction_ and markAction_ also serve the tree's shortcuts, so they are re-enabled after
    // exec below.
    deleteAction_->setEnabled(any);
    menu.addAction(deleteAction_);
    menu.addAction(QStringLiteral("Convert to prm-resolved experiment ..."), &window_.treeActions(),
                   &TreeActions::convertToPrmResolved)
        ->setEnabled(isFolder ||
                     (any && (item->kind() == ItemKind::Region || item->kind() == ItemKind::XPS)));
    // The entry reads Unmark when the focused item is the same object as the tree's marked item.
    markAction_->setText(any && item == window_.treePaint().markedItem ? QStringLiteral("Unmark item")
                                                                       : QStringLiteral("Mark item"));
    markAction_->setEnabled(any);
    menu.addAction(markAction_);
    menu.addSeparator();
    treeActions->addCommands(menu);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Auto colorize children"), treeActions, &TreeActions::autoColorizeChildren)
        ->setEnabled(any);
    QMenu* expand = menu.addMenu(QStringLiteral("Expand / Collapse"));
    expand->setEnabled(any);
    expand->addAction(QStringLiteral("Expand children"), this, [this] { expandChildren(true); });
    expand->addAction(QStringLiteral("Collapse children"), this, [this] { expandChildren(false); });
    menu.addAction(QStringLiteral("Export tree ..."), documents, &DocumentActions::exportTree);
    menu.addAction(QStringLiteral("Export as NeXus ..."), documents, &DocumentActions::exportNexus)
        ->setEnabled(any);
    // exec blocks until the menu closes, and any action chosen has already been triggered when it
    // returns.
    menu.exec(tree->viewport()->mapToGlobal(pos));
    // The shortcuts must work again, whatever this item allowed.
    deleteAction_->setEnabled(true);
    markAction_->setEnabled(true);
    updateDocumentActions();
}

void WindowMenus::expandChildren(bool expand) {
    QTreeView* tree = window_.tree();
    const QModelIndex index = tree->currentIndex();
    if (!index.isValid())
        return;
    if (expand) {
        tree->expandRecursively(index);
        return;
    }
    const QAbstractItemModel* model = tree->model();
    // Collapses depth-first, children before parents, so nothing below stays expanded when the
    // branch is opened again.
    std::function<void(const QModelIndex&)> collapseAll = [&](const QModelIndex& i) {
        for (int r = 0; r < model->rowCount(i); ++r)
            collapseAll(model->index(r, 0, i));
        tree->collapse(i);
    };
    collapseAll(index);
    // The current item itself stays open, showing its direct children collapsed.
    tree->expand(index);
}

void WindowMenus::updateDocumentActions() {
    // What acts on the selected items needs one; what acts on the open documents needs one open.
    // Paste needs something to paste: into an empty tree it makes a new experiment.
    const bool selected = window_.focusedItem() != nullptr;
    const bool documents = !window_.model().roots().empty();
    saveAsAction_->setEnabled(selected);
    closeDocAction_->setEnabled(selected);
    exportFitAction_->setEnabled(documents);
    copyPathsAction_->setEnabled(selected);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Text that is only whitespace counts as nothing to paste.
    const bool pasteable = clip && clip->hasText() && !clip->text().trimmed().isEmpty();
    window_.treeActions().updateActions(selected, pasteable);
}

bool WindowMenus::loadXPDFormData() const {
    return loadFormAction_->isChecked();
}

bool WindowMenus::copyXPDFormData() const {
    return copyFormAction_->isChecked();
}

void WindowMenus::showDebugMode(bool on) {
    // Setting the tick emits toggled, which calls setDebugMode again with the same value.
    if (debugAction_->isChecked() != on)
        debugAction_->setChecked(on);
}

void WindowMenus::showAboutPanel() {
    window_.tree()->selectionModel()->clearSelection();
    aboutPanel_->show();
}

void WindowMenus::registerFileTypesCommand() {
    QString error;
    // Any failure shows the same message asking for administrator rights.
    if (!registerFileTypes(userDataHome(), QString::fromStdString(executablePath().string()), &error))
        QMessageBox::critical(&window_, QStringLiteral("Error writing registry"),
                              QStringLiteral("Please run Ordexa as administrator and try again"));
}

void WindowMenus::printViewToPdf() {
    QWidget* shown = window_.currentView();
    // A view that exists but is not visible counts as nothing to print.
    QWidget* view = shown && shown->isVisible() ? shown : nullptr;
    if (!view) {
        window_.showStatus("Nothing to print: select an item to show its view first");
        return;
    }
    QString suggested = QStringLiteral("view.pdf");
    // The shown item's title, made fit for a file name, suggests the file; without a shown item
    // the name stays view.pdf.
    if (const TExperimentItem* item = window_.dispItem())
        suggested = QString::fromStdString(StrToFileNameSafeStr(item->Title)) + QStringLiteral(".pdf");
    const QString file =
        askSaveFileName(&window_, QStringLiteral("Print to PDF"), QStringLiteral("PDF document (*.pdf)"), suggested);
    // An empty name ends the command without a message.
    if (file.isEmpty())
        return;
    if (!printWidgetToPdf(*view, file)) {
        window_.viewPrompter().showMessage("Cannot write \"" + file.toStdString() + "\"", PromptKind::Error);
        return;
    }
    window_.showStatus("Printed to " + file.toStdString());
}

} // namespace ordexa
