#pragma once
// The graph view's two tool bars: the switches and menus of the display pipeline (range, smoothing,
// transmission, background, normalisation, waterfall, peaks, labels), the pointer readouts, Copy,
// Export and the "Menu" entries (copy as a chart item, Fit all, Set all, export the captions). A
// switch changes the GraphModel's options and hands the rest to the view (GraphFrame::optionsChanged).
#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QComboBox;
class QCustomPlot;
class QLabel;
class QMenu;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace ordexa {

class GraphFrame;
class GraphModel;
struct GraphFrameHost;

class GraphToolBar : public QObject {
    Q_OBJECT
public:
    // The bars are added to `layout` of the view.
    GraphToolBar(GraphFrame& frame, GraphModel& model, const GraphFrameHost& host, QVBoxLayout& layout);

    // Fills the bars; the options are loaded by then. Copy and the range menu act on `chart`.
    void build(QCustomPlot& chart);
    // The switches and selectors show the model's options.
    void syncControls();
    // The action of a switch or menu entry, by its option key or caption.
    QAction* action(const QString& name) const;
    QComboBox* captionSelector() const { return captionType_; }
    QComboBox* relativeSelector() const { return relType_; }
    // The pointer readouts: absolute, or relative to the mark (markX not NaN).
    void showReadout(double x, double y, double markX, double markY);
    void setVisible(bool on);
    bool isVisible() const;

private:
    QAction* toggle(const QString& key, const QString& caption, bool* option, bool backgrounds);
    QMenu* newMenu();
    QMenu* buildMenuMenu();
    QMenu* buildRangeMenu();
    QMenu* buildSmoothMenu();
    QMenu* buildBackgroundMenu();
    QMenu* buildNormalizeMenu();
    QMenu* buildWaterfallMenu();
    QMenu* buildFolderMenu();
    bool askNumber(const QString& title, const QString& prompt, double& value);
    void copyMultiviewItem();
    void copyRangeToRegions();

    GraphFrame& frame_;
    GraphModel& model_;
    const GraphFrameHost& host_;
    QCustomPlot* chart_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QToolBar* toolBar2_ = nullptr;
    QLabel* readoutX_ = nullptr;
    QLabel* readoutY_ = nullptr;
    QComboBox* captionType_ = nullptr;
    QComboBox* relType_ = nullptr;
    std::vector<QAction*> actions_;
    std::vector<QMenu*> menus_;
};

} // namespace ordexa
