#pragma once
// The fit window over the point spectra of a scan: the bar that steps through the scan's points (the
// scan views' cursor follows), copying the shown model or one coefficient into every point, and
// fitting every point (or those on the cursor's row and column) through the workspace, on every core
// and as one step of undo, as ordexa-cli fit-scan does.
#include <QObject>
#include <QString>

#include <vector>

class QLabel;
class QToolButton;
class QWidget;

namespace ordexa {

class FitView;
class IRegionViewHost;
class TXPD;
class TXPSRegion;

class FitScanPoints : public QObject {
    Q_OBJECT
public:
    // The bar is made as a child of `view`, hidden; the view lays it out.
    FitScanPoints(FitView& view, IRegionViewHost& host);

    QWidget* bar() const { return bar_; }
    // The scan whose points are shown (null: none) and the point shown (azimuth and polar index).
    TXPD* scan() const { return xpd_; }
    int az() const { return az_; }
    int pol() const { return pol_; }
    // True while every point (or the cursor's) is being fitted.
    bool fitting() const { return fitting_; }

    // Shows the spectrum at the scan's cursor with its region's model.
    void assign(TXPD& scan);
    // Lets go of the scan (the view shows no point any more).
    void release();
    // The point at azimuth index `az` of polar row `pol` bound to the view.
    void showPoint(int az, int pol);
    // The point `dPol` rows and `dAz` points on from the one shown (kept inside the grid).
    void step(int dPol, int dAz);
    QString labels() const;

    void copyPrmToPoints();
    void copyFitToPoints();
    void fitPoints(bool cursorOnly);
    // The bar's buttons follow the view's: off while a fit runs or no region is shown.
    void setButtonsEnabled(bool enabled);

signals:
    // The user moved to another point of the scan here.
    void pointChosen(TXPD* scan, int polIndex, int azIndex);
    // The region's point fits changed.
    void sourceChanged(TXPSRegion* region);

private:
    FitView& view_;
    IRegionViewHost& host_;
    TXPD* xpd_ = nullptr;
    int az_ = 0, pol_ = 0;
    bool fitting_ = false;
    QWidget* bar_ = nullptr;
    QLabel* polLabel_ = nullptr;
    QLabel* azLabel_ = nullptr;
    QToolButton* fitPointsButton_ = nullptr;
    QToolButton* fitCursorButton_ = nullptr;
    std::vector<QWidget*> fitDisabled_;
};

} // namespace ordexa
