#pragma once
// The region view of a scan: the cursor (region, polar row, azimuth point) over the scan's points, the
// spectrum at the cursor with its fit, and the operations that change every spectrum of a region.
//
// The cursor lives in the scan's form (frReg, frPol, frAz, bound by the scans' binder) and in the
// scan itself; moving it tells the other views (cursorMoved). Drawing the fit evaluates a copy of the
// region's model, so the view never rebinds the model's own data. Every operation is one command of
// the document (data/ScanSpectraCommand.h), run through the window with its progress bar, which
// Escape breaks off with the scan unchanged.
#include "ui/logic/VokData.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QScrollBar;

namespace ordexa {

class IBoundControl;
class IRegionViewHost;
class TMultiPeakCurve;
class TXPD;
struct TScanSpectraOperation;

class ScanRegionView : public QWidget {
    Q_OBJECT
public:
    ScanRegionView(TXPD& scan, IRegionViewHost& host, QWidget* parent = nullptr);
    ~ScanRegionView() override;

    TXPD& scan() const { return xpd_; }
    // Binds the controls to the scan again (after an undo) and draws.
    void reload();
    // Moves the cursor to the point (polar row, azimuth index) as the scroll bars do.
    void setCursor(int polIndex, int azIndex);
    // Moves the cursor to the grid point nearest to the angles (a click on the image).
    void setCursorAngles(double polar, double azimuth);
    // Draws the spectrum at the cursor with its fit again.
    void redraw();
    // Runs an operation over the region's spectra as one step of undo; false when it was refused,
    // broken off or failed (the scan then is as it was).
    bool runOperation(const TScanSpectraOperation& operation);
    // The chart as a picture (PNG, or SVG/PDF by the suffix); the current region's spectra as a 3-D
    // Igor text wave.
    void saveChart(const std::filesystem::path& file) const;
    void exportRegion3D(const std::filesystem::path& file) const;

    // --- for tests -----------------------------------------------------------------------------------
    QScrollBar* polarBar() const { return polBar_; }
    QScrollBar* azimuthBar() const { return azBar_; }
    QComboBox* regionBox() const { return regions_; }
    QCustomPlot* chart() const { return chart_; }
    int spectrumPointCount() const;
    // Lines of the fit drawn (0 without a fit).
    int fitLineCount() const;
    // The fit curve's value at x as drawn (NaN without one).
    double fitValueAt(double x) const;

signals:
    // The cursor moved (region, polar row or azimuth point).
    void cursorMoved();
    // An operation is about to run: what was typed elsewhere becomes its own step first.
    void aboutToChange();
    // An operation changed the scan's spectra (and notes).
    void spectraChanged();

private:
    void build();
    void bind();
    void setHandler(QWidget* control, std::function<void()> handler);
    void regionChanged();
    void polarStep();
    void azimuthStep();
    void showAngles();
    void operationAsked(int which);
    void saveChartAsked();
    void exportRegion3DAsked();
    void fitClicked();

    TXPD& xpd_;
    IRegionViewHost& host_;
    TVokData binder_;
    std::vector<std::unique_ptr<IBoundControl>> controls_;
    bool dontupdate_ = false;
    // The model drawn: a copy of the region's, bound to the spectrum at the cursor.
    std::unique_ptr<TMultiPeakCurve> shownModel_;

    QComboBox* regions_ = nullptr;
    QLabel* polCaption_ = nullptr;
    QLabel* azCaption_ = nullptr;
    QLineEdit* polValue_ = nullptr;
    QLineEdit* azValue_ = nullptr;
    QScrollBar* polBar_ = nullptr;
    QScrollBar* azBar_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QCPGraph* spectrum_ = nullptr;
    QLabel* position_ = nullptr;
};

} // namespace ordexa
