#pragma once
// The region view of a scan: the cursor (region, polar row, azimuth point) over the scan's points, the
// spectrum at the cursor with its fit, and the operations that change every spectrum of a region.
//
// The cursor lives in the scan's form (frReg, frPol, frAz, frShow, bound by the scans' binder) and in
// the scan itself; moving it tells the other views (cursorMoved). Drawing the fit evaluates a copy of
// the region's model, so the view never rebinds the model's own data. Every change is one command of
// the document (data/ScanSpectraCommand.h, the axis titles, the workspace's loadScanFits), run
// through the window with its progress bar, which Escape breaks off with the scan unchanged; a range
// border dragged with the mouse is drawn by the view until the button is released and then becomes
// one such step.
//
// The view keeps the cursor, the steps that change the scan and the wiring (ScanRegionView.cpp, and
// the range's steps and " Set range" menu in ScanRegionViewRange.cpp). Its parts, each a class of its
// own: ScanRegionChart (the chart and a border's drag), ScanRegionOperations (the "Operations" menu's
// questions, previews and picture sequences), ScanRegionExport (the "Copy/Export" menu).
#include "ui/logic/VokData.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QToolButton;

namespace ordexa {

class IBoundControl;
class IRegionViewHost;
class TRadioGroupBox;
class ScanImageView;
class ScanRegionChart;
class ScanRegionExport;
class ScanRegionOperations;
class TWave;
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
    // The same while the scan's measurement locks it. Only under the worker's acqLock: the fit and
    // the calibration mean read the region it writes.
    void drawMeasured();
    // Runs an operation over the region's spectra as one step of undo; false when it was refused,
    // broken off or failed (the scan then is as it was).
    bool runOperation(const TScanSpectraOperation& operation);

    // The spectrum "Show" chooses: the point at the cursor, the calibration spectrum of its polar
    // row or the mean of the region's calibration spectra; null when there is none.
    const TWave* shownSpectrum() const;
    // The evaluation range of the spectrum at the cursor set to [x1, x2]; every spectrum of the
    // region gets the cursor's range; the range of every spectrum moved by one point spacing
    // (direction +1 / -1 as the right and left arrows, reversed on a binding-energy axis). Each is
    // one step; false when refused or nothing changed.
    bool setRange(double x1, double x2);
    bool copyRangeToAll();
    bool shiftRange(int direction);
    // The caption of the polar (or azimuth) axis; one step.
    bool renameAxis(bool polar, const std::string& title);
    // "Load fit coefs" of the current region; one step.
    bool loadFits(const std::filesystem::path& file);
    // The image view whose pictures the image sequence saves.
    void setImageView(ScanImageView* image);

    ScanRegionChart& spectrumChart() const { return *chart_; }
    ScanRegionOperations& operations() const { return *operations_; }
    ScanRegionExport& exporter() const { return *export_; }

    // --- for tests -----------------------------------------------------------------------------------
    QScrollBar* polarBar() const { return polBar_; }
    QScrollBar* azimuthBar() const { return azBar_; }
    QComboBox* regionBox() const { return regions_; }
    QCustomPlot* chart() const;
    TRadioGroupBox* showBox() const { return showBox_; }
    QMenu* setRangeMenu() const { return setRangeMenu_; }
    QLabel* polarCaption() const { return polCaption_; }
    int spectrumPointCount() const;

signals:
    // The cursor moved (region, polar row or azimuth point).
    void cursorMoved();
    // An operation is about to run: what was typed elsewhere becomes its own step first.
    void aboutToChange();
    // An operation changed the scan's spectra (and notes).
    void spectraChanged();
    // The scan's axis captions changed: every view of the scan binds it again.
    void captionsChanged();

private:
    void build();
    void bind();
    void setHandler(QWidget* control, std::function<void()> handler);
    void regionChanged();
    void polarStep();
    void azimuthStep();
    void showAngles();
    void fitClicked();
    void renameAxisAsked(bool polar);
    void showChanged();
    void updateShowVisible();
    void rebuildSetRangeMenu();
    void typeRangeBorder(int border);
    // Whether the chart shows the point at the cursor, whose range the range edits change.
    bool pointShown() const;
    // After a change of the spectra: the values, the image and the open views.
    void afterChange();

    TXPD& xpd_;
    IRegionViewHost& host_;
    TVokData binder_;
    std::vector<std::unique_ptr<IBoundControl>> controls_;
    bool dontupdate_ = false;
    ScanRegionChart* chart_ = nullptr;
    ScanRegionOperations* operations_ = nullptr;
    ScanRegionExport* export_ = nullptr;

    QComboBox* regions_ = nullptr;
    QLabel* polCaption_ = nullptr;
    QLabel* azCaption_ = nullptr;
    QLineEdit* polValue_ = nullptr;
    QLineEdit* azValue_ = nullptr;
    QScrollBar* polBar_ = nullptr;
    QScrollBar* azBar_ = nullptr;
    TRadioGroupBox* showBox_ = nullptr;
    QWidget* tools_ = nullptr;
    QMenu* setRangeMenu_ = nullptr;
    QToolButton* polRename_ = nullptr;
    QToolButton* azRename_ = nullptr;
};

} // namespace ordexa
