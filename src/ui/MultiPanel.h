#pragma once
// TMultiPanel: several selected charts at once, in a square grid (ceil(sqrt(count)) rows and
// columns) that divides the area evenly, filled row by row. Each cell is the chart's view without
// its header and lists, titled with the chart's path; a cell too small for them loses the tool bars
// (below 450 by 300 pixels) and the left axis' labels (below 300 wide).
#include "ui/ChartItemView.h"

#include <QWidget>

#include <vector>

class QGridLayout;

namespace ordexa {

class TExperimentChart;

class TMultiPanel : public QWidget {
    Q_OBJECT
public:
    // `hostFor` gives the host of each chart's view; `title` its path.
    TMultiPanel(const std::vector<TExperimentChart*>& charts,
                const std::function<ChartItemView::Host(TExperimentChart&)>& hostFor,
                const std::function<QString(TExperimentChart&)>& title, QWidget* parent = nullptr);

    // Rows and columns of a grid of `count` cells.
    static int gridSize(int count);
    const std::vector<ChartItemView*>& cells() const { return cells_; }
    // Takes back the node colour marks of every cell's spectra (before the panel goes).
    void clearNodeColors();
    void commitEdits();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitCells();

    QGridLayout* grid_ = nullptr;
    std::vector<ChartItemView*> cells_;
};

} // namespace ordexa
