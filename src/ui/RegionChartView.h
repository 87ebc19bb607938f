#pragma once
// The spectra of one or several regions in one chart: each region's display wave in its colour, the
// energy axis captioned and, for binding energies, running from high to low.
#include <QWidget>

#include <vector>

class QCustomPlot;
class QLabel;
class QPushButton;

namespace ordexa {

class TXPSRegion;

class RegionChartView : public QWidget {
    Q_OBJECT
public:
    RegionChartView(std::vector<TXPSRegion*> regions, QWidget* parent = nullptr);

    const std::vector<TXPSRegion*>& regions() const { return regions_; }
    QCustomPlot* chart() const { return chart_; }
    // Draws the display waves again (after a measurement step or a change of the data).
    void redraw(bool rescale = true);
    // "Export ...": one region's display data named by its title, or every curve of the chart with
    // its colour, through the export dialogs. True when something was written.
    bool exportData();
    QPushButton* exportButton() const { return export_; }

private:
    std::vector<TXPSRegion*> regions_;
    QLabel* caption_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QPushButton* export_ = nullptr;
};

} // namespace ordexa
