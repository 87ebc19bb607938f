// The graph view in the window: three selected regions normalised, stacked, quantified, copied and saved.
#include "data/ExperimentChart.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/TextLines.h"
#include "ui/ChartItemView.h"
#include "ui/FitRegionList.h"
#include "ui/FitView.h"
#include "ui/GraphFrame.h"
#include "ui/ItemView.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <qcustomplot.h>

#include <cstdlib>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Three regions of five points 0.5 eV apart (10, 10, 100, 10, 10), area coefficients 1, 2 and 3.
std::filesystem::path writeThree(const std::filesystem::path& file) {
    TExperimentFile doc;
    doc.Title = "Doc";
    const char* titles[] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
        auto r = std::make_unique<TXPSRegion>();
        r->Title = titles[k];
        r->AreaMult = k + 1;
        r->color = colorizeColor(k);
        for (int i = 0; i < 5; ++i)
            r->DispData.add(284 + 0.5 * i, i == 2 ? 100 : 10);
        doc.addChild(std::move(r));
    }
    doc.saveToTxtFile(file);
    return file;
}

double maxOf(const QCPGraph* g) {
    double m = -1e300;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
        m = std::max(m, it->value);
    return m;
}

// A window showing "Doc" with the three regions of writeThree; the prompter answers for it.
struct ThreeWindow {
    explicit ThreeWindow(const char* tag) : core(tag) {
        window.setPrompter(&prompter);
        window.resize(1200, 700);
        window.show();
        window.openFiles({QString::fromStdString(writeThree(core.folder() / "three.exp").string())}, 0, false);
        doc = window.model().roots().front().get();
    }
    ~ThreeWindow() { window.setPrompter(nullptr); }
    TestCore core;
    ScriptedPrompter prompter;
    MainWindow window{core.workspace()};
    TExperimentItem* doc = nullptr;
};

} // namespace

TEST(GraphFrame, ThreeRegionsNormalisedStackedQuantifiedAndCopiedAsSvg) {
    qtApp();
    ThreeWindow w("graph-frame");
    MainWindow& window = w.window;
    ASSERT_EQ(window.model().roots().size(), 1u);
    TExperimentItem* doc = w.doc;
    window.selectItem(doc->child(0));
    for (std::size_t i = 1; i < 3; ++i)
        window.tree()->selectionModel()->select(window.model().indexFromItem(doc->child(i)),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.updateViews();
    auto* graph = qobject_cast<GraphFrame*>(window.currentView());
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->model().count(), 3);
    // The tree marks each region in its curve's colour while the graph shows it.
    EXPECT_EQ(doc->child(1)->nodeColor, TColor(graph->model().info(1).color));

    graph->action(QStringLiteral("Zero"))->trigger(); // zero background: area = trapezoid sum
    graph->action(QStringLiteral("Normalize to maximum"))->trigger();
    graph->action(QStringLiteral("Waterfall gap - normal"))->trigger();
    graph->captionSelector()->setCurrentIndex(1); // "Area"
    emit graph->captionSelector()->activated(1);
    graph->relativeSelector()->setCurrentIndex(1); // "Relative %, 100% = All"
    emit graph->relativeSelector()->activated(1);

    // Areas by hand: 0.5 * (10 + 55 + 55 + 10) = 65, times 1, 2, 3: 65 + 130 + 195 = 390.
    const QStringList labels = graph->labelTexts();
    EXPECT_EQ(labels, (QStringList{"[Doc] A (16.7 %)", "[Doc] B (33.3 %)", "[Doc] C (50 %)"}));
    // Normalised to 1, then lifted by 0, 1 and 2 steps of half the height (1 - 0.1).
    QCustomPlot* chart = graph->chart();
    ASSERT_GE(chart->graphCount(), 3);
    EXPECT_NEAR(maxOf(chart->graph(0)), 1, 1e-12);
    EXPECT_NEAR(maxOf(chart->graph(1)), 1.45, 1e-12);
    EXPECT_NEAR(maxOf(chart->graph(2)), 1.9, 1e-12);

    // The options are kept for the next graph.
    EXPECT_EQ(getDefault("GraphFrame", "NormalizeHow", 0), 4);
    EXPECT_TRUE(getDefault("GraphFrame", "Waterfall", false));

    graph->action(QStringLiteral("Copy to clipboard as Metafile"))->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("[Doc] C (50 %)"));

    // Saved as the type chosen for a name typed without an extension (it was a PNG under ".png").
    {
        ModalScript script({chooseFile(QString::fromStdString((w.core.folder() / "graph").string()),
                                       QStringLiteral("SVG (*.svg)"))});
        graph->action(QStringLiteral("Save to file ..."))->trigger();
        EXPECT_EQ(script.pending(), 0u);
    }
    EXPECT_NE(readFileBytes(w.core.folder() / "graph.svg").find("[Doc] C (50 %)"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(w.core.folder() / "graph.png"));

    if (const char* shot = std::getenv("ORDEXA_GRAPH_SHOT")) {
        graph->action(QStringLiteral("Fill peaks"))->trigger();
        window.grab().save(QString::fromLocal8Bit(shot));
    }
}

TEST(GraphFrame, AChartItemShowsItsVisibleRegionsWithItsLegendAndOwnOptions) {
    qtApp();
    ThreeWindow w("graph-chart");
    MainWindow& window = w.window;
    TExperimentItem* doc = w.doc;
    auto chartItem = std::make_unique<TExperimentChart>();
    chartItem->Title = "Chart";
    chartItem->curves = {"[Doc]\\A", "[Doc]\\nowhere", "[Doc]\\C"};
    chartItem->legend = {"first", "none", "third"};
    chartItem->graphOptions = {"Waterfall=True", "ShowFolder=False"};
    auto* chart = static_cast<TExperimentChart*>(doc->addChild(std::move(chartItem)));
    window.model().itemChanged(doc);
    window.selectItem(chart);
    window.updateViews();
    auto* view = qobject_cast<ChartItemView*>(window.currentView());
    ASSERT_NE(view, nullptr);
    GraphModel& m = view->graph()->model();
    ASSERT_EQ(m.count(), 2);
    EXPECT_EQ(m.info(0).title, "\"first\" A");
    EXPECT_EQ(m.info(1).title, "\"third\" C");
    // The chart's own options, not the settings'.
    EXPECT_TRUE(m.options.waterfall);
    EXPECT_EQ(view->curveList()->count(), 3);
    EXPECT_EQ(view->curveList()->item(1)->foreground().color(), QColor(Qt::gray));

    // Hiding a curve shows the others; deleting one takes its legend line along, as one undo step.
    view->curveList()->setCurrentRow(0);
    view->toggleSelectedCurves();
    EXPECT_EQ(view->graph()->model().count(), 1);
    view->toggleSelectedCurves();
    view->deleteSelectedCurves();
    EXPECT_EQ(chart->curves, (StringList{"[Doc]\\nowhere", "[Doc]\\C"}));
    EXPECT_EQ(chart->legend, (StringList{"none", "third"}));
    window.undo();
    EXPECT_EQ(chart->curves.size(), 3u);
    EXPECT_EQ(chart->legend.front(), "first");

    // The legend follows the typing; what was typed there, and the header's new title, are one
    // step of undo each, and the document shows as changed.
    QPlainTextEdit* legend = view->legendText();
    legend->setFocus();
    legend->moveCursor(QTextCursor::End);
    QTest::keyClicks(legend, QStringLiteral(" peak"));
    EXPECT_EQ(chart->legend.back(), "third peak");
    EXPECT_EQ(view->graph()->model().info(1).title, "\"third peak\" C");
    auto* header = view->findChild<ItemView*>();
    ASSERT_NE(header, nullptr);
    header->titleEdit()->setFocus();
    QTest::keyClicks(header->titleEdit(), QStringLiteral(" 2"));
    EXPECT_EQ(chart->Title, "Chart 2");
    window.undo();
    EXPECT_EQ(chart->Title, "Chart");
    EXPECT_EQ(chart->legend.back(), "third peak");
    EXPECT_TRUE(window.isChanged(*doc));
    window.undo();
    EXPECT_EQ(chart->legend.back(), "third");
}

TEST(GraphFrame, FitAllItemsOpensTheFitWindowOverTheRegionsShownAndTheGraphShowsTheFitsAfterIt) {
    qtApp();
    ThreeWindow w("graph-fit-all");
    MainWindow& window = w.window;
    TExperimentItem* doc = w.doc;
    window.setSelection({doc->child(2), doc->child(0)}, doc->child(2));
    window.updateViews();
    auto* graph = qobject_cast<GraphFrame*>(window.currentView());
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->model().count(), 2);
    graph->model().options.showFit = true;

    QAction* fitAll = graph->action(QStringLiteral("Fit all items ..."));
    ASSERT_NE(fitAll, nullptr);
    ASSERT_TRUE(fitAll->isEnabled());
    fitAll->trigger();
    FitView* fit = window.fitView();
    ASSERT_NE(fit, nullptr);
    EXPECT_TRUE(fit->isVisible());
    // Several regions, in the graph's order, the first one shown.
    const std::vector<TXPSRegion*> shown = graph->model().regions();
    EXPECT_EQ(fit->regionList().regions(), shown);
    EXPECT_EQ(fit->region(), shown.front());

    // A peak put into the first region's model by the fit window is one step of the document's undo;
    // the graph shows it once the window closes.
    fit->addComponent(0);
    ASSERT_GT(shown.front()->fitcurve.peakCount(), 0);
    if (const char* shot = std::getenv("ORDEXA_FIT_ALL_SHOT"))
        fit->grab().save(QString::fromLocal8Bit(shot));
    EXPECT_TRUE(window.isChanged(*doc));
    fit->close();
    QApplication::processEvents();
    ASSERT_EQ(window.currentView(), graph);
    ASSERT_EQ(graph->model().count(), 2);
    EXPECT_FALSE(graph->model().info(0).peaks.empty());
    EXPECT_TRUE(graph->model().info(1).peaks.empty());

    window.undo();
    EXPECT_EQ(shown.front()->fitcurve.peakCount(), 0);
    EXPECT_TRUE(graph->model().info(0).peaks.empty());
}
