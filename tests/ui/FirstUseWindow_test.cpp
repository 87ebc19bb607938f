// What a new user meets first in the main window: the binary form offered in Save As and made only on
// an explicit yes, Save All without an error after a cancelled dialog, several regions on one chart
// (each on the chart's energy axis, in colours of their own), a click inside a multi-selection, the
// title naming the document, and the chart's zoom reset, cursor read-out and right-click menu.
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "support/TextLines.h"
#include "ui/ChartTools.h"
#include "ui/DocumentActions.h"
#include "ui/MainWindow.h"
#include "ui/TreeActions.h"
#include "ui/GraphFrame.h"
#include "ui/WavePlot.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <qcustomplot.h>

#include <cstring>

using namespace ordexa;
using namespace ordexa::test;

namespace {

QString q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

struct RegionSpec {
    const char* title;
    bool binding;
    double excitation;
    std::uint32_t color;
    double x0; // first energy of five, 0.5 eV apart
};

// A document of measured regions, five points each, peaking in the middle.
std::filesystem::path writeDocument(const std::filesystem::path& file, const std::vector<RegionSpec>& specs) {
    TExperimentFile doc;
    doc.Title = "Mixed";
    for (const RegionSpec& s : specs) {
        auto r = std::make_unique<TXPSRegion>();
        r->Title = s.title;
        r->AxisBind = s.binding;
        r->EExcit = s.excitation;
        r->color = TColor(s.color);
        for (int i = 0; i < 5; ++i)
            r->DispData.add(s.x0 + 0.5 * i, i == 2 ? 100 : 10);
        doc.addChild(std::move(r));
    }
    doc.saveToTxtFile(file);
    return file;
}

struct WindowFixture {
    WindowFixture() {
        qtApp();
        window = std::make_unique<MainWindow>(folders.workspace());
        window->setPrompter(&prompter);
        window->resize(900, 600);
        window->show();
    }
    ~WindowFixture() {
        window->setPrompter(nullptr);
        window.reset();
    }
    TExperimentItem* open(const std::filesystem::path& file) {
        window->openFiles({q(file)}, 0, false);
        const ItemList& roots = window->model().roots();
        return roots.empty() ? nullptr : roots.back().get();
    }
    void select(const std::vector<TExperimentItem*>& items) {
        window->selectItem(items.front());
        for (std::size_t i = 1; i < items.size(); ++i)
            window->tree()->selectionModel()->select(window->model().indexFromItem(items[i]),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window->updateViews();
    }
    TestCore folders{"first-window"};
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
};

// The file dialog: the named type, the file, OK.
ModalStep saveWithType(const QString& filter, const QString& file) {
    return [filter, file](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(d, nullptr) << "expected a file dialog";
        ASSERT_TRUE(d->nameFilters().contains(filter)) << d->nameFilters().join(", ").toStdString();
        d->selectNameFilter(filter);
        d->selectFile(file);
        QMetaObject::invokeMethod(d, "accept");
    };
}

ModalStep cancelDialog() {
    return [](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); };
}

const std::vector<RegionSpec> kMixed = {
    {"C 1s", true, 1253.6, 0x0000FF, 283},
    {"C 1s kinetic", false, 1253.6, 0x0000FF, 1253.6 - 286}, // the same colour, the other axis
    {"O 1s kinetic", false, 0, 0x008000, 700},               // kinetic without an excitation energy
};

} // namespace

TEST(FirstUseWindow, SaveAsOffersTheBinaryFormAndMakesALossyOneOnlyOnAYes) {
    WindowFixture f;
    TExperimentItem* doc = f.open(writeDocument(f.folders.folder() / "m.exp", {{"C 1s", true, 1253.6, 0, 283}}));
    ASSERT_NE(doc, nullptr);
    const auto target = f.folders.folder() / "b.exp";
    const QString binary = QStringLiteral("Binary experiment (*.exp)");

    // No: nothing written, and no error either.
    f.prompter.answers = {false};
    {
        ModalScript script({saveWithType(binary, q(target))});
        bool cancelled = false;
        EXPECT_FALSE(f.window->documentActions().saveAs(doc, &cancelled));
        EXPECT_TRUE(cancelled);
        EXPECT_EQ(script.pending(), 0u);
    }
    ASSERT_EQ(f.prompter.questions.size(), 1u);
    EXPECT_NE(f.prompter.questions[0].find("would drop the points of 1 region (\"C 1s\")"), std::string::npos)
        << f.prompter.questions[0];
    EXPECT_TRUE(f.prompter.messages.empty());
    EXPECT_FALSE(std::filesystem::exists(target));

    // Yes: the binary container.
    f.prompter.answers = {true};
    {
        ModalScript script({saveWithType(binary, q(target))});
        EXPECT_TRUE(f.window->documentActions().saveAs(doc));
    }
    EXPECT_EQ(readFileBytes(target).substr(0, 6), "BINEXP");
    // The text form, as before, asks nothing.
    const auto text = f.folders.folder() / "t.exp";
    f.prompter.questions.clear();
    {
        ModalScript script({saveWithType(QStringLiteral("Experiment (*.exp)"), q(text))});
        EXPECT_TRUE(f.window->documentActions().saveAs(doc));
    }
    EXPECT_TRUE(f.prompter.questions.empty());
    EXPECT_EQ(readFileBytes(text).substr(0, 8), "[Folder]");
}

TEST(FirstUseWindow, SaveAllAfterACancelledDialogReportsNoError) {
    WindowFixture f;
    ASSERT_NE(f.window->treeActions().insertNew(entry("Experiment File")), nullptr);
    f.window->tree()->setFocus(); // the title editor closes
    ModalScript script({cancelDialog()});
    f.window->documentActions().saveAll();
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_TRUE(f.prompter.messages.empty()) << f.prompter.messages.front();
}

TEST(FirstUseWindow, RegionsOnTheOtherEnergyAxisAreConvertedOrLeftOutWithANote) {
    WindowFixture f;
    TExperimentItem* doc = f.open(writeDocument(f.folders.folder() / "mixed.exp", kMixed));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->childCount(), 3u);
    f.select({doc->child(0), doc->child(1), doc->child(2)});
    auto* view = qobject_cast<GraphFrame*>(f.window->currentView());
    ASSERT_NE(view, nullptr);
    QCustomPlot* chart = view->chart();
    ASSERT_EQ(chart->graphCount(), 3);
    EXPECT_EQ(chart->xAxis->label(), QStringLiteral("Binding energy (eV)"));

    // The kinetic C 1s lands on 284 .. 286 eV binding energy, its peak at 285.
    const QCPGraph* converted = chart->graph(1);
    EXPECT_TRUE(converted->name().endsWith(QStringLiteral("C 1s kinetic (converted from kinetic energy)")))
        << converted->name().toStdString();
    ASSERT_EQ(converted->data()->size(), 5);
    for (auto it = converted->data()->constBegin(); it != converted->data()->constEnd(); ++it) {
        EXPECT_GE(it->key, 284 - 1e-9);
        EXPECT_LE(it->key, 286 + 1e-9);
        if (it->value == 100) {
            EXPECT_NEAR(it->key, 285, 1e-9);
        }
    }
    // Without an excitation energy there is no binding energy: left out, and the legend says why.
    EXPECT_TRUE(chart->graph(2)->data()->isEmpty());
    EXPECT_FALSE(chart->graph(2)->visible());
    EXPECT_TRUE(chart->graph(2)->name().endsWith(
        QStringLiteral("O 1s kinetic (not shown: kinetic energy without an excitation energy)")))
        << chart->graph(2)->name().toStdString();
    EXPECT_TRUE(chart->legend->visible());
    // The x range is the binding regions' own, not stretched to raw kinetic numbers.
    EXPECT_LE(chart->xAxis->range().upper, 300);

    // Two red curves: the second gets another colour on the chart; the region keeps its own.
    EXPECT_EQ(chart->graph(0)->pen().color(), colorFromRgbLow(0x0000FF));
    EXPECT_NE(chart->graph(1)->pen().color(), chart->graph(0)->pen().color());
    EXPECT_NE(chart->graph(2)->pen().color(), chart->graph(1)->pen().color());
    EXPECT_EQ(doc->child(1)->color, TColor(0x0000FF));
}

TEST(FirstUseWindow, DistinctColoursKeepTheFirstCurvesOwnAndAvoidEveryUsedOne) {
    // Red, red, black, red: the first red stays; the others take colours no other curve has.
    const std::vector<std::uint32_t> colors = distinctCurveColors({0x0000FF, 0x0000FF, 0x000000, 0x0000FF});
    ASSERT_EQ(colors.size(), 4u);
    EXPECT_EQ(colors[0], 0x0000FFu);
    for (std::size_t i = 0; i < colors.size(); ++i)
        for (std::size_t j = i + 1; j < colors.size(); ++j)
            EXPECT_NE(colors[i], colors[j]) << i << " " << j;
    // Colours already distinct are left alone.
    EXPECT_EQ(distinctCurveColors({0x0000FF, 0x008000}), (std::vector<std::uint32_t>{0x0000FF, 0x008000}));
}

TEST(FirstUseWindow, AClickInsideAMultiSelectionSelectsThatItemAlone) {
    WindowFixture f;
    TExperimentItem* doc = f.open(writeDocument(f.folders.folder() / "mixed.exp", kMixed));
    ASSERT_NE(doc, nullptr);
    f.select({doc->child(0), doc->child(1)});
    ASSERT_EQ(f.window->selectedItems().size(), 2u);
    QTreeView* tree = f.window->tree();
    const QRect rect = tree->visualRect(f.window->model().indexFromItem(doc->child(1)));
    ASSERT_TRUE(rect.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    // Past the tree's delay for renaming and the window's for updating its views.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    ASSERT_EQ(f.window->selectedItems().size(), 1u);
    EXPECT_EQ(f.window->selectedItems().front(), doc->child(1));
    // Selecting is all the click does: no title editor opens.
    for (QWidget* editor : tree->viewport()->findChildren<QLineEdit*>())
        EXPECT_FALSE(editor->isVisible());
}

TEST(FirstUseWindow, TheTitleNamesTheSelectedDocumentsFile) {
    WindowFixture f;
    TExperimentItem* first = f.open(writeDocument(f.folders.folder() / "first.exp", {{"A", true, 1253.6, 0, 283}}));
    TExperimentItem* second = f.open(writeDocument(f.folders.folder() / "second.exp", {{"B", true, 1253.6, 0, 283}}));
    ASSERT_TRUE(first && second);
    f.window->selectItem(first->child(0));
    f.window->updateViews();
    EXPECT_TRUE(f.window->windowTitle().contains(QStringLiteral("first.exp"))) << f.window->windowTitle().toStdString();
    f.window->selectItem(second);
    f.window->updateViews();
    EXPECT_TRUE(f.window->windowTitle().contains(QStringLiteral("second.exp")));
    EXPECT_FALSE(f.window->windowTitle().contains(QStringLiteral("first.exp")));
    EXPECT_TRUE(f.window->windowTitle().startsWith(QStringLiteral("Ordexa ")));
}

TEST(FirstUseWindow, TheChartResetsItsZoomShowsTheCursorAndOffersCopyAndSave) {
    WindowFixture f;
    TExperimentItem* doc = f.open(writeDocument(f.folders.folder() / "mixed.exp", kMixed));
    ASSERT_NE(doc, nullptr);
    f.select({doc->child(0), doc->child(1)});
    auto* view = qobject_cast<GraphFrame*>(f.window->currentView());
    ASSERT_NE(view, nullptr);
    QCustomPlot* chart = view->chart();
    const QCPRange all = chart->xAxis->range();

    // Double-click and Home both bring back the whole data after a zoom.
    chart->xAxis->setRange(284, 284.5);
    QTest::mouseDClick(chart, Qt::LeftButton, {}, chart->rect().center());
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, all.lower);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().upper, all.upper);
    chart->xAxis->setRange(284, 284.5);
    QTest::keyClick(chart, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(chart->xAxis->range().lower, all.lower);

    // The cursor's position in chart units, in the status bar.
    const QPoint at = chart->rect().center();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), chart->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    EXPECT_EQ(f.window->statusBar()->currentMessage(), ChartTools::cursorText(*chart, at.x(), at.y()));
    EXPECT_TRUE(f.window->statusBar()->currentMessage().startsWith(QStringLiteral("X = 28")))
        << f.window->statusBar()->currentMessage().toStdString();

    // The right-click menu, and what Copy data puts on the clipboard.
    auto* tools = chart->findChild<ChartTools*>();
    ASSERT_NE(tools, nullptr);
    QMenu menu;
    tools->fillMenu(menu);
    QStringList texts;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Zoom to all", "Copy", "Save image (PNG, SVG, PDF) ...", "Copy data"}));
    menu.actions().last()->trigger();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 6);
    // The graph names each curve by its folder and title.
    EXPECT_EQ(lines[0], QStringLiteral("[Mixed] C 1s"));
    EXPECT_EQ(lines[1], QStringLiteral("283\t10"));
    EXPECT_EQ(lines[3], QStringLiteral("284\t100"));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("\n[Mixed] C 1s kinetic (converted")));

    // Each picture form as its extension names it.
    struct Case {
        const char* name;
        const char* head;
    } cases[] = {{"c.png", "\x89PNG"}, {"c.svg", "<?xml"}, {"c.pdf", "%PDF"}};
    for (const Case& c : cases) {
        const auto file = f.folders.folder() / c.name;
        EXPECT_TRUE(saveChartImage(*chart, q(file), QStringLiteral("Mixed"))) << c.name;
        EXPECT_EQ(readFileBytes(file).substr(0, std::strlen(c.head)), c.head) << c.name;
    }
}
