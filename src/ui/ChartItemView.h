#pragma once
// The view of a chart item: its header (title and notes), the list of curve paths with each
// region's icon (paths that lead nowhere greyed), the legend text (one line per curve), and the graph
// of the visible regions with the chart's own options and legend lines. Delete removes curves with
// their legend lines, Space or a double click shows or hides a curve, F2 edits the paths.
#include "data/ChartCommand.h"
#include "data/TreeCommands.h"
#include "ui/GraphFrame.h"

#include <QWidget>

#include <optional>
#include <set>

class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace ordexa {

class ItemView;
class TExperimentChart;
class TWorkspace;

class ChartItemView : public QWidget {
    Q_OBJECT
public:
    struct Host {
        GraphFrameHost graph;
        // Resolves a curve path (from the top level).
        std::function<TExperimentItem*(const std::string&)> resolve;
        // Selects these items in the tree.
        std::function<void(const std::vector<TExperimentItem*>&)> select;
        // The workspace whose actions change the chart, and the window's way to run one: an error
        // is shown to the user and the Edit menu follows. Without them the view changes nothing.
        TWorkspace* workspace = nullptr;
        std::function<bool(TExperimentItem&, const std::function<bool()>&)> runAction;
    };
    ChartItemView(TExperimentChart& chart, Host host, QWidget* parent = nullptr);

    TExperimentChart& chart() const { return chart_; }
    GraphFrame* graph() const { return graph_; }
    QListWidget* curveList() const { return list_; }
    QPlainTextEdit* legendText() const { return legend_; }

    // Resolves the paths again and shows the visible regions.
    void display();
    // What was typed in the header and the legend since the last step becomes one step of undo.
    void commitEdits();
    // As a cell of a grid of charts: the graph alone under `title`, without the header and the lists.
    void setCellMode(const QString& title);
    // The cell's size decides: the tool bars need 450 by 300 pixels, the left axis' labels 300 wide.
    void fitCell(QSize size);
    QLabel* cellTitle() const { return cellTitle_; }
    void deleteSelectedCurves();
    void toggleSelectedCurves();
    // "Edit curves": the paths as one text, one per line.
    void setCurvePaths(const QString& text);
    void selectShownRegions();
    void selectSelectedRegion();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void legendTyped();
    void commitLegend();
    void showGraph();
    // Runs a workspace action on the chart (what was typed before is a step of its own, and the
    // earlier one) and shows the lists again.
    void change(const std::function<bool(TWorkspace&)>& action);

    TExperimentChart& chart_;
    Host host_;
    QListWidget* list_ = nullptr;
    QWidget* lists_ = nullptr;
    QLabel* cellTitle_ = nullptr;
    ItemView* header_ = nullptr;
    QPlainTextEdit* legend_ = nullptr;
    // The lists as they were before the legend was first typed in, until that is recorded.
    std::optional<TChartLists> legendBefore_;
    GraphFrame* graph_ = nullptr;
    std::set<std::string> hidden_; // paths of the curves hidden in this view
    bool loading_ = false;
};

} // namespace ordexa
