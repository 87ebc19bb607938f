#pragma once
// The scan half of the acquisition control: what the window does when a point of a scan has been
// measured (the point views move to it, the scan and image views are refreshed, as the acquisition
// panel's "Refresh ..." boxes say), the sequence "Pause" with its point selector, and the live
// spectrum of the running point ("Show New Data"). The autosave after every point is the
// measurement's own (acquisition/Measurement.h); the scan and image views follow through
// ScanMeasurementRefresh.
#include "ui/ScanMeasurementRefresh.h"

#include <QObject>

namespace ordexa {

class AcquisitionPanel;
class IAcquisitionHost;
class TAcqThread;
class TAnalyzer;
class TExperimentItem;
class TXPD;
class TXPSRegion;

class AcquisitionScans : public QObject {
    Q_OBJECT
public:
    AcquisitionScans(AcquisitionPanel& panel, IAcquisitionHost& host, QObject* parent = nullptr);

    // The running worker, null when none runs; the point events are installed on it.
    void attach(TAcqThread* thread);
    // The worker has ended: the pause is released and the point selector disabled.
    void runEnded();
    // New counts in `region` (null: a region is done) of the scan being shown: its live spectrum.
    void newData(TXPSRegion* region, TAnalyzer& analyzer);

    // The point handler (the worker's onAngleDone, on the GUI thread).
    void angleDone(TExperimentItem* scan, double pol, double az, int iPol, int iAz);

private:
    // The scan being measured (the worker's current item, when a scan), or null.
    TXPD* measuredScan() const;
    // The measured scan when the window shows it, or null.
    TXPD* shownMeasuredScan() const;
    void pauseClicked();
    void pointChosen(int index);
    void showPosition();

    AcquisitionPanel& panel_;
    IAcquisitionHost& host_;
    TAcqThread* thread_ = nullptr;
    ScanMeasurementRefresh refresh_;
};

} // namespace ordexa
