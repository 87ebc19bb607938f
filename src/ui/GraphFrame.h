#pragma once
// The graph view: several spectra in one chart for comparison and quantification (the regions
// selected in the tree, a chart item's regions, or plain waves). The tool bar switches the display
// pipeline of GraphModel (logic/GraphModel.h); the chart shows each spectrum with its background,
// fitted peaks, filled areas, a label with its area or share, the common range and a measuring
// crosshair. Options persist in [GraphFrame], or in the chart item the view belongs to. The two tool
// bars with their switches and menus are a class of their own, GraphToolBar.
#include "ui/logic/GraphModel.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QCPItemStraightLine;
class QCustomPlot;
class QCPItemText;

namespace ordexa {

class ChartTools;
class GraphToolBar;
class TExperimentChart;
class TExperimentItem;
class TXPSRegion;

// What the graph asks of the window.
struct GraphFrameHost {
    // "Select Region" / "Deselect Region" of the curve menu.
    std::function<void(TExperimentItem*, bool select)> selectItem;
    // The path shown at the top of the curve menu.
    std::function<std::string(const TExperimentItem&)> itemPath;
    // Sets a region's data window to [x1, x2] as one step of undo (TWorkspace::setDataRange).
    std::function<void(TXPSRegion&, double x1, double x2, const std::string& text)> setDataRange;
    // "Set all items ..." over the items shown; true when something changed.
    std::function<bool(const std::vector<TExperimentItem*>&)> setAllItems;
    // "Fit all items ...": the fit window over the regions shown.
    std::function<void(const std::vector<TXPSRegion*>&)> fitAllItems;
    // The tree shows the node colour marks the graph set.
    std::function<void()> repaintTree;
};

class GraphFrame : public QWidget {
    Q_OBJECT
public:
    // `chartItem`: the chart item whose view this is (options and legend lines come from it).
    explicit GraphFrame(GraphFrameHost host, QWidget* parent = nullptr, TExperimentChart* chartItem = nullptr);
    ~GraphFrame() override;

    // The spectra: regions (with the chart item's legend lines) or plain waves with captions.
    void assignRegions(std::vector<TXPSRegion*> regions, std::vector<std::string> legend = {});
    void assignWaves(const std::vector<TWave>& waves, const std::vector<std::string>& captions);

    const std::vector<TXPSRegion*>& regions() const { return regions_; }
    GraphModel& model() { return model_; }
    QCustomPlot* chart() const { return chart_; }
    // Reads the regions again (after a measurement step, an undo) and draws.
    void redraw(bool rescale = true);
    // "Export ...": every curve with the labels, through the export dialogs.
    bool exportData();
    // The action of a tool-bar toggle or menu entry, by its option key or caption (tests).
    QAction* action(const QString& name) const;
    QComboBox* captionSelector() const;
    QComboBox* relativeSelector() const;
    // The texts of the labels as last drawn.
    QStringList labelTexts() const;
    // Takes back the node colour marks of the spectra shown (before the view goes, while its items
    // are still there).
    void clearNodeColors();
    // Everything after an option change: the pipeline, the chart, the stored options.
    void optionsChanged(bool backgrounds = true);
    // The two tool bars shown or hidden (a small cell of a grid of charts has no room for them).
    void setToolBarsVisible(bool on);
    bool toolBarsVisible() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadOptions();
    void saveOptions();
    void draw(bool rescale);
    void drawLabels();
    // Moves labels that stick out of the plot back inside it.
    void keepInsidePlot(const std::vector<QCPItemText*>& texts);
    void drawRangeMarks();
    void showAll();
    void updateReadout(double x, double y);
    void curveMenu(const QPoint& pos, int spectrum);
    int spectrumAt(const QPointF& pos) const;
    void markNodes();
    std::vector<TExperimentItem*> marked_;

    GraphFrameHost host_;
    TExperimentChart* chartItem_ = nullptr;
    std::vector<TXPSRegion*> regions_;
    std::vector<std::string> legend_;
    std::vector<TWave> waves_;
    std::vector<std::string> captions_;
    bool plainWaves_ = false;
    GraphModel model_;
    bool dontUpdate_ = false;

    GraphToolBar* toolBar_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    ChartTools* tools_ = nullptr;
    QCPItemStraightLine* crossV_ = nullptr;
    QCPItemStraightLine* crossH_ = nullptr;
    QStringList labels_;
    std::vector<int> mainGraphOf_; // the chart graph of each spectrum's main curve (-1: none)
    // Relative measuring: the reference point, NaN when off.
    double markX_, markY_;
    int drag_ = 0; // 0 none, 1 first range border, 2 second
};

} // namespace ordexa
