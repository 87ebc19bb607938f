#include "ui/ScanView.h"

#include "data/XPD.h"
#include "ui/CollapsiblePanel.h"
#include "ui/ScanPointView.h"
#include "ui/ScanSetupView.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace ordexa {

ScanView::ScanView(TXPD& scan, IRegionViewHost& host, QWidget* parent) : QWidget(parent), scan_(scan) {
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
    connect(setup_, &TFrameXPD::scanChanged, this, [this] {
        if (point_)
            point_->redraw();
    });

    pointPanel_ = new CollapsiblePanel(QStringLiteral("Regions"), content);
    layout->addWidget(pointPanel_);
    layout->addStretch(1);
    rebuildPointView();
}

void ScanView::rebuildPointView() {
    auto* panel = static_cast<CollapsiblePanel*>(pointPanel_);
    if (scan_.regionCount() > 0 && !point_) {
        point_ = new ScanPointView(scan_, panel->body());
        panel->bodyLayout()->addWidget(point_);
    }
    panel->setVisible(point_ != nullptr);
}

void ScanView::commitEdits() {
    setup_->commitEdits();
}

void ScanView::reload() {
    setup_->reload();
    rebuildPointView();
    if (point_)
        point_->redraw();
}

void ScanView::showScanPoint(int polIndex, int azIndex) {
    if (point_)
        point_->showPoint(polIndex, azIndex);
}

void ScanView::showLiveSpectrum(const TWave* live) {
    if (point_)
        point_->showLive(live);
}

} // namespace ordexa
