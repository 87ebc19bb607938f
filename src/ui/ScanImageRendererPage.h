#pragma once
// The image view's page "New": the experimental renderer (waves/ExperimentalRenderer.h) over the 2-D
// wave of the scan's current region in the current projection, with its filters, palettes, ranges and
// the time each stage took. "Assign" fits the ranges to the wave and draws; "Draw" draws with the
// fields as they stand.
#include "waves/ExperimentalRenderer.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace ordexa {

class IRegionViewHost;
class ScanImageCanvas;
class TVokSpinEdit;
class TXPD;

class ScanImageRendererPage : public QWidget {
    Q_OBJECT
public:
    ScanImageRendererPage(TXPD& scan, IRegionViewHost& host, QWidget* parent = nullptr);

    void assign();
    void draw();

    const TExperimentalRenderer& renderer() const { return renderer_; }
    // The fields as the controls hold them.
    TExperimentalRenderer fromControls() const;
    void setControls(const TExperimentalRenderer& r);
    ScanImageCanvas* canvas() const { return canvas_; }
    QString timesText() const;

private:
    TXPD& xpd_;
    IRegionViewHost& host_;
    TExperimentalRenderer renderer_;
    QLabel* size_ = nullptr;
    QCheckBox* smoothBefore_ = nullptr;
    QCheckBox* highPass_ = nullptr;
    QCheckBox* localEq_ = nullptr;
    QCheckBox* smoothAfter_ = nullptr;
    TVokSpinEdit* filterX_ = nullptr;
    TVokSpinEdit* filterY_ = nullptr;
    QSpinBox* filterHow_ = nullptr;
    QComboBox* palette_ = nullptr;
    TVokSpinEdit* gamma_ = nullptr;
    QCheckBox* polar_ = nullptr;
    QComboBox* interpolation_ = nullptr;
    TVokSpinEdit* range_[4] = {};
    QSpinBox* bitmap_[4] = {};
    TVokSpinEdit* view_[4] = {};
    ScanImageCanvas* canvas_ = nullptr;
    QLabel* times_ = nullptr;
};

} // namespace ordexa
