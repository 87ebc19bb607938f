#pragma once
// The view of a chart item: its header (title and notes), the list of curve paths with each
// region's icon (paths that lead nowhere greyed), the legend text (one line per curve), and the graph
// of the visible regions with the chart's own options and legend lines. Delete removes curves with
// their legend lines, Space or a double click shows or hides a curve, F2 edits the paths.
#include "ui/GraphFrame.h"

#include <QWidget>

#include <set>

class QListWidget;
class QPlainTextEdit;

namespace ordexa {

class TExperimentChart;

class ChartItemView : public QWidget {
    Q_OBJECT
public:
    struct Host {
        GraphFrameHost graph;
        // Resolves a curve path (from the top level).
        std::function<TExperimentItem*(const std::string&)> resolve;
        // Selects these items in the tree.
        std::function<void(const std::vector<TExperimentItem*>&)> select;
    };
    ChartItemView(TExperimentChart& chart, Host host, QWidget* parent = nullptr);

    TExperimentChart& chart() const { return chart_; }
    GraphFrame* graph() const { return graph_; }
    QListWidget* curveList() const { return list_; }
    QPlainTextEdit* legendText() const { return legend_; }

    // Resolves the paths again and shows the visible regions.
    void display();
    void deleteSelectedCurves();
    void toggleSelectedCurves();
    // "Edit curves": the paths as one text, one per line.
    void setCurvePaths(const QString& text);
    void selectShownRegions();
    void selectSelectedRegion();

private:
    void change(const std::string& text, const StringList& curves, const StringList& legend);

    TExperimentChart& chart_;
    Host host_;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* legend_ = nullptr;
    GraphFrame* graph_ = nullptr;
    std::set<std::string> hidden_; // paths of the curves hidden in this view
    bool loading_ = false;
};

} // namespace ordexa
