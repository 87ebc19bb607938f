/*
 * Holds one view at a time in a widget area and ties it to the main window. show picks the view
 * from how many items are selected and the focused item's kind. showView swaps it in through
 * clear, which first commits pending edits unless a history command is running, then hides the old
 * view and deletes it later. The graph and chart views reach back into the window's tree, model,
 * workspace and runAction through the hosts that graphHost and chartHost build. letGoOf drops the
 * view when items it shows are about to go, and followFitWindow keeps it in step with the fit
 * window's signals.
 */
#include "ui/WindowViews.h"

#include "data/ClusterItem.h"
#include "data/DocumentCommands.h"
#include "data/ExperimentChart.h"
#include "data/ExperimentLEED.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "ui/FitView.h"
#include "ui/FitWindowControl.h"
#include "ui/FrameCluster.h"
#include "ui/FrameLeed.h"
#include "ui/ImageBrowser.h"
#include "ui/ItemView.h"
#include "ui/MainWindow.h"
#include "ui/MultiPanel.h"
#include "ui/RegionView.h"
#include "ui/ScanBrowser.h"
#include "ui/ScanRegionView.h"
#include "ui/ScanView.h"
#include "ui/TreeActions.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace ordexa {

// Parented to the window, so it lives as long as the window; the fit-window connections are made
// once, here.
WindowViews::WindowViews(MainWindow& window, FitWindowControl& fit, QWidget* parent)
    : QObject(&window), window_(window), fit_(fit) {
    area_ = new QWidget(parent);
    layout_ = new QVBoxLayout(area_);
    layout_->setContentsMargins(4, 0, 0, 0);
    followFitWindow();
}

// A chart view wraps a graph, and a graph frame is one; for every other view the result is null.
GraphFrame* WindowViews::shownGraph() const {
    if (auto* chart = qobject_cast<ChartItemView*>(view_))
        return chart->graph();
    return qobject_cast<GraphFrame*>(view_);
}

// Several selected items become one combined view, chosen by the focused item's kind; the casts
// take every selected item to be of that kind, and `focused` must be non-null then. Example: three
// regions selected, one of them focused, give one GraphFrame of all three with item_ null.
void WindowViews::show(const std::vector<TExperimentItem*>& selected, TExperimentItem* focused) {
    if (selected.empty()) {
        clear();
        return;
    }
    if (selected.size() > 1 && focused->kind() == ItemKind::Region) {
        std::vector<TXPSRegion*> regions;
        for (TExperimentItem* item : selected)
            regions.push_back(static_cast<TXPSRegion*>(item));
        showView(newGraphFrame(std::move(regions)), nullptr);
        return;
    }
    if (selected.size() > 1 && focused->kind() == ItemKind::XPD) {
        std::vector<TXPD*> scans;
        for (TExperimentItem* item : selected)
            scans.push_back(static_cast<TXPD*>(item));
        showView(newScanBrowser(
                     scans, [this](const TXPD& scan) { return window_.isLocked(scan); }, area_),
                 nullptr);
        return;
    }
    if (selected.size() > 1 && focused->kind() == ItemKind::Chart) {
        std::vector<TExperimentChart*> charts;
        for (TExperimentItem* item : selected)
            charts.push_back(static_cast<TExperimentChart*>(item));
        auto* panel = new TMultiPanel(
            charts, [this](TExperimentChart&) { return chartHost(); },
            [this](TExperimentChart& chart) { return QString::fromStdString(window_.itemPath(chart)); },
            area_);
        showView(panel, nullptr);
        return;
    }
    // Each edit view reports a changed item to the tree model through this callback.
    ExperimentTreeModel& model = window_.model();
    const auto showChanged = [&model](TExperimentItem* changed) { model.itemChanged(changed); };
    // A multi-selection of any other kind shows only the focused item.
    TExperimentItem* item = selected.size() == 1 ? selected.front() : focused;
    if (item->kind() == ItemKind::Region) {
        auto* view = new RegionView(*static_cast<TXPSRegion*>(item), window_, area_);
        connect(view, &RegionView::itemChanged, this, showChanged);
        showView(view, item);
        // The history actions are updated after the region view is in place.
        window_.history().updateActions();
        return;
    }
    if (item->kind() == ItemKind::XPD) {
        auto* view = new ScanView(static_cast<TXPD&>(*item), window_, area_);
        connect(view, &ScanView::itemChanged, this, showChanged);
        // A fit view of the scan's points shows the point the scan views point at.
        connect(view, &ScanView::cursorMoved, this, [this](TXPD* scan) { fit_.followScan(*scan); });
        showView(view, item);
        window_.history().updateActions();
        return;
    }
    if (item->kind() == ItemKind::Chart) {
        showView(new ChartItemView(static_cast<TExperimentChart&>(*item), chartHost(), area_), item);
        return;
    }
    if (item->kind() == ItemKind::LEED) {
        auto* view = new TFrameLeed(static_cast<TExperimentLEED&>(*item), window_, area_);
        connect(view, &TFrameLeed::itemChanged, this, showChanged);
        showView(view, item);
        return;
    }
    if (item->kind() == ItemKind::Cluster) {
        auto* view = new TFrameCluster(static_cast<TClusterItem&>(*item), window_, area_);
        connect(view, &TFrameCluster::itemChanged, this, showChanged);
        showView(view, item);
        return;
    }
    // Any other kind gets the generic view, which saves edits through the window's committer for
    // that item.
    auto* view = new ItemView(*item, window_.itemEditCommitter(*item), area_);
    connect(view, &ItemView::itemChanged, this, showChanged);
    showView(view, item);
}

// An empty list leaves the shown view as it is.
void WindowViews::showGraphOf(std::vector<TXPSRegion*> regions) {
    if (!regions.empty())
        showView(newGraphFrame(std::move(regions)), nullptr);
}

// The view takes all spare height (stretch 1). Only single-item views can be disabled for a
// running measurement, since the combined views pass no item.
void WindowViews::showView(QWidget* view, TExperimentItem* item) {
    clear();
    view_ = view;
    item_ = item;
    layout_->addWidget(view, 1);
    view->show();
    if (item && window_.acquisition().measuredItem() == item)
        view->setEnabled(false);
}

void WindowViews::clear() {
    // What was typed goes into the history while the item is still there; a command that runs now
    // (and takes the item out) has had the view commit before it started.
    if (view_ && !window_.histories().running())
        commitEdits();
    // Disabled at once, so it takes no more input before its deferred deletion.
    if (view_)
        view_->setEnabled(false);
    if (auto* graph = shownGraph())
        graph->clearNodeColors();
    if (auto* panel = qobject_cast<TMultiPanel*>(view_))
        panel->clearNodeColors();
    if (view_) {
        layout_->removeWidget(view_);
        view_->hide();
        // deleteLater waits for the event loop, so a call that reached here from the view's own
        // signal returns into a live object.
        view_->deleteLater();
    }
    view_ = nullptr;
    item_ = nullptr;
}

// The first matching type wins; graph frames and scan browsers have nothing to commit.
void WindowViews::commitEdits() {
    if (auto* view = qobject_cast<RegionView*>(view_))
        view->commitEdits();
    else if (auto* view = qobject_cast<TFrameLeed*>(view_))
        view->commitEdits();
    else if (auto* view = qobject_cast<TFrameCluster*>(view_))
        view->header()->commitEdits();
    else if (auto* view = qobject_cast<TMultiPanel*>(view_))
        view->commitEdits();
    else if (auto* view = qobject_cast<ItemView*>(view_))
        view->commitEdits();
    else if (auto* view = qobject_cast<ChartItemView*>(view_))
        view->commitEdits();
    else if (auto* view = qobject_cast<ScanView*>(view_))
        view->commitEdits();
}

// Chart views are tested before the bare graph, so a chart is redisplayed rather than having its
// inner graph redrawn.
void WindowViews::reload() {
    if (auto* view = qobject_cast<RegionView*>(view_))
        view->reload();
    else if (auto* chart = qobject_cast<ChartItemView*>(view_))
        chart->display();
    else if (auto* item = qobject_cast<ItemView*>(view_))
        item->reload();
    else if (auto* leed = qobject_cast<TFrameLeed*>(view_))
        leed->reload();
    else if (auto* cluster = qobject_cast<TFrameCluster*>(view_))
        cluster->header()->reload();
    else if (auto* panel = qobject_cast<TMultiPanel*>(view_))
        for (ChartItemView* cell : panel->cells())
            cell->display();
    else if (auto* scan = qobject_cast<ScanView*>(view_))
        scan->reload();
    else if (auto* graph = shownGraph())
        graph->redraw(true);
}

// Only region views have a debug mode; other views ignore it.
void WindowViews::setDebugMode(bool on) {
    if (auto* view = qobject_cast<RegionView*>(view_))
        view->setDebugMode(on);
}

// Looks at the single item, every chart in a multi-panel and every region of a graph. Example: a
// graph of regions A and B with `affected(B)` true clears the view.
void WindowViews::letGoOf(const std::function<bool(const TExperimentItem*)>& affected) {
    bool shown = item_ && affected(item_);
    if (auto* panel = qobject_cast<TMultiPanel*>(view_))
        for (ChartItemView* cell : panel->cells())
            shown = shown || affected(&cell->chart());
    if (auto* graph = shownGraph())
        for (TXPSRegion* r : graph->regions())
            shown = shown || affected(r);
    if (shown)
        clear();
}

// A region view opens the multi-view. A graph of several regions instead narrows the selection to
// the focused region and rebuilds the views.
void WindowViews::treeDoubleClicked() {
    if (qobject_cast<RegionView*>(view_)) {
        window_.showMultiView();
        return;
    }
    TExperimentItem* focused = window_.focusedItem();
    if (shownGraph() && !item_ && focused && focused->kind() == ItemKind::Region) {
        window_.selectItem(focused);
        window_.updateViews();
    }
}

GraphFrame* WindowViews::newGraphFrame(std::vector<TXPSRegion*> regions) {
    auto* frame = new GraphFrame(graphHost(), area_);
    frame->assignRegions(std::move(regions));
    return frame;
}

GraphFrameHost WindowViews::graphHost() {
    GraphFrameHost host;
    // Items with no row in the model are ignored. Selecting also makes the row current without
    // changing the selection, scrolls to it and focuses the tree.
    host.selectItem = [this](TExperimentItem* item, bool select) {
        QTreeView* tree = window_.tree();
        const QModelIndex index = window_.model().indexFromItem(item);
        if (!index.isValid())
            return;
        tree->selectionModel()->select(index,
                                       select ? QItemSelectionModel::Select | QItemSelectionModel::Rows
                                              : QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        if (select) {
            tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            tree->scrollTo(index);
            tree->setFocus();
        }
    };
    host.itemPath = [this](const TExperimentItem& item) { return window_.itemPath(item); };
    // The data-range change goes through the window's runAction for that region.
    host.setDataRange = [this](TXPSRegion& region, double x1, double x2, const std::string& text) {
        window_.runAction(region, [&] { return window_.workspace().setDataRange(region, x1, x2, text); });
    };
    host.repaintTree = [this] { window_.tree()->viewport()->update(); };
    host.setAllItems = [this](const std::vector<TExperimentItem*>& items) {
        return window_.treeActions().setToAllItems(items);
    };
    host.fitAllItems = [this](const std::vector<TXPSRegion*>& regions) {
        // The graph is the one shown at the time of the call, and may be null.
        window_.fitAllItems(regions, shownGraph());
    };
    return host;
}

ChartItemView::Host WindowViews::chartHost() {
    ChartItemView::Host host;
    host.graph = graphHost();
    // Paths are resolved against the model's root items.
    host.resolve = [this](const std::string& path) {
        return pathToExpItem(path, nullptr, &window_.model().roots());
    };
    // The first item becomes the focused one; an empty list changes nothing.
    host.select = [this](const std::vector<TExperimentItem*>& items) {
        if (!items.empty())
            window_.setSelection(items, items.front());
    };
    host.workspace = &window_.workspace();
    host.runAction = [this](TExperimentItem& changed, const std::function<bool()>& action) {
        return window_.runAction(changed, action);
    };
    return host;
}

void WindowViews::followFitWindow() {
    // A region view reloads only when it shows the changed region; otherwise any shown graph
    // redraws. The history actions are updated either way.
    connect(&fit_, &FitWindowControl::sourceChanged, this, [this](TXPSRegion* changed) {
        if (auto* view = qobject_cast<RegionView*>(view_); view && changed == item_)
            view->reload();
        else if (auto* graph = shownGraph())
            graph->redraw(true);
        window_.history().updateActions();
    });
    // Stepping through a scan's points in the fit window moves the scan views' cursor there.
    connect(&fit_, &FitWindowControl::scanPointChosen, this, [this](TXPD* scan, int pol, int az) {
        // Acts only when the shown scan view is of that scan and has a region view.
        if (auto* view = qobject_cast<ScanView*>(view_); view && &view->scan() == scan && view->regionView())
            view->regionView()->setCursor(pol, az);
    });
    // The regions are read again: the fitted peaks and areas show.
    connect(&fit_, &FitWindowControl::closedOver, this, [this](GraphFrame* graph) {
        // Only the graph the fit window was opened over is redrawn; a different view may be shown
        // by then.
        if (graph == shownGraph())
            graph->redraw(true);
    });
}

} // namespace ordexa
