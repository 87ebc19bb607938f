#pragma once
// The EDAC view of an imported EDAC scan with one region per energy: the intensity against the kinetic
// energy, at the scan's cursor ("Point") or averaged over a cone of the given half-width ("Area"),
// with Compute and Export. Its values come from edacEnergyDependence (workspace/ScanViews.h).
#include "waves/Wave.h"

#include <QWidget>

class QCustomPlot;
class QSpinBox;

namespace ordexa {

class IRegionViewHost;
class TRadioGroupBox;
class TXPD;

class ScanEdacView : public QWidget {
    Q_OBJECT
public:
    ScanEdacView(TXPD& scan, IRegionViewHost& host, QWidget* parent = nullptr);

    // "Compute": the energy dependence again with the chosen acceptance; a title that gives no energy
    // leaves the chart empty and says so in the status bar.
    void drawChart();
    // The cursor moved: the point values follow.
    void cursorChanged() { drawChart(); }
    // "Export ...": the curve, named after the scan ("<title>_IE"), to the exporter.
    void exportDependence();

    const TWave& dependence() const { return w_; }
    // The name the curve is exported under.
    std::string exportName() const;

    // --- for tests ----------------------------------------------------------------------------------
    TRadioGroupBox* acceptanceBox() const { return acceptance_; }
    QSpinBox* halfWidthBox() const { return halfWidth_; }
    QCustomPlot* chart() const { return chart_; }

private:
    TXPD& xpd_;
    IRegionViewHost& host_;
    TWave w_;
    bool dontupdate_ = false;
    TRadioGroupBox* acceptance_ = nullptr;
    QSpinBox* halfWidth_ = nullptr;
    QCustomPlot* chart_ = nullptr;
};

} // namespace ordexa
