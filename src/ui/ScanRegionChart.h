#pragma once
// The scan region view's chart: the spectrum "Show" chooses at the scan's cursor with the region's fit
// (evaluated on a copy of the model, so the region's own model is never rebound), the evaluation range
// marked at its borders, the point's note in the corner, the pointer's position below, and a range
// border dragged with Ctrl held. A drag is drawn here alone until the button is released; what the
// released range means is the view's business (rangeDropped).
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

class QCPGraph;
class QCustomPlot;
class QLabel;
class QMouseEvent;
class QWidget;

namespace ordexa {

class TMultiPeakCurve;
class TWave;
class TXPD;

// What "Show" puts in the chart (frShow).
enum class TScanShow { data = 0, calibration = 1, calibrationAverage = 2 };

class ScanRegionChart : public QObject {
    Q_OBJECT
public:
    // The chart and the position line are made as children of `parent`; the view lays them out.
    ScanRegionChart(TXPD& scan, QWidget* parent);
    ~ScanRegionChart() override;

    QCustomPlot* plot() const { return plot_; }
    QLabel* position() const { return position_; }

    // Whether a border may be caught now (false while the scan's spectra are written).
    std::function<bool()> canDrag;
    // A dragged border was released with the range at [x1, x2]; true when that became a change (which
    // draws the chart again).
    std::function<bool(double, double)> rangeDropped;

    // Draws the shown spectrum with its fit and note again.
    void draw();
    // Whether what the chart would show differs from what it drew: the cursor, "Show", the spectrum or
    // its length, the number of calibration spectra.
    bool changedSinceDrawn() const { return shownKey() != drawnKey_; }
    // Another region is chosen: its fit goes and the axis takes the region's energy direction.
    void regionChosen(bool reversed);
    bool reversed() const;

    // The spectrum "Show" chooses: the point at the cursor, the calibration spectrum of its polar row
    // or the mean of the region's calibration spectra (as last drawn); null when there is none.
    const TWave* shownSpectrum() const;
    // The range drawn while a border is dragged (or the shown spectrum's).
    std::pair<double, double> rangeShown() const;
    int spectrumPointCount() const;
    // Lines of the fit drawn (0 without a fit); the fit curve's value at x as drawn (NaN without one).
    int fitLineCount() const;
    double fitValueAt(double x) const;
    // The chart as a picture (PNG or BMP, or SVG/PDF by the suffix).
    void save(const std::filesystem::path& file) const;

private:
    using ShownKey = std::tuple<int, int, int, int, const TWave*, int, int>;
    ShownKey shownKey() const;
    void clearModel();
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void released(QMouseEvent* event);

    TXPD& xpd_;
    QCustomPlot* plot_ = nullptr;
    QCPGraph* spectrum_ = nullptr;
    QLabel* position_ = nullptr;
    // The model drawn: a copy of the region's, bound to the spectrum at the cursor.
    std::unique_ptr<TMultiPeakCurve> shownModel_;
    // The mean of the calibration spectra, made anew for each drawing that shows it.
    std::unique_ptr<TWave> average_;
    // The note of the spectrum at the cursor, written in the chart's corner.
    QString noteText_;
    ShownKey drawnKey_{};
    // A border being dragged (1 or 2, 0 none) and the range as it is drawn meanwhile.
    int drag_ = 0;
    double dragX1_ = 0, dragX2_ = 0;
};

} // namespace ordexa
