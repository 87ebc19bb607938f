/*
 * Adapts the main window and the fit-window control to the interface the acquisition uses. Each
 * call forwards to the window's current view, tree or model. Requests for a particular view first
 * check that the view shown belongs to the scan or region being measured, and drop the update
 * otherwise. Questions about fitting go straight to the fit control.
 */
#include "ui/WindowAcquisitionHost.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "ui/FitWindowControl.h"
#include "ui/GraphFrame.h"
#include "ui/MainWindow.h"
#include "ui/RegionView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <QMessageBox>
#include <QTreeView>

namespace ordexa {

WindowAcquisitionHost::WindowAcquisitionHost(MainWindow& window, FitWindowControl& fit)
    : window_(window), fit_(fit) {}

TExperimentItem* WindowAcquisitionHost::selectedItem() const {
    return window_.focusedItem();
}

TExperimentItem* WindowAcquisitionHost::shownItem() const {
    return window_.dispItem();
}

void WindowAcquisitionHost::setShownViewEnabled(bool enabled) {
    if (QWidget* view = window_.currentView())
        view->setEnabled(enabled);
}

void WindowAcquisitionHost::redrawShownRegion(TXPSRegion& region) {
    // A region shown on its own is repainted only when it is this region. Otherwise the graph
    // frame, if any, is redrawn only when it draws this region among its regions.
    if (auto* regionView = qobject_cast<RegionView*>(window_.currentView())) {
        if (&regionView->region() == &region)
            regionView->repaintChart();
        return;
    }
    GraphFrame* view = window_.shownGraph();
    if (!view)
        return;
    for (TXPSRegion* r : view->regions())
        if (r == &region) {
            view->redraw(true);
            return;
        }
}

void WindowAcquisitionHost::refreshShownView() {
    window_.updateViews();
}

void WindowAcquisitionHost::repaintTree() {
    // Any thread may ask; the repaint happens on the GUI thread.
    QMetaObject::invokeMethod(
        &window_,
        [window = &window_] {
            // Only the window pointer is captured. The window is also the context object, so the
            // queued call is dropped if the window is gone.
            window->model().repaintAll();
            window->tree()->viewport()->update();
        },
        Qt::QueuedConnection);
}

void WindowAcquisitionHost::reportError(const QString& message) {
    QMessageBox::critical(&window_, QStringLiteral("Error"), message);
}

bool WindowAcquisitionHost::refuseAcquisition(const TExperimentItem& item) {
    return fit_.refuseWhileFitting(item);
}

void WindowAcquisitionHost::releaseForAcquisition(const TExperimentItem& item) {
    fit_.release(item);
}

ScanView* WindowAcquisitionHost::shownScanView(const TXPD& scan) const {
    auto* view = qobject_cast<ScanView*>(window_.currentView());
    // Identity decides: a view of another scan, or any view that is not a scan view, gives null.
    return view && &view->scan() == &scan ? view : nullptr;
}

void WindowAcquisitionHost::showScanPoint(TXPD& scan, int polIndex, int azIndex) {
    // This and the scan updates below do nothing when the scan's view is not the one shown.
    if (ScanView* view = shownScanView(scan))
        view->showScanPoint(polIndex, azIndex);
}

void WindowAcquisitionHost::refreshScanViews(TXPD& scan) {
    if (ScanView* view = shownScanView(scan))
        view->followMeasurement();
}

void WindowAcquisitionHost::refreshScanImage(TXPD& scan) {
    if (ScanView* view = shownScanView(scan))
        view->computeImageMeasured();
}

void WindowAcquisitionHost::showLiveSpectrum(TXPD& scan, const TWave* live) {
    if (ScanView* view = shownScanView(scan))
        view->showLiveSpectrum(live);
}

} // namespace ordexa
