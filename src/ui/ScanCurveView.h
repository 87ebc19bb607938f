#pragma once
// The scan view of a scan ("Scans"): the value of every point along the azimuth or the polar angle
// through the cursor, for the current region or all regions; which value that is (a model quantity,
// a peak's coefficient, or an expression of the point's variables); the polar-angle compensation;
// Export of the curves and of every fitted quantity. Its settings are the scan's form parameters
// frScanTyp .. frFitExp, bound by the scans' binder.
#include "ui/logic/VokData.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;

namespace ordexa {

class IBoundControl;
class IRegionViewHost;
class TRadioGroupBox;
class TXPD;
struct TScanCurveOptions;

class ScanCurveView : public QWidget {
    Q_OBJECT
public:
    ScanCurveView(TXPD& scan, IRegionViewHost& host, QWidget* parent = nullptr);
    ~ScanCurveView() override;

    // Binds the controls to the scan again and draws.
    void reload();
    // The cursor or the region changed: the lists follow the region, the curves the cursor.
    void cursorChanged();
    void redraw();
    // Draws the curves with the points measured so far, although the scan is locked by its
    // measurement. Only under the worker's acqLock: the values read the regions it writes.
    void drawMeasured();

    // --- for tests -----------------------------------------------------------------------------------
    QCustomPlot* chart() const { return chart_; }
    TRadioGroupBox* scanBox() const { return scanType_; }
    QComboBox* peakBox() const { return peaks_; }
    QComboBox* quantityBox() const { return quantities_; }
    QLineEdit* expressionEdit() const { return expression_; }
    QLabel* expressionStatus() const { return status_; }
    QCheckBox* normalizeBox() const { return normalize_; }

signals:
    // The point values changed (another quantity, expression or compensation): the image follows.
    void valuesChanged();

private:
    void build();
    void bind();
    void setHandler(QWidget* control, std::function<void()> handler);
    void fillPeaks();
    void peakChosen();
    void quantityChosen();
    void compileExpression();
    void valuesEdited();
    // What the controls choose, for drawing and export alike.
    TScanCurveOptions options() const;
    void exportCurves();
    void exportFit();
    void drawCurves();

    TXPD& xpd_;
    IRegionViewHost& host_;
    TVokData binder_;
    std::vector<std::unique_ptr<IBoundControl>> controls_;
    bool dontupdate_ = false;
    bool rebinding_ = false;
    // The peak whose quantity the scan's values were last chosen for (-2: none yet).
    int valuesPeak_ = -2;

    TRadioGroupBox* scanType_ = nullptr;
    QCheckBox* allRegions_ = nullptr;
    QCheckBox* normalize_ = nullptr;
    QLineEdit* polComp_ = nullptr;
    QComboBox* peaks_ = nullptr;
    QComboBox* quantities_ = nullptr;
    QLineEdit* expression_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* position_ = nullptr;
    QCustomPlot* chart_ = nullptr;
};

} // namespace ordexa
