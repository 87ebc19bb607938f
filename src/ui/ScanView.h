#pragma once
// The views of a selected scan, one above the other, each in a panel that collapses: "XPD" the set-up
// view (always), "Regions" the cursor over the points with the spectrum there and its fit, the point the
// measurement is at with its live spectrum, "Scans" the values along the azimuth or polar angle
// through the cursor, and "Image" the map of the current region (when the
// scan has a region), and for an EDAC simulation over several energies "EDAC Ek dependencies", the
// intensity against the energy. The acquisition's point handler reaches the open views through here.
#include <QWidget>

namespace ordexa {

class IRegionViewHost;
class ScanCurveView;
class ScanEdacView;
class ScanImageView;
class ScanPointView;
class ScanRegionView;
class TExperimentItem;
class TFrameXPD;
class TWave;
class TXPD;

class ScanView : public QWidget {
    Q_OBJECT
public:
    ScanView(TXPD& scan, IRegionViewHost& host, QWidget* parent = nullptr);

    TXPD& scan() const { return scan_; }
    TFrameXPD* setupView() const { return setup_; }
    // Null while the scan has no region.
    ScanPointView* pointView() const { return point_; }
    // Null while the scan has no region.
    ScanImageView* imageView() const { return image_; }
    ScanRegionView* regionView() const { return region_; }
    ScanCurveView* curveView() const { return curves_; }
    // Null unless the scan is an EDAC simulation over several energies.
    ScanEdacView* edacView() const { return edac_; }

    void commitEdits();
    // The scan changed by an undo or a redo.
    void reload();
    // A point was measured: the point view moves to it.
    void showScanPoint(int polIndex, int azIndex);
    // The live spectrum of the running point (null: none).
    void showLiveSpectrum(const TWave* live);
    // While the scan is measured (and its lock keeps the views waiting): the curves through the
    // cursor and the spectrum at the cursor with the points measured so far ("Refresh Scans"), and
    // the image of them ("Refresh Image"). Call them only under the worker's acqLock: the scan's grid
    // changes on this thread alone, but the worker writes the fields of the regions being measured.
    void followMeasurement();
    void computeImageMeasured();

signals:
    void itemChanged(TExperimentItem* item);
    // The scan's cursor moved in one of the views: a fit view of the scan follows.
    void cursorMoved(TXPD* scan);

private:
    void rebuildPointView();

    TXPD& scan_;
    TFrameXPD* setup_ = nullptr;
    QWidget* pointPanel_ = nullptr;
    ScanPointView* point_ = nullptr;
    ScanRegionView* region_ = nullptr;
    QWidget* curvePanel_ = nullptr;
    ScanCurveView* curves_ = nullptr;
    QWidget* imagePanel_ = nullptr;
    ScanImageView* image_ = nullptr;
    QWidget* edacPanel_ = nullptr;
    ScanEdacView* edac_ = nullptr;
    IRegionViewHost& host_;
};

} // namespace ordexa
