#pragma once
// The spectrum of one point of a scan, of the scan's current region, and, while the scan is measured,
// the spectrum of the point being measured as it grows ("Show New Data"). It shows the point the
// measurement has just finished when the acquisition panel's "Refresh Regions" is ticked.
#include <QWidget>

class QCPGraph;
class QCustomPlot;
class QLabel;

namespace ordexa {

class TWave;
class TXPD;

class ScanPointView : public QWidget {
    Q_OBJECT
public:
    ScanPointView(TXPD& scan, QWidget* parent = nullptr);

    // Moves to the point (polar row, azimuth index) and draws its spectrum.
    void showPoint(int polIndex, int azIndex);
    // Draws the point again (the scan changed).
    void redraw();
    // The live spectrum of the running point; null removes it.
    void showLive(const TWave* live);

    int polIndex() const { return pol_; }
    int azIndex() const { return az_; }
    QString caption() const;
    // Points of the point's curve and of the live curve (tests).
    int pointCount() const;
    int liveCount() const;
    QCustomPlot* chart() const { return chart_; }

private:
    void replot();
    QString pointCaption(int region) const;

    TXPD& scan_;
    int pol_ = 0, az_ = 0;
    QLabel* caption_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QCPGraph* point_ = nullptr;
    QCPGraph* live_ = nullptr;
};

} // namespace ordexa
