/*
 * Stacks the views of one scan in collapsible panels inside a scroll area and wires them to each
 * other. The set-up view is made once in the constructor; the region, point, curve and image views
 * are made by rebuildPointView the first time the scan has a region, and the EDAC view only for an
 * EDAC scan with more than one region. rebuildPointView never deletes a view, so later calls only
 * add what is missing and set which panels show. The public forwarding methods do nothing while
 * their view is still null.
 */
#include "ui/ScanView.h"

#include "data/XPD.h"
#include "ui/CollapsiblePanel.h"
#include "ui/ScanCurveView.h"
#include "ui/ScanEdacView.h"
#include "ui/ScanImageView.h"
#include "ui/ScanPointView.h"
#include "ui/ScanRegionView.h"
#include "ui/ScanSetupView.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ordexa {

// The scroll area holds one content widget that is resizable, so the panels follow the width of
// the view and only scroll vertically.
ScanView::ScanView(TXPD& scan, IRegionViewHost& host, QWidget* parent) : QWidget(parent), scan_(scan), host_(host) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(content);

    auto* setupPanel = new CollapsiblePanel(QStringLiteral("XPD"), content);
    setup_ = new TFrameXPD(scan, host, setupPanel->body());
    setupPanel->bodyLayout()->addWidget(setup_);
    layout->addWidget(setupPanel);
    connect(setup_, &TFrameXPD::itemChanged, this, &ScanView::itemChanged);
    // After Accept or Clear, the point view redraws and the image recomputes; both are checked for
    // null because they exist only once the scan has a region.
    connect(setup_, &TFrameXPD::scanChanged, this, [this] {
        if (point_)
            point_->redraw();
        if (image_)
            image_->scheduleCompute();
    });

    // These panels start empty; rebuildPointView fills their bodies and hides each one whose view
    // does not exist yet.
    pointPanel_ = new CollapsiblePanel(QStringLiteral("Regions"), content);
    layout->addWidget(pointPanel_);
    curvePanel_ = new CollapsiblePanel(QStringLiteral("Scans"), content);
    layout->addWidget(curvePanel_);
    imagePanel_ = new CollapsiblePanel(QStringLiteral("Image"), content);
    layout->addWidget(imagePanel_);
    edacPanel_ = new CollapsiblePanel(QStringLiteral("EDAC Ek dependencies"), content);
    layout->addWidget(edacPanel_);
    layout->addStretch(1);
    rebuildPointView();
}

void ScanView::rebuildPointView() {
    auto* panel = static_cast<CollapsiblePanel*>(pointPanel_);
    // The !point_ guard keeps repeated calls from adding a second set of views; region_ and point_
    // are always made together here.
    if (scan_.regionCount() > 0 && !point_) {
        region_ = new ScanRegionView(scan_, host_, panel->body());
        panel->bodyLayout()->addWidget(region_);
        point_ = new ScanPointView(scan_, panel->body());
        panel->bodyLayout()->addWidget(point_);
    }
    panel->setVisible(point_ != nullptr);
    auto* curvePanel = static_cast<CollapsiblePanel*>(curvePanel_);
    auto* imagePanel = static_cast<CollapsiblePanel*>(imagePanel_);
    // curves_ and image_ are made together, under the same region condition as the block above, so
    // region_ already exists when the connections below use it; the lambdas then use curves_,
    // image_ and point_ without checks.
    if (scan_.regionCount() > 0 && !image_) {
        curves_ = new ScanCurveView(scan_, host_, curvePanel->body());
        curvePanel->bodyLayout()->addWidget(curves_);
        image_ = new ScanImageView(scan_, host_, imagePanel->body());
        imagePanel->bodyLayout()->addWidget(image_);
        connect(curves_, &ScanCurveView::valuesChanged, image_, &ScanImageView::scheduleCompute);
        // The cursor is one: moved in the region view or by a click on the image, all views follow.
        connect(region_, &ScanRegionView::cursorMoved, this, [this] {
            curves_->cursorChanged();
            image_->cursorChanged();
            // The point view is moved to the scan's current pol and az indexes, which the region
            // view has just set.
            point_->showPoint(scan_.pol, scan_.az);
            if (edac_)
                edac_->cursorChanged();
            emit cursorMoved(&scan_);
        });
        // A click on the image goes to the region view's cursor setter, not straight to the other
        // views.
        connect(image_, &ScanImageView::cursorRequested, region_, &ScanRegionView::setCursorAngles);
        region_->setImageView(image_);
        connect(region_, &ScanRegionView::captionsChanged, this, &ScanView::reload);
        // Before the region view changes the scan, pending typed set-up values are committed so
        // they form their own step of undo.
        connect(region_, &ScanRegionView::aboutToChange, this, &ScanView::commitEdits);
        connect(region_, &ScanRegionView::spectraChanged, this, [this] {
            setup_->reload();
            curves_->redraw();
            image_->scheduleCompute();
            point_->redraw();
            if (edac_)
                edac_->drawChart();
        });
    }
    curvePanel->setVisible(curves_ != nullptr);
    imagePanel->setVisible(image_ != nullptr);
    // An EDAC simulation over several energies also shows how the intensity follows the energy.
    auto* edacPanel = static_cast<CollapsiblePanel*>(edacPanel_);
    // Example: an EDAC scan with one region gets no EDAC panel; with two or more it gets one the
    // first time this runs.
    if (scan_.typ == rtEdac && scan_.regionCount() > 1 && !edac_) {
        edac_ = new ScanEdacView(scan_, host_, edacPanel->body());
        edacPanel->bodyLayout()->addWidget(edac_);
    }
    edacPanel->setVisible(edac_ != nullptr);
}

void ScanView::commitEdits() {
    setup_->commitEdits();
}

void ScanView::reload() {
    // The set-up view reloads first; rebuildPointView then adds views for regions the undo brought
    // back, and each existing view reloads after that.
    setup_->reload();
    rebuildPointView();
    if (region_)
        region_->reload();
    if (curves_)
        curves_->reload();
    if (point_)
        point_->redraw();
    if (image_)
        image_->reload();
    if (edac_)
        edac_->drawChart();
}

// Like the forwarding methods below, this does nothing while the target view is null, which is the
// case before the scan has a region.
void ScanView::showScanPoint(int polIndex, int azIndex) {
    if (point_)
        point_->showPoint(polIndex, azIndex);
}

void ScanView::showLiveSpectrum(const TWave* live) {
    if (point_)
        point_->showLive(live);
}

void ScanView::followMeasurement() {
    if (curves_)
        curves_->drawMeasured();
    if (region_)
        region_->drawMeasured();
}

void ScanView::computeImageMeasured() {
    if (image_)
        image_->computeMeasured();
}

} // namespace ordexa
