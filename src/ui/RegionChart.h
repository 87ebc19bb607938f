#pragma once
// The region view's right side: the chart (spectrum, fit curves, analyzer window marks, the hatched
// working range, the smart-mode snapshot pattern, the note), the status strip below it (pointer
// position, area, range, " Set range", "View table", "View points") and the table of points. It
// draws the region it is given and reads the mouse; every change the mouse or the table asks for is
// the view's business (pick, beginRangeDrag, rangeDropped, rangeChosen, pointEdited).
#include "ui/logic/RegionChartLogic.h"
#include "waves/Wave.h"

#include <QObject>
#include <QString>

#include <functional>

class QCPGraph;
class QCustomPlot;
class QLabel;
class QMenu;
class QMouseEvent;
class QTableView;
class QToolButton;
class QWidget;

namespace ordexa {

class ChartTools;
class IRegionViewHost;
class PointTableModel;
class RegionChartDecor;
class TXPSRegion;

class RegionChart : public QObject {
    Q_OBJECT
public:
    // Fills `parent` (the view's right side) with the chart, the table and the strip.
    RegionChart(TXPSRegion& region, IRegionViewHost& host, QWidget* parent);

    TXPSRegion& region() const { return *region_; }
    // Shows another region (the chart's title; drawn by the next draw).
    void setRegion(TXPSRegion& region);

    // A click on the chart at x: true when a field waiting for a picked value took it.
    std::function<bool(double x)> pick;
    // A Ctrl-drag caught a range border: false refuses it; otherwise the view keeps the region's
    // state from before, for the step that rangeDropped makes.
    std::function<bool()> beginRangeDrag;
    std::function<void()> rangeDropped;

    // Draws `wave` as the spectrum curve (new counts during a measurement), thinned to what the
    // chart can show.
    void drawPeak(const TWave& wave);
    // The region's display data and its fit; then, once the view has settled the analyzer window,
    // the axes, the window's border marks, everything in view and the readouts (drawFrame).
    void drawData();
    void drawFrame();
    // Scales the axes to all the data (double-click, Home, "Zoom to all", every redraw).
    void showAllData();
    void showArea();
    void loadGrid();
    // "View table" and "View points" as last chosen.
    void loadToggles();
    // The entries of " Set range": each asks for the range through rangeChosen.
    void setFullRange();
    void setRangeByZoom();
    void typeRangeBorder(int border);
    // The chart's context menu entries (copy, save as PNG, SVG, PDF); false when the file cannot be
    // written.
    void copyChart();
    bool saveChart(const QString& fileName);

    QCustomPlot* plot() const { return plot_; }
    QCPGraph* spectrumSeries() const { return spectrum_; }
    QCPGraph* boundsSeries() const { return bounds_; }
    QTableView* table() const { return table_; }
    QToolButton* viewTableButton() const { return viewTable_; }
    QToolButton* viewPointsButton() const { return viewPoints_; }
    QLabel* areaLabel() const { return areaLabel_; }
    QLabel* rangeLabel() const { return rangeLabel_; }
    QLabel* positionLabel() const { return positionLabel_; }
    // The " Set range" menu as it opens (rebuilt each time).
    QMenu* setRangeMenu() const { return setRangeMenu_; }

signals:
    // The working range [x1, x2] was chosen by the entry `text`.
    void rangeChosen(double x1, double x2, const QString& text);
    // A cell of the table was typed in.
    void pointEdited(int row, int column, const QString& text);
    // "View points" was switched: the view draws again.
    void pointsToggled();

private:
    void buildChart(QWidget* parent);
    void buildTable(QWidget* parent);
    void buildStrip(QWidget* parent);
    void rebuildSetRangeMenu();
    void tableToggled(bool on);
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void released(QMouseEvent* event);

    TXPSRegion* region_;
    IRegionViewHost& host_;
    // The spectrum as last drawn (thinned); the border marks sit on it.
    TWave pW_;
    RangeDragger rangeDrag_;

    QCustomPlot* plot_ = nullptr;
    ChartTools* chartTools_ = nullptr;
    QCPGraph* spectrum_ = nullptr;
    QCPGraph* bounds_ = nullptr;
    QCPGraph* points_ = nullptr;
    RegionChartDecor* decor_ = nullptr;
    RegionChartDecor* overlay_ = nullptr;
    QLabel* positionLabel_ = nullptr;
    QLabel* areaLabel_ = nullptr;
    QLabel* rangeLabel_ = nullptr;
    QToolButton* setRangeButton_ = nullptr;
    QMenu* setRangeMenu_ = nullptr;
    QToolButton* viewTable_ = nullptr;
    QToolButton* viewPoints_ = nullptr;
    QTableView* table_ = nullptr;
    PointTableModel* tableModel_ = nullptr;
};

} // namespace ordexa
