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
// Implementation files: ScanRegionView.cpp (cursor, chart), ScanRegionViewRange.cpp (range editing),
// ScanRegionViewOperations.cpp (the operations menu, sequences), ScanRegionViewExport.cpp (Copy/Export).
#include "ui/logic/VokData.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class QAction;
class QComboBox;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QMenu;
class QMouseEvent;
class QScrollBar;
class QToolButton;

namespace ordexa {

class IBoundControl;
class IRegionViewHost;
class TRadioGroupBox;
class ScanImageView;
class TMultiPeakCurve;
class TWave;
class TXPD;
struct TScanSpectraOperation;

// What "Show" puts in the chart (frShow).
enum class TScanShow { data = 0, calibration = 1, calibrationAverage = 2 };

// Which spectra "Copy/Export" hands to the exporter.
enum class TSpectraExport { cursor, region, all };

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
    // The chart as a picture (PNG or BMP, or SVG/PDF by the suffix); the current region's spectra as
    // a 3-D Igor text wave.
    void saveChart(const std::filesystem::path& file) const;
    void exportRegion3D(const std::filesystem::path& file) const;
    // The spectra of the cursor's polar row (`alongAzimuth`) or of its azimuth column as an Igor text
    // 2-D wave; EOrdexaError when that line holds no spectrum.
    void exportSpectra2D(const std::filesystem::path& file, bool alongAzimuth) const;
    // The exporter's curves of the cursor's spectrum, the region's or every region's, with their
    // names (cropped to their ranges and divided by the mesh current as the menu's two ticks say).
    void exportSpectra(TSpectraExport which);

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
    // "Save fit coefs" and "Load fit coefs" of the current region.
    void saveFits(const std::filesystem::path& file) const;
    bool loadFits(const std::filesystem::path& file);
    // "Save Constant Energy Map/Graph Images": `count` pictures of the image view (or of this chart
    // with `chartInstead`), the region's ranges moved by `step` point spacings between them (positive:
    // to the left) and given back afterwards. Returns the files written.
    std::vector<std::filesystem::path> saveImageSequence(const std::string& path, int step, int count,
                                                         bool chartInstead);
    // "Save Spectra Evolution Graph Images": this chart at every polar row (`overPolar`) of the
    // cursor's azimuth index, or at every azimuth index of its row. Returns the files written.
    std::vector<std::filesystem::path> saveChartSequence(const std::string& path, bool overPolar);
    // The image view whose pictures the image sequence saves.
    void setImageView(ScanImageView* image) { image_ = image; }

    // --- for tests -----------------------------------------------------------------------------------
    QScrollBar* polarBar() const { return polBar_; }
    QScrollBar* azimuthBar() const { return azBar_; }
    QComboBox* regionBox() const { return regions_; }
    QCustomPlot* chart() const { return chart_; }
    TRadioGroupBox* showBox() const { return showBox_; }
    QMenu* operationsMenu() const { return operationsMenu_; }
    QMenu* exportMenu() const { return exportMenu_; }
    QMenu* setRangeMenu() const { return setRangeMenu_; }
    QLabel* polarCaption() const { return polCaption_; }
    // The range drawn while a border is dragged (or the shown spectrum's).
    std::pair<double, double> rangeShown() const;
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
    // The scan's axis captions changed: every view of the scan binds it again.
    void captionsChanged();

private:
    void build();
    void drawSpectrum();
    // What the chart shows, as far as a measurement can change it: the cursor, the choice of "Show",
    // the spectrum drawn and its length, and the number of calibration spectra of the region.
    using ShownKey = std::tuple<int, int, int, int, const TWave*, int, int>;
    ShownKey shownKey() const;
    void buildMenus(QToolButton* operations, QToolButton* exportButton);
    void bind();
    void setHandler(QWidget* control, std::function<void()> handler);
    void regionChanged();
    void polarStep();
    void azimuthStep();
    void showAngles();
    void operationAsked(int which);
    void saveChartAsked();
    void exportRegion3DAsked();
    void exportSpectra2DAsked(bool alongAzimuth);
    void fitClicked();
    void renameAxisAsked(bool polar);
    void showChanged();
    void updateShowVisible();
    void rebuildSetRangeMenu();
    void typeRangeBorder(int border);
    void saveFitsAsked();
    void loadFitsAsked();
    void imageSequenceAsked();
    void chartSequenceAsked();
    void chartMousePress(QMouseEvent* event);
    void chartMouseMove(QMouseEvent* event);
    void chartMouseRelease(QMouseEvent* event);
    // Asks a number as the operations do: the answer, `fallback` when it is none; nullopt for Cancel.
    // With `key` the offer comes from [XPSRegion] key and the answer is stored there.
    std::optional<double> askNumber(const std::string& caption, const std::string& prompt, const std::string& offer,
                                    double fallback, const char* key = nullptr);
    // Shows `result` before the shown spectrum; true for OK.
    bool preview(const TWave& result);
    // After a change of the spectra: the values, the image and the open views.
    void afterChange();

    TXPD& xpd_;
    IRegionViewHost& host_;
    TVokData binder_;
    std::vector<std::unique_ptr<IBoundControl>> controls_;
    bool dontupdate_ = false;
    // The model drawn: a copy of the region's, bound to the spectrum at the cursor.
    std::unique_ptr<TMultiPeakCurve> shownModel_;
    // The mean of the calibration spectra, made anew for each drawing that shows it.
    std::unique_ptr<TWave> average_;
    // A border being dragged (1 or 2, 0 none) and the range as it is drawn meanwhile.
    int drag_ = 0;
    double dragX1_ = 0, dragX2_ = 0;
    bool cropExports_ = false, meshExports_ = false;
    // The note of the spectrum at the cursor, written in the chart's corner.
    QString noteText_;
    ShownKey drawnKey_{};
    ScanImageView* image_ = nullptr;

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
    TRadioGroupBox* showBox_ = nullptr;
    QWidget* tools_ = nullptr;
    QMenu* operationsMenu_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    QMenu* setRangeMenu_ = nullptr;
    QToolButton* polRename_ = nullptr;
    QToolButton* azRename_ = nullptr;
    QAction* export2DAz_ = nullptr;
    QAction* export2DPol_ = nullptr;
};

} // namespace ordexa
