#pragma once
// What the acquisition asks of the main window (AcquisitionControl.h): the item Start measures, the
// shown view disabled while it is measured and redrawn as its spectra grow, the scan views following
// the points, the tree repainted from any thread, errors shown, and the fit window asked first.
#include "ui/AcquisitionControl.h"

namespace ordexa {

class FitWindowControl;
class MainWindow;
class ScanView;

class WindowAcquisitionHost : public IAcquisitionHost {
public:
    WindowAcquisitionHost(MainWindow& window, FitWindowControl& fit);

    TExperimentItem* selectedItem() const override;
    TExperimentItem* shownItem() const override;
    void setShownViewEnabled(bool enabled) override;
    void redrawShownRegion(TXPSRegion& region) override;
    void refreshShownView() override;
    void repaintTree() override;
    void reportError(const QString& message) override;
    // The measurement overwrites the spectra below the item, the fitted ones too, and a scan's point
    // spectra are made anew: a running fit refuses it, and a fit window that only shows them lets go.
    bool refuseAcquisition(const TExperimentItem& item) override;
    void releaseForAcquisition(const TExperimentItem& item) override;
    void showScanPoint(TXPD& scan, int polIndex, int azIndex) override;
    void refreshScanViews(TXPD& scan) override;
    void refreshScanImage(TXPD& scan) override;
    void showLiveSpectrum(TXPD& scan, const TWave* live) override;

private:
    // The views of `scan` when they are shown; null otherwise.
    ScanView* shownScanView(const TXPD& scan) const;

    MainWindow& window_;
    FitWindowControl& fit_;
};

} // namespace ordexa
