// The main window's entries beyond the documents: several charts as a grid, the list of windows
// (Window menu, F5, F6 / Shift+F6), Help from the README built into the program, and the Edit
// menu's "After mouse move/copy: insert log into Notes".
#include "data/ExperimentChart.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "ui/ChartItemView.h"
#include "ui/FitView.h"
#include "ui/GraphFrame.h"
#include "ui/HelpWindow.h"
#include "ui/MainWindow.h"
#include "ui/MultiPanel.h"
#include "ui/ToolWindows.h"
#include "ui/TreeActions.h"
#include "ui/WindowMenus.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/HelpText.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <qcustomplot.h>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// Turns a filesystem path into the QString form that openFiles takes, going through its
// std::string form.
QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Makes sure the Qt application exists, then builds a MainWindow over the test core's workspace,
// sends its prompts to the scripted prompter and shows it at 1000 x 700; the destructor detaches
// the prompter before destroying the window.
struct Window {
    Window() {
        qtApp();
        window = std::make_unique<MainWindow>(core.workspace());
        window->setPrompter(&prompter);
        window->resize(1000, 700);
        window->show();
    }
    ~Window() {
        window->setPrompter(nullptr);
        window.reset();
    }
    // Finds the menu-bar entry whose text equals title exactly, including any ampersand in it, and
    // returns its menu, or nullptr when no entry matches.
    QMenu* menu(const QString& title) const {
        for (QAction* a : window->menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }
    // Declared before window, so it is built first and destroyed after it; the window is built on
    // this core's workspace.
    TestCore core{"entries"};
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

// Doc { Data { r0, r1 }, Chart 1 .. Chart `charts` (each showing both regions) }.
std::filesystem::path writeCharts(const std::filesystem::path& file, int charts) {
    TExperimentFile doc;
    doc.Title = "Charts";
    auto data = std::make_unique<TExperimentFolder>();
    data->Title = "Data";
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<TXPSRegion>();
        r->Title = "r" + std::to_string(i);
        for (int k = 0; k < 20; ++k)
            r->DispData.add(280 + k * 0.5, 100 + (i + 1) * 30 * std::exp(-(k - 10) * (k - 10) / 8.0));
        data->addChild(std::move(r));
    }
    doc.addChild(std::move(data));
    for (int c = 1; c <= charts; ++c) {
        auto chart = std::make_unique<TExperimentChart>();
        chart->Title = "Chart " + std::to_string(c);
        // Curves are named by bracketed paths of titles, so they must match the document title
        // "Charts" and the folder title "Data" set above.
        chart->curves = {"[Charts]\\[Data]\\r0", "[Charts]\\[Data]\\r1"};
        doc.addChild(std::move(chart));
    }
    // Returns the same path, so the call can be passed straight to openFiles.
    doc.saveToTxtFile(file);
    return file;
}

} // namespace

TEST(MainWindowEntries, SeveralChartsShowAsASquareGridOfTheirGraphs) {
    // gridSize gives the side of the smallest square grid that holds n cells: 4 fits 2 x 2, 5
    // needs 3 x 3, 10 needs 4 x 4.
    EXPECT_EQ(TMultiPanel::gridSize(1), 1);
    EXPECT_EQ(TMultiPanel::gridSize(4), 2);
    EXPECT_EQ(TMultiPanel::gridSize(5), 3);
    EXPECT_EQ(TMultiPanel::gridSize(10), 4);

    Window w;
    // A larger window gives the grid cells more room; the checks below compare against whatever
    // size the panel actually gets.
    w.window->resize(1300, 900);
    w.window->openFiles({q(writeCharts(w.core.folder() / "charts.exp", 5))}, 0, false);
    TExperimentItem* doc = w.window->model().roots().back().get();
    std::vector<TExperimentItem*> charts;
    // Children 1 to 5 are the charts; child 0 is the Data folder.
    for (std::size_t i = 1; i <= 5; ++i)
        charts.push_back(doc->child(i));
    // With several charts selected, a multi-panel is shown instead of one displayed item, so
    // dispItem is null.
    w.window->setSelection(charts, charts.front());
    w.window->updateViews();
    auto* panel = qobject_cast<TMultiPanel*>(w.window->currentView());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(w.window->dispItem(), nullptr);
    ASSERT_EQ(panel->cells().size(), 5u);
    // Flushes pending layout requests, so the panel and its cells have their final geometry before
    // positions are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // Five charts give a 3 x 3 grid, as gridSize(5) showed.
    const int n = 3;
    const QSize cellSize(panel->width() / n, panel->height() / n);
    // Cell i sits at column i % 3 and row i / 3, so cell 4 is at column 1, row 1; the 10 px
    // tolerance absorbs rounding and spacing.
    for (std::size_t i = 0; i < 5; ++i) {
        ChartItemView* cell = panel->cells()[i];
        ASSERT_NE(cell->cellTitle(), nullptr);
        EXPECT_EQ(cell->cellTitle()->text(), QStringLiteral("[Charts]\\Chart %1").arg(i + 1));
        EXPECT_EQ(cell->graph()->regions().size(), 2u);
        // Filled row by row in a 3 x 3 grid.
        EXPECT_LT(std::abs(cell->x() - int(i % n) * panel->width() / n), 10) << i;
        EXPECT_LT(std::abs(cell->y() - int(i / n) * panel->height() / n), 10) << i;
        // Tool bars show only when the cell is at least 450 x 300; y tick labels show only when it
        // is at least 300 wide.
        EXPECT_EQ(cell->graph()->toolBarsVisible(), cellSize.width() >= 450 && cellSize.height() >= 300);
        EXPECT_EQ(cell->graph()->chart()->yAxis->tickLabels(), cellSize.width() >= 300);
    }
    shot(w.window.get(), "chart-grid");

    // What a cell keeps by its size.
    struct Case {
        QSize size;
        bool toolBars, labels;
    };
    // The cases test each threshold from both sides: 449 wide or 299 high drops the tool bars, and
    // 299 wide drops the tick labels; height alone never affects the labels.
    ChartItemView* cell = panel->cells()[0];
    for (const Case& c : {Case{{450, 300}, true, true}, Case{{449, 600}, false, true}, Case{{800, 299}, false, true},
                          Case{{300, 200}, false, true}, Case{{299, 500}, false, false}}) {
        // fitCell is called directly with each size, apart from the panel's own layout.
        cell->fitCell(c.size);
        EXPECT_EQ(cell->graph()->toolBarsVisible(), c.toolBars) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(cell->graph()->chart()->yAxis->tickLabels(), c.labels) << c.size.width() << "x" << c.size.height();
    }

    // Deleting a chart shown in the grid takes the grid away.
    w.window->closeDocument(doc, false);
    EXPECT_EQ(w.window->currentView(), nullptr);
}

TEST(MainWindowEntries, ToolWindowsAreListedInTheOrderTheyOpenedAndCycleRound) {
    Window w;
    ToolWindows& tools = w.window->toolWindows();
    QWidget a(w.window.get(), Qt::Tool), b(w.window.get(), Qt::Tool);
    a.setWindowTitle(QStringLiteral("Manipulator"));
    b.setWindowTitle(QStringLiteral("Fitting: C 1s"));
    auto* inside = new QLabel(QStringLiteral("panel"), &b);
    auto* bLayout = new QVBoxLayout(&b);
    bLayout->addWidget(inside);
    // b is tracked before a, and the list follows that order after the main window, which comes
    // first.
    tools.track(&b);
    tools.track(&a);
    b.show();
    a.show();
    EXPECT_EQ(tools.windows(), (QVector<QWidget*>{w.window.get(), &b, &a}));
    // next steps through the list and wraps around: forward from the main window gives b, forward
    // from a (the last) returns to the main window, and backward from the main window gives a.
    EXPECT_EQ(tools.next(w.window.get(), true), &b);
    EXPECT_EQ(tools.next(&a, true), w.window.get());
    EXPECT_EQ(tools.next(w.window.get(), false), &a);

    QMenu* windowMenu = w.menu(QStringLiteral("Window"));
    ASSERT_NE(windowMenu, nullptr);
    // Making the main window active and emitting aboutToShow lets the menu rebuild its entries;
    // the active window's entry is the checked one, marked here with " *".
    QApplication::setActiveWindow(w.window.get());
    emit windowMenu->aboutToShow();
    QStringList entries;
    for (QAction* act : windowMenu->actions())
        entries << act->text() + (act->isChecked() ? QStringLiteral(" *") : QString());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].endsWith(QStringLiteral(" *")));
    // The entries after the main window keep the tracked order, b then a.
    EXPECT_EQ(entries[1], QStringLiteral("Fitting: C 1s"));
    EXPECT_EQ(entries[2], QStringLiteral("Manipulator"));

    // F5: the tool window to its title bar and back, with what it holds.
    const QSize size = b.size();
    // Collapsing hides the contents and shrinks the window to under 5 px high; expanding brings
    // back the exact earlier size.
    tools.toggleCollapsed(&b);
    EXPECT_TRUE(tools.isCollapsed(&b));
    EXPECT_TRUE(inside->isHidden());
    EXPECT_LT(b.height(), 5);
    tools.toggleCollapsed(&b);
    EXPECT_FALSE(inside->isHidden());
    EXPECT_EQ(b.size(), size);
    tools.toggleCollapsed(w.window.get()); // the main window stays as it is
    EXPECT_FALSE(tools.isCollapsed(w.window.get()));

    // Closed windows leave the list, and come back at its end when opened again.
    b.hide();
    // Hiding b removes it from the list; showing it again appends it after a.
    EXPECT_EQ(tools.windows(), (QVector<QWidget*>{w.window.get(), &a}));
    b.show();
    EXPECT_EQ(tools.windows(), (QVector<QWidget*>{w.window.get(), &a, &b}));
}

TEST(MainWindowEntries, TheFitWindowIsOneOfTheToolWindows) {
    Window w;
    w.window->openFiles({q(std::filesystem::path(test::fixtures()) / "regions" / "c1s.xps")}, 0, false);
    ASSERT_EQ(w.window->model().roots().size(), 1u);
    TExperimentItem* item = w.window->model().roots().front().get();
    // Descends through first children until a region turns up, or stops at nullptr at a leaf that
    // is not a region.
    while (item && item->kind() != ItemKind::Region)
        item = item->childCount() ? item->child(0) : nullptr;
    ASSERT_NE(item, nullptr);
    auto* region = static_cast<TXPSRegion*>(item);
    w.window->selectItem(region);
    w.window->openFitView(*region);
    FitView* fit = w.window->fitView();
    ASSERT_NE(fit, nullptr);
    ASSERT_TRUE(fit->isVisible());
    ToolWindows& tools = w.window->toolWindows();
    // The fit window is in the list as soon as it opens, with no explicit track call in this test.
    EXPECT_EQ(tools.windows(), (QVector<QWidget*>{w.window.get(), fit}));
    EXPECT_EQ(tools.next(w.window.get(), true), fit); // F6 from the main window
    fit->hide();
    EXPECT_EQ(tools.windows(), (QVector<QWidget*>{w.window.get()}));
}

TEST(MainWindowEntries, HelpShowsTheReadmesUserSectionsFromInsideTheProgram) {
    // The sample README mixes sections kept for users with ones that are dropped; the fenced block
    // checks that a "##" line inside code is not taken for a heading.
    const QString readme = QStringLiteral(
        "# Ordexa\n\nIntro.\n\n## The two commands\n\n    make run\n\n## The main window\n\nTree and views.\n\n"
        "```\n## not a heading\n```\n\n## Folders\n\n    src/ui\n\n## ordexa-cli\n\nBatch.\n\n## Fuzzing\n\nlibFuzzer.\n");
    const QString user = helpUserSections(readme);
    // Kept: "The main window" and "ordexa-cli"; dropped: "The two commands", "Folders" and
    // "Fuzzing"; the text before the first heading ("Intro.") stays.
    EXPECT_EQ(helpHeadings(user), (QStringList{"The main window", "ordexa-cli"}));
    EXPECT_TRUE(user.contains(QStringLiteral("Intro.")));
    EXPECT_TRUE(user.contains(QStringLiteral("## not a heading")));
    EXPECT_FALSE(user.contains(QStringLiteral("make run")));
    EXPECT_FALSE(user.contains(QStringLiteral("libFuzzer")));

    Window w;
    ASSERT_FALSE(HelpWindow::builtInReadme().isEmpty());
    // showHelp(false) opens Help on the built-in README; its contents list is the headings of the
    // kept sections.
    HelpWindow* help = w.window->menus().showHelp(false);
    ASSERT_NE(help, nullptr);
    QStringList contents;
    for (int i = 0; i < help->contents()->count(); ++i)
        contents << help->contents()->item(i)->text();
    EXPECT_TRUE(contents.contains(QStringLiteral("The main window")));
    EXPECT_TRUE(contents.contains(QStringLiteral("Settings and files")));
    EXPECT_FALSE(contents.contains(QStringLiteral("Benchmarks")));
    EXPECT_FALSE(contents.contains(QStringLiteral("Fuzzing")));
    // "How to use Help" is added as the last entry of the contents.
    EXPECT_EQ(contents.back(), QStringLiteral("How to use Help"));
    EXPECT_TRUE(help->showSection(QStringLiteral("The main window")));
    // showSection puts the text cursor on the heading's own block.
    EXPECT_EQ(help->text()->textCursor().block().text(), QStringLiteral("The main window"));
    // The browser does not follow links by itself.
    EXPECT_FALSE(help->text()->openLinks());
    shot(help, "help");
    // How to Use Help is the same window at its own section.
    EXPECT_EQ(w.window->menus().showHelp(true), help);
    EXPECT_EQ(help->text()->textCursor().block().text(), QStringLiteral("How to use Help"));
}

TEST(MainWindowEntries, TheLogIntoNotesTickDecidesWhetherAMoveIsNoted) {
    Window w;
    QAction* tick = w.window->menus().logMoveIntoNotesAction();
    ASSERT_NE(tick, nullptr);
    EXPECT_TRUE(tick->isChecked()); // on by default
    w.window->openFiles({q(writeCharts(w.core.folder() / "moves.exp", 2))}, 0, false);
    TExperimentItem* doc = w.window->model().roots().back().get();
    TExperimentItem* data = doc->child(0);

    tick->setChecked(false);
    // Toggling the action stores its state in the "Ordexa"/"LogMoveIntoNotes" setting; giving
    // getDefault the opposite fallback shows that the stored value is read, not the default.
    EXPECT_FALSE(getDefault("Ordexa", "LogMoveIntoNotes", true));
    TExperimentItem* chart = doc->child(1);
    // Moves Chart 1 into the Data folder; with the tick off, no note is added.
    ASSERT_TRUE(w.window->treeActions().dropItem(chart, data, false));
    EXPECT_TRUE(chart->Notes.empty());

    tick->setChecked(true);
    EXPECT_TRUE(getDefault("Ordexa", "LogMoveIntoNotes", false));
    // Once Chart 1 has moved, Chart 2 becomes the document's child 1.
    TExperimentItem* second = doc->child(1);
    ASSERT_TRUE(w.window->treeActions().dropItem(second, data, false));
    ASSERT_FALSE(second->Notes.empty());
    // rfind with position 0 tests for a prefix, so the first note must start with "Moved from".
    EXPECT_EQ(second->Notes.front().rfind("Moved from", 0), 0u) << second->Notes.front();
}
