#pragma once
// The spectra of one or several regions in one chart: each region's display wave in its colour, the
// energy axis captioned and, for binding energies, running from high to low. The first region chooses
// the axis; a region on the other one is converted by its own excitation energy, or left out with a
// note in the legend when it has none. Curves that share a colour are drawn in distinct ones.
#include <QWidget>

#include <cstdint>
#include <vector>

class QCustomPlot;
class QLabel;
class QPushButton;

namespace ordexa {

class TXPSRegion;
class ChartTools;

// The colours the curves are drawn in: each its own, except where an earlier curve has it already;
// then the first colour of the colour table that no curve has taken yet.
std::vector<std::uint32_t> distinctCurveColors(const std::vector<std::uint32_t>& own);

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
    // The zoom that shows every curve (double-click, Home, "Zoom to all").
    void showAll();

    std::vector<TXPSRegion*> regions_;
    QLabel* caption_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    ChartTools* tools_ = nullptr;
    QPushButton* export_ = nullptr;
};

} // namespace ordexa
