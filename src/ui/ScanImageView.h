#pragma once
// The image view of a scan: the current region as a colour image in one of the seven projections,
// with the controls of the image parameters (frPlot .. frWF, bound by the scans' binder), the colour
// range, palettes, post-processing, the colour bar, the axis strips and the polar cursor over the
// circle projections; the Image, Export and Misc menus; on the page "New" the experimental renderer.
//
// A change of a parameter of the image's data is computed once, a second after the last of a series
// of changes (ui/logic/ScanImageRules.h); the colour range, gamma and palette only draw the computed
// values again. The view keeps the pixel map of its projection, so a computation after a change of
// the values alone reads only the grid. What is typed goes into the scan's form at once and becomes a
// step of the document's undo with the set-up view's edits.
#include "data/XPDImage.h"
#include "ui/logic/ScanImageRules.h"
#include "ui/logic/VokData.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace ordexa {

class IBoundControl;
class IProgress;
class IRegionViewHost;
class ScanImageCanvas;
class ScanImageRendererPage;
class TRadioGroupBox;
class TXPD;

class ScanImageView : public QWidget {
    Q_OBJECT
public:
    ScanImageView(TXPD& scan, IRegionViewHost& host, QWidget* parent = nullptr);
    ~ScanImageView() override;

    TXPD& scan() const { return xpd_; }
    // Binds the controls to the scan again (after an undo) and computes the image.
    void reload();
    // Computes the image now (the redraw timer's work) and draws it.
    void computeNow();
    // The same while the scan's measurement locks it: the points measured so far. Only under the
    // worker's acqLock (the values read the regions it writes).
    void computeMeasured();
    // Draws the computed values again with the colour range, gamma and palette.
    void draw();
    // A parameter of the image's data changed: computed a second after the last change.
    void scheduleCompute();
    // The scan's cursor moved: its mark on the image follows (the energy maps, which are cut at the
    // cursor, are computed again).
    void cursorChanged();

    // The image is computed at this size (0 x 0: the size its parameters give).
    void setComputeSize(int width, int height);

    // Export (the menus ask for the file and call these): the picture as PNG or BMP, or the panel as
    // shown (image, axes, colour bar) as an SVG or PDF drawing, by the suffix; the values as an Igor
    // text 2-D wave. EOrdexaError when there is no image or the file cannot be written.
    void savePicture(const std::filesystem::path& file) const;
    void saveItx(const std::filesystem::path& file) const;
    // "Export image data as 1D waves": one curve per image row over the region's energies (none
    // before an image was computed).
    std::vector<TWave> rowWaves() const;
    // The angle-averaged intensity of the current region with the half-width (degrees).
    double angleIntegral(double halfWidth) const;

    // --- for tests and benchmarks ------------------------------------------------------------------
    ScanImageCanvas* canvas() const { return canvas_; }
    TRadioGroupBox* plotBox() const { return plot_; }
    QComboBox* paletteBox() const { return palette_; }
    QWidget* control(int field) const;
    const TImageMapCache& mapCache() const { return cache_; }
    const TImageRedrawCounter& counter() const { return counter_; }
    const TDimInfo& axisX() const { return axisX_; }
    const TDimInfo& axisY() const { return axisY_; }
    QGroupBox* pizzaSettings() const { return pizza_; }
    ScanImageRendererPage* rendererPage() const { return rendererPage_; }
    QGroupBox* polarSettings() const { return polar_; }
    QString rangeText() const;

signals:
    // The pointer went to a point of the scan (a click on the image): the other views follow.
    void cursorRequested(double polar, double azimuth);

private:
    void build();
    QWidget* buildControls();
    void bind();
    void bindTag(QWidget* control, int field);
    void setHandler(int field, std::function<void()> handler);
    void projectionChanged();
    void tick();
    void compute(IProgress* progress);
    void drawColorBar(double minimum, double maximum);
    void showScanCursor();
    void pointerMoved(TImagePixel pixel);
    void pointerLeft();
    void imagePressed(TImagePixel pixel);
    void showViewer();
    void savePictureAsked();
    void copyPicture();
    void saveItxAsked();
    void exportRowWavesAsked();
    void angleIntegralAsked();
    void showError(const QString& text);

    TXPD& xpd_;
    IRegionViewHost& host_;
    TVokData binder_;
    std::vector<std::unique_ptr<IBoundControl>> controls_;
    std::map<int, QWidget*> fields_;
    TImageMapCache cache_;
    TImageRedrawCounter counter_;
    TDimInfo axisX_, axisY_;
    bool computed_ = false;
    int computeWidth_ = 0, computeHeight_ = 0;
    bool dontupdate_ = false;

    QTimer* timer_ = nullptr;
    ScanImageCanvas* canvas_ = nullptr;
    TRadioGroupBox* plot_ = nullptr;
    QTabWidget* range_ = nullptr;
    QLabel* dataMin_ = nullptr;
    QLabel* dataMax_ = nullptr;
    QLabel* xExtent_ = nullptr;
    QLabel* yExtent_ = nullptr;
    QComboBox* palette_ = nullptr;
    QPushButton* redraw_ = nullptr;
    QGroupBox* polar_ = nullptr;
    QGroupBox* pizza_ = nullptr;
    ScanImageRendererPage* rendererPage_ = nullptr;
};

} // namespace ordexa
