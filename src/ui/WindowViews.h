#pragma once
// The main window's view area: which view shows the selected items (an item's own view, one graph of
// several regions, a browser of several scans, a grid of several charts), the hosts through which the
// graph and chart views reach the tree and the workspace, what the shown view does after an undo or a
// change made in the fit window, and letting go of a view whose item leaves the tree. The selection
// itself is the window's tree's; this class only follows it.
#include "ui/ChartItemView.h"
#include "ui/GraphFrame.h"

#include <QObject>

#include <functional>
#include <vector>

class QVBoxLayout;
class QWidget;

namespace ordexa {

class FitWindowControl;
class MainWindow;
class TExperimentItem;
class TXPSRegion;

class WindowViews : public QObject {
    Q_OBJECT
public:
    // Makes the (empty) area inside `parent`. The window's tree, history and fit window control exist
    // already: the area follows what the fit window changes.
    WindowViews(MainWindow& window, FitWindowControl& fit, QWidget* parent);

    QWidget* area() const { return area_; }
    // The area's layout: the About panel sits at its top, above the view.
    QVBoxLayout& layout() const { return *layout_; }
    // The view shown; null when none is.
    QWidget* current() const { return view_; }
    // The item the shown view is of; null for a view of several items or none.
    TExperimentItem* shownItem() const { return item_; }
    // The graph shown (of several regions, or inside a chart item's view); null for other views.
    GraphFrame* shownGraph() const;

    // Shows the view of `selected` (the selection already reduced to the kind of `focused`, the
    // tree's current item): one view of several regions, scans or charts, else the view of the one
    // selected item (of `focused` when several of another kind are selected).
    void show(const std::vector<TExperimentItem*>& selected, TExperimentItem* focused);
    // The regions in one graph, in place of the view shown.
    void showGraphOf(std::vector<TXPSRegion*> regions);
    // What was typed in the shown view becomes a step of undo, then the view goes.
    void clear();
    // What was typed in the shown view and not yet recorded becomes a step of undo now.
    void commitEdits();
    // After an undo or redo: the shown view reads its items again.
    void reload();
    // The region view shows the program-wide debug flag.
    void setDebugMode(bool on);
    // An item leaves the tree; `affected` says whether an item is it or lies below it. A view that
    // shows such an item goes (without committing into it when a command is running).
    void letGoOf(const std::function<bool(const TExperimentItem*)>& affected);
    // A double click in the tree: from a region's view to the graph of the selected regions; from
    // that graph back to the view of the focused region.
    void treeDoubleClicked();

private:
    void showView(QWidget* view, TExperimentItem* item);
    GraphFrame* newGraphFrame(std::vector<TXPSRegion*> regions);
    GraphFrameHost graphHost();
    // The host of a chart item's view (alone or in a grid of several).
    ChartItemView::Host chartHost();
    void followFitWindow();

    MainWindow& window_;
    FitWindowControl& fit_;
    QWidget* area_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QWidget* view_ = nullptr;
    TExperimentItem* item_ = nullptr;
};

} // namespace ordexa
