#pragma once
// The main window's fit window: made when first asked for (FITTING, "Fit all items ..."), placed
// beside the main window the first time and where the user left it after that, shown over one
// region, several, or the points of a scan. It answers whether it holds an item (shows it or
// something below it) or fits one, and lets go of what leaves the tree or is measured.
#include "data/TreeCommands.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace ordexa {

class FitView;
class GraphFrame;
class IRegionViewHost;
class TExperimentItem;
class TXPD;
class TXPSRegion;

class FitWindowControl : public QObject {
    Q_OBJECT
public:
    // `window` is the main window (the fit window's owner), `tree` the tree it is not put over;
    // `treeParent` tells what lies below what.
    FitWindowControl(IRegionViewHost& host, QWidget& window, QWidget& tree, TreeParentOf treeParent);
    ~FitWindowControl() override;
    // The fit window lets go of the documents and tells nobody any more (the main window goes).
    void letGo();

    // The fit window; null until it was first asked for.
    FitView* view() const;
    bool fitting() const;
    // The region the fit window shows (null without one).
    TXPSRegion* shownRegion() const;
    // Whether the fit window shows `item` or anything in or below it.
    bool holds(const TExperimentItem& item) const;
    // True, after saying so, when a running fit holds `item`.
    bool refuseWhileFitting(const TExperimentItem& item);
    // The fit window lets go of what it shows when that is `item` or below it; true when it did.
    bool release(const TExperimentItem& item);

    // FITTING on `region`: the region's scan points when it is a region of a scan, all of `selected`
    // when they are several and hold it, else the region alone.
    void open(TXPSRegion& region, std::vector<TXPSRegion*> selected);
    // "Fit all items ..." of `graph`: the regions one after the other; closedOver(graph) when the
    // fit window closes.
    void openOver(std::vector<TXPSRegion*> regions, GraphFrame* graph);
    // The scan's views moved their cursor: a fit window over its points shows that point.
    void followScan(TXPD& scan);
    // Reads what it shows again (after an undo).
    void reload();

signals:
    // The fit window was made (it is made once, when first asked for).
    void windowMade(QWidget* window);
    // The fit window changed a region's model or data.
    void sourceChanged(TXPSRegion* region);
    // The fit window steps to a point of the scan it shows.
    void scanPointChosen(TXPD* scan, int polIndex, int azIndex);
    // A fit started or ended, or the region shown changed: the tree shows which one is fitted.
    void fittedRegionChanged(TXPSRegion* region);
    // The fit window was closed after "Fit all items ..." of this graph.
    void closedOver(GraphFrame* graph);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The fit window, made when first asked for; null (after saying so) while it fits.
    FitView* ready();
    void raise();

    IRegionViewHost& host_;
    QWidget& window_;
    QWidget& tree_;
    TreeParentOf treeParent_;
    QPointer<FitView> view_;
    bool placed_ = false;
    QPointer<GraphFrame> graph_;
};

} // namespace ordexa
