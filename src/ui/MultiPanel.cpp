/*
 * Lays out one ChartItemView per chart in a square grid and keeps each cell told its size. The
 * constructor places the views row by row and gives every row and column equal stretch. Each
 * resize schedules fitCells, which hands every view the same cell size: the width and height
 * divided by the grid size.
 */
#include "ui/MultiPanel.h"

#include "data/ExperimentChart.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>

namespace ordexa {

int TMultiPanel::gridSize(int count) {
    // Example: 5 charts give ceil(2.236) = 3, a 3 by 3 grid; 4 give 2; 0 or fewer give 0.
    return count <= 0 ? 0 : int(std::ceil(std::sqrt(double(count))));
}

TMultiPanel::TMultiPanel(const std::vector<TExperimentChart*>& charts,
                         const std::function<ChartItemView::Host(TExperimentChart&)>& hostFor,
                         const std::function<QString(TExperimentChart&)>& title, QWidget* parent)
    : QWidget(parent) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(2);
    const int n = gridSize(int(charts.size()));
    for (int i = 0; i < int(charts.size()); ++i) {
        auto* view = new ChartItemView(*charts[std::size_t(i)], hostFor(*charts[std::size_t(i)]), this);
        view->setCellMode(title(*charts[std::size_t(i)]));
        view->graph()->clearNodeColors();
        // Filled row by row: with n = 3 the fifth chart (i = 4) goes to row 1, column 1.
        grid_->addWidget(view, i / n, i % n);
        cells_.push_back(view);
    }
    // Even cells, also where the last row is not full.
    for (int k = 0; k < n; ++k) {
        grid_->setRowStretch(k, 1);
        grid_->setColumnStretch(k, 1);
    }
}

void TMultiPanel::clearNodeColors() {
    for (ChartItemView* cell : cells_)
        cell->graph()->clearNodeColors();
}

void TMultiPanel::commitEdits() {
    for (ChartItemView* cell : cells_)
        cell->commitEdits();
}

void TMultiPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The cells have their new sizes once the layout has run.
    QTimer::singleShot(0, this, &TMultiPanel::fitCells);
}

void TMultiPanel::fitCells() {
    const int n = gridSize(int(cells_.size()));
    if (n == 0)
        return;
    const QSize cell(width() / n, height() / n);
    for (ChartItemView* view : cells_)
        view->fitCell(cell);
}

} // namespace ordexa
