#pragma once
// The main window's menus (File, Edit, Tools, Window, Help), its tool bar, the tree's context menu
// and the About panel, with the actions they share and the enabling of those that need a selected
// item, an open document or something to paste. Each entry calls the window or the class of the
// window that does the work (DocumentActions, TreeActions); nothing is decided here.
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QPoint;
class QVBoxLayout;
class QWidget;

namespace ordexa {

class HelpWindow;
class MainWindow;
class TPluginForm;

class WindowMenus : public QObject {
    Q_OBJECT
public:
    // Puts the menus on `window`'s menu bar, the tool bar under it, and the About panel, hidden, at
    // the top of `viewLayout`. The window's tree, document and tree actions, histories, acquisition,
    // instruments and tool windows exist already.
    WindowMenus(MainWindow& window, QVBoxLayout& viewLayout);

    // The tree's context menu at `pos` (viewport coordinates).
    void showTreeContextMenu(const QPoint& pos);
    // Enables what needs a selected item, an open document or something to paste.
    void updateDocumentActions();
    // File > Load options.
    bool loadXPDFormData() const;
    bool copyXPDFormData() const;
    // Edit > "After mouse move/copy: insert log into Notes".
    QAction* logMoveIntoNotesAction() const { return logMoveAction_; }
    // Help > "Debug & Testing" shows the window's debug mode.
    void showDebugMode(bool on);
    // Help > Contents (How to Use Help with `howToUse`): the help window, made when first asked for.
    HelpWindow* showHelp(bool howToUse);

private:
    void buildActions();
    void buildMenus();
    void buildAboutPanel(QVBoxLayout& viewLayout);
    void buildToolBar();
    QMenu* buildNewMenu(QWidget* parent, bool changeMode);
    void rebuildRecentMenu();
    void showAboutPanel();
    void showPluginSetup();
    void registerFileTypesCommand();
    // File > Print to PDF: the shown view as a page of a PDF file.
    void printViewToPdf();
    void expandChildren(bool expand);

    MainWindow& window_;
    QMenu* newMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QAction* showColorsAction_ = nullptr;
    QAction* blendAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* saveAllAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* markAction_ = nullptr;
    QAction* closeDocAction_ = nullptr;
    QAction* exportFitAction_ = nullptr;
    QAction* copyPathsAction_ = nullptr;
    QAction* loadFormAction_ = nullptr;
    QAction* copyFormAction_ = nullptr;
    QAction* logMoveAction_ = nullptr;
    QAction* debugAction_ = nullptr;
    QWidget* aboutPanel_ = nullptr;
    TPluginForm* pluginForm_ = nullptr;
    QPointer<HelpWindow> helpWindow_;
};

} // namespace ordexa
