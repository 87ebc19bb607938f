/*
 * Keeps one fit window for the main window. ready() makes it on first use, relays its signals and
 * watches it for closing; open, openOver and followScan then choose what it shows, and raise()
 * places and shows it. view_ and graph_ are QPointers, so they read null once those widgets are
 * destroyed. Questions about tree items climb from what is shown through treeParent_. letGo, which
 * the destructor also runs, cuts every tie to the window.
 */
#include "ui/FitWindowControl.h"

#include "data/ItemLock.h"
#include "data/ScanRegion.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Progress.h"
#include "ui/FitView.h"
#include "ui/GraphFrame.h"
#include "ui/RegionViewHost.h"
#include "ui/logic/ToolWindowPlace.h"
#include "workspace/Workspace.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ordexa {

FitWindowControl::FitWindowControl(IRegionViewHost& host, QWidget& window, QWidget& tree, TreeParentOf treeParent)
    : host_(host), window_(window), tree_(tree), treeParent_(std::move(treeParent)) {}

FitWindowControl::~FitWindowControl() {
    letGo();
}

// Disconnects every connection from the view to this object and removes the close watch before
// detaching, so nothing reaches this controller afterwards; a second call does nothing.
void FitWindowControl::letGo() {
    if (!view_)
        return;
    view_->disconnect(this);
    view_->removeEventFilter(this);
    view_->detach();
    view_ = nullptr;
}

FitView* FitWindowControl::view() const {
    return view_;
}

bool FitWindowControl::fitting() const {
    return view_ && view_->fitting();
}

TXPSRegion* FitWindowControl::shownRegion() const {
    return view_ ? view_->region() : nullptr;
}

bool FitWindowControl::holds(const TExperimentItem& item) const {
    // The predicate climbs from a shown item through treeParent_ until it gets null, so showing a
    // region makes every item above it count as held.
    return view_ && view_->holds(item, [&](const TExperimentItem* shown) {
               for (const TExperimentItem* p = shown; p; p = treeParent_(*p))
                   if (p == &item)
                       return true;
               return false;
           });
}

// Returns false without a message when no fit runs, so callers can go on with the item.
bool FitWindowControl::refuseWhileFitting(const TExperimentItem& item) {
    if (!fitting() || !holds(item))
        return false;
    host_.viewPrompter().showMessage(lockRefusal(ItemLock::fitted, "This item"), PromptKind::Error);
    return true;
}

bool FitWindowControl::release(const TExperimentItem& item) {
    if (!holds(item))
        return false;
    // Only what the view shows is dropped; the window stays, and the tree is told that no region
    // is fitted.
    view_->detach();
    emit fittedRegionChanged(nullptr);
    return true;
}

// Made once and reused. graph_ is cleared on each successful call, so a plain open after openOver
// does not later report closedOver for the old graph; openOver sets it again.
FitView* FitWindowControl::ready() {
    if (!view_) {
        view_ = new FitView(host_, &window_);
        connect(view_, &FitView::sourceChanged, this, &FitWindowControl::sourceChanged);
        connect(view_, &FitView::scanPointChosen, this, &FitWindowControl::scanPointChosen);
        // The running flag itself is dropped: the tree gets the shown region whenever a fit starts
        // or ends.
        connect(view_, &FitView::fitRunningChanged, this, [this](bool) { emit fittedRegionChanged(shownRegion()); });
        // The graph that opened the window shows what the fits made of its spectra once it closes.
        view_->installEventFilter(this);
        emit windowMade(view_);
    }
    if (view_->fitting()) {
        host_.viewPrompter().showMessage("A fit is running. Stop it first.", PromptKind::Information);
        return nullptr;
    }
    graph_ = nullptr;
    return view_;
}

void FitWindowControl::raise() {
    emit fittedRegionChanged(shownRegion());
    if (!placed_) {
        // The first time beside the main window (or over its views), not over the tree; after that
        // where the user left it.
        placed_ = true;
        const QScreen* screen = window_.screen();
        // Without a screen, a 1600 by 1000 area at the origin is used.
        const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1600, 1000));
        const QSize size = toolWindowSize(area, view_->size());
        const QRect treeRect(tree_.mapToGlobal(QPoint(0, 0)), tree_.size());
        // Resized before it is moved, so the position is worked out from the new frame size.
        view_->resize(size);
        view_->move(toolWindowPosition(area, window_.frameGeometry(), treeRect, view_->frameGeometry().size()));
    }
    view_->show();
    view_->raise();
    view_->activateWindow();
}

void FitWindowControl::open(TXPSRegion& region, std::vector<TXPSRegion*> selected) {
    FitView* fit = ready();
    if (!fit)
        return;
    // Several only when more than one region is selected and the clicked one is among them;
    // clicking outside a selection of three opens that region alone.
    const bool several = selected.size() > 1 && std::find(selected.begin(), selected.end(), &region) != selected.end();
    // owningScan writes here the region's index within its scan.
    int index = 0;
    // A region of a scan is fitted point by point: the view takes the scan's spectra.
    if (TXPD* scan = owningScan(region, &index); scan && !several) {
        if (const ItemLock lock = host_.workspace().lockOf(*scan); lock != ItemLock::none) {
            host_.viewPrompter().showMessage(fitRefusal(lock), PromptKind::Error);
            return;
        }
        // Set before assignXPD, which binds the scan's current region at the scan's stored cursor.
        scan->reg = index;
        fit->assignXPD(*scan);
    } else if (several)
        fit->assignRegions(std::move(selected));
    else if (!fit->assignRegion(region))
        return;
    raise();
}

void FitWindowControl::openOver(std::vector<TXPSRegion*> regions, GraphFrame* graph) {
    if (regions.empty())
        return;
    FitView* fit = ready();
    if (!fit)
        return;
    fit->assignRegions(std::move(regions));
    // Set after ready(), which clears it.
    graph_ = graph;
    raise();
}

void FitWindowControl::followScan(TXPD& scan) {
    // Only a window showing this very scan follows; assignXPD rereads the scan's stored cursor and
    // does nothing while a fit runs.
    if (view_ && view_->scan() == &scan)
        view_->assignXPD(scan);
}

void FitWindowControl::reload() {
    if (view_)
        view_->reload();
}

bool FitWindowControl::eventFilter(QObject* watched, QEvent* event) {
    // graph_ is cleared before the signal, so each openOver yields at most one closedOver; the
    // event is passed on to the base filter.
    if (watched == view_ && event->type() == QEvent::Close && graph_) {
        GraphFrame* graph = graph_;
        graph_ = nullptr;
        emit closedOver(graph);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ordexa
