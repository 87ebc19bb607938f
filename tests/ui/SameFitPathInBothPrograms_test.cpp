// The fit window and ordexa-cli fit on one road: the window's FIT on a region gives the coefficients
// `fit` gives on the same region and model, its Fit all over several regions gives each of them those
// coefficients (and runs beside the window, and stops), and the window's Fit All over a scan gives
// every point the bits `fit-scan --start neighbour` gives, on all cores.
#include "data/CommandStack.h"
#include "data/SyntheticScan.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "ui/FitRegionList.h"
#include "ui/FitScanPoints.h"
#include "ui/FitView.h"
#include "ui/MainWindow.h"
#include "ui/RegionOperations.h"
#include "ui/RegionView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QToolButton>

#include <bit>
#include <cstdint>
#include <functional>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

std::vector<std::uint64_t> bitsOf(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits;
    for (double v : values)
        bits.push_back(std::bit_cast<std::uint64_t>(v));
    return bits;
}

// Every point's area and fitted coefficients as bits, polar-major.
std::vector<std::uint64_t> scanBits(const TXPD& x) {
    std::vector<std::uint64_t> bits;
    for (int p = 0; p < x.getWaveCount(); ++p)
        for (int a = 0; a < x.getWaveCount(p); ++a)
            if (const TWave* w = x.getWaveByIndex(a, p, 0)) {
                bits.push_back(std::bit_cast<std::uint64_t>(w->area));
                for (double c : w->fitCoefs)
                    bits.push_back(std::bit_cast<std::uint64_t>(c));
            }
    return bits;
}

std::string cliIn(const fs::path& home, const std::string& args) {
    const CliResult r = runCommandLine("XDG_CONFIG_HOME='" + home.string() + "' XDG_DATA_HOME='" + home.string() +
                                       "' " + test::cliProgram() + " " + args + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
}

std::vector<double> coefsOf(const TXPSRegion& r) {
    std::vector<double> values;
    r.fitcurve.saveCoefs(values);
    return values;
}

// Two copies of the region fixture opened in the window.
struct TwoRegions {
    TestCore core{"fit-all-regions"};
    ScriptedPrompter prompter;
    MainWindow window{core.workspace()};
    fs::path files[2];
    TXPSRegion* regions[2] = {};

    TwoRegions() {
        window.setPrompter(&prompter);
        const fs::path fixture = fs::path(test::fixtures()) / "regions" / "c1s.xps";
        QStringList names;
        for (int k = 0; k < 2; ++k) {
            files[k] = core.folder() / (k == 0 ? "a.xps" : "b.xps");
            fs::copy_file(fixture, files[k]);
            names << QString::fromStdString(files[k].string());
        }
        window.openFiles(names, 0, false);
        int k = 0;
        for (TExperimentItem* item : window.model().allItems())
            if (auto* region = dynamic_cast<TXPSRegion*>(item); region && k < 2)
                regions[k++] = region;
    }
    ~TwoRegions() { window.setPrompter(nullptr); }
};

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST(SameFitPathInBothPrograms, TheWindowsFitAllOverRegionsGivesEachTheCoefficientsOfFit) {
    qtApp();
    TwoRegions w;
    ASSERT_NE(w.regions[0], nullptr);
    ASSERT_NE(w.regions[1], nullptr);
    TXPSRegion& a = *w.regions[0];
    TXPSRegion& b = *w.regions[1];
    w.window.openFitView(a);
    FitView* fit = w.window.fitView();
    ASSERT_NE(fit, nullptr);
    fit->assignRegions({&a, &b});
    fit->setMethod(QStringLiteral("lm"));
    // The second region's width follows its place in the list.
    b.fitcurve.setCoefCalc(2, "0.9 + 0.1*index");
    ASSERT_EQ(b.fitcurve.compileExpressions(), "");

    TCommandStack& history = *w.window.historyOf(a);
    const std::size_t steps = history.count();
    std::vector<TXPSRegion*> shown;
    QObject::connect(fit, &FitView::sourceChanged, fit, [&](TXPSRegion* r) {
        if (fit->regionList().fittingAll())
            shown.push_back(fit->region() == r ? r : nullptr);
    });
    fit->regionList().fitAll();
    // Started, not finished: the window goes on while the regions are fitted.
    EXPECT_TRUE(fit->fitting());
    ASSERT_TRUE(waitUntil([&] { return !fit->fitting(); }, 60000));
    // Each region was the one shown when its values came.
    EXPECT_EQ(shown, (std::vector<TXPSRegion*>{&a, &b}));
    EXPECT_DOUBLE_EQ(*b.fitcurve.getCoef(2), 1.1);
    // One step for each region.
    EXPECT_EQ(history.undoText(), "Fit (lm)");
    EXPECT_EQ(history.count(), steps + 2);
    EXPECT_TRUE(fit->logText().contains(QStringLiteral("Fit all: 2 of 2 regions fitted"))) << fit->logText().toStdString();

    // The workspace's fit of each region on its own, as ordexa-cli fit runs it: the same bits.
    TWorkspace batch(w.core.core());
    TFitRequest request;
    request.method = &levenbergMarquardtFitMethod();
    auto& aAlone = static_cast<TXPSRegion&>(batch.open(w.files[0]));
    batch.fitRegion(aAlone, request);
    auto& bAlone = static_cast<TXPSRegion&>(batch.open(w.files[1]));
    bAlone.fitcurve.setCoefCalc(2, "0.9 + 0.1*index");
    bAlone.fitcurve.setVariable("index", 2);
    batch.fitRegion(bAlone, request);
    EXPECT_EQ(bitsOf(coefsOf(a)), bitsOf(coefsOf(aAlone)));
    EXPECT_EQ(bitsOf(a.DispData.fitCoefs), bitsOf(aAlone.DispData.fitCoefs));
    EXPECT_EQ(bitsOf(coefsOf(b)), bitsOf(coefsOf(bAlone)));

    // And the batch tool's own lines, digit for digit.
    const StringList lines = splitLines(cliIn(w.core.folder(), "fit '" + w.files[0].string() + "' 'C 1s' --method lm"));
    const std::vector<double> byWindow = coefsOf(a);
    ASSERT_GE(lines.size(), byWindow.size());
    for (std::size_t g = 0; g < byWindow.size(); ++g)
        EXPECT_EQ(lines[g].substr(0, lines[g].find('\t', lines[g].find('\t') + 1)),
                  a.fitcurve.getCoefExp(int(g)) + "\t" + formatGeneral(byWindow[g]));
}

TEST(SameFitPathInBothPrograms, FitAllOverRegionsStopsAfterTheRegionInProgress) {
    qtApp();
    TwoRegions w;
    ASSERT_NE(w.regions[1], nullptr);
    TXPSRegion& a = *w.regions[0];
    TXPSRegion& b = *w.regions[1];
    const std::vector<double> bBefore = coefsOf(b);
    TCommandStack& history = *w.window.historyOf(a);
    const std::size_t steps = history.count();
    w.window.openFitView(a);
    FitView* fit = w.window.fitView();
    ASSERT_NE(fit, nullptr);
    fit->assignRegions({&a, &b});
    fit->setMethod(QStringLiteral("lm"));
    QToolButton* button = nullptr;
    for (QToolButton* t : fit->regionList().bar()->findChildren<QToolButton*>())
        if (t->text() == QStringLiteral("Fit all"))
            button = t;
    ASSERT_NE(button, nullptr);

    // STOP as soon as the first region's values are stored.
    QObject::connect(fit, &FitView::sourceChanged, fit, [&](TXPSRegion* r) {
        if (r == &a && button->text() == QStringLiteral("STOP"))
            button->click();
    });
    button->click();
    EXPECT_EQ(button->text(), QStringLiteral("STOP"));
    ASSERT_TRUE(waitUntil([&] { return !fit->fitting(); }, 60000));
    EXPECT_EQ(button->text(), QStringLiteral("Fit all"));
    EXPECT_EQ(history.count(), steps + 1);
    EXPECT_NE(bitsOf(coefsOf(a)), bitsOf(bBefore));
    EXPECT_EQ(bitsOf(coefsOf(b)), bitsOf(bBefore));
    EXPECT_TRUE(fit->logText().contains(QStringLiteral("Fit all: 1 of 2 regions fitted, stopped")))
        << fit->logText().toStdString();
    // Nothing stays locked: the second region can be fitted now.
    fit->regionList().select(1);
    ASSERT_TRUE(fit->startFit());
    ASSERT_TRUE(fit->waitForFit(60000));
    EXPECT_EQ(history.count(), steps + 2);
}

// While Fit all works through the list, a region still waiting for its turn is held by the fit: the
// region view refuses to change it and says so, not that it is being measured.
TEST(SameFitPathInBothPrograms, ARegionWaitingInFitAllIsRefusedAsBeingFitted) {
    qtApp();
    TwoRegions w;
    ASSERT_NE(w.regions[1], nullptr);
    TXPSRegion& a = *w.regions[0];
    TXPSRegion& b = *w.regions[1];
    b.Title = "Waiting";
    w.window.openFitView(a);
    FitView* fit = w.window.fitView();
    ASSERT_NE(fit, nullptr);
    fit->assignRegions({&a, &b});
    fit->setMethod(QStringLiteral("lm"));
    const std::vector<double> bBefore = coefsOf(b);
    const TWave bData = b.DispData;
    std::vector<std::string> refusals;
    bool tried = false;
    // As the first region's values come, the second one has not started.
    QObject::connect(fit, &FitView::sourceChanged, fit, [&](TXPSRegion* r) {
        if (tried || r != &a || !fit->regionList().fittingAll())
            return;
        tried = true;
        w.window.selectItem(&b);
        w.window.updateViews();
        auto* view = qobject_cast<RegionView*>(w.window.currentView());
        ASSERT_NE(view, nullptr);
        const std::size_t shown = w.prompter.messages.size();
        view->operations().subtractBackground();
        view->operations().formulaCorrection();
        refusals.assign(w.prompter.messages.begin() + std::ptrdiff_t(shown), w.prompter.messages.end());
    });
    fit->regionList().fitAll();
    ASSERT_TRUE(waitUntil([&] { return !fit->fitting(); }, 60000));
    ASSERT_TRUE(tried);
    EXPECT_EQ(refusals, (std::vector<std::string>(2, "\"Waiting\" is being fitted. Stop the fit first.")));
    // Fit all went on to it afterwards; nothing else changed its data.
    EXPECT_TRUE(fit->logText().contains(QStringLiteral("Fit all: 2 of 2 regions fitted"))) << fit->logText().toStdString();
    EXPECT_NE(bitsOf(coefsOf(b)), bitsOf(bBefore));
    EXPECT_EQ(bitsOf(b.DispData.Y), bitsOf(bData.Y));
}

TEST(SameFitPathInBothPrograms, TheWindowsFitGivesTheCoefficientsOfFit) {
    qtApp();
    TestCore core("same-fit-path");
    const fs::path file = fs::path(test::fixtures()) / "regions" / "c1s.xps";
    ScriptedPrompter prompter;
    MainWindow window(core.workspace());
    window.setPrompter(&prompter);
    window.openFiles({QString::fromStdString(file.string())}, 0, false);
    ASSERT_EQ(window.model().roots().size(), 1u);
    auto& region = static_cast<TXPSRegion&>(*window.model().roots().front()->child(0));
    window.openFitView(region);
    FitView* fit = window.fitView();
    ASSERT_NE(fit, nullptr);
    fit->setMethod(QStringLiteral("lm"));
    ASSERT_TRUE(fit->startFit());
    ASSERT_TRUE(fit->waitForFit(60000));
    std::vector<double> byWindow;
    region.fitcurve.saveCoefs(byWindow);

    // The workspace as ordexa-cli drives it, in this process: the same bits.
    TWorkspace batch(core.core());
    auto& same = static_cast<TXPSRegion&>(batch.open(file));
    TFitRequest request;
    request.method = &levenbergMarquardtFitMethod();
    batch.fitRegion(same, request);
    std::vector<double> byWorkspace;
    same.fitcurve.saveCoefs(byWorkspace);
    EXPECT_EQ(bitsOf(byWindow), bitsOf(byWorkspace));
    EXPECT_EQ(bitsOf(region.DispData.fitCoefs), bitsOf(same.DispData.fitCoefs));

    // And the batch tool's own lines, digit for digit.
    const StringList lines = splitLines(cliIn(core.folder(), "fit '" + file.string() + "' 'C 1s' --method lm"));
    ASSERT_GE(lines.size(), byWindow.size());
    for (std::size_t g = 0; g < byWindow.size(); ++g)
        EXPECT_EQ(lines[g].substr(0, lines[g].find('\t', lines[g].find('\t') + 1)),
                  region.fitcurve.getCoefExp(int(g)) + "\t" + formatGeneral(byWindow[g]));
    window.setPrompter(nullptr);
}

TEST(SameFitPathInBothPrograms, TheWindowsFitAllOverAScanIsFitScanBitForBit) {
    qtApp();
    TestCore core("same-fit-scan");
    SyntheticScan shape;
    shape.rows = 4;
    shape.points = 40;
    const fs::path file = core.folder() / "map.xpd";
    shape.make()->saveToFile(file, TSaveForm::text);

    ScriptedPrompter prompter;
    MainWindow window(core.workspace());
    window.setPrompter(&prompter);
    window.openFiles({QString::fromStdString(file.string())}, 0, false);
    ASSERT_EQ(window.model().roots().size(), 1u);
    auto* scan = dynamic_cast<TXPD*>(window.model().roots().front()->child(0));
    ASSERT_NE(scan, nullptr);
    window.openFitView(*scan->getRegion(0));
    FitView* fit = window.fitView();
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->scan(), scan);
    fit->setMethod(QStringLiteral("lm"));
    fit->scanPoints().fitPoints(false);
    EXPECT_FALSE(fit->fitting());
    // Taken now: the batch fit below reports to the window's progress display, whose events let the
    // scan's views, free again, cache the quantity they show in the points' areas.
    const auto windowBits = scanBits(*scan);

    TWorkspace batch(core.core());
    auto& same = static_cast<TXPD&>(batch.open(file));
    TScanFitOptions options;
    options.method = &levenbergMarquardtFitMethod();
    options.start = TScanFitStart::neighbour;
    options.threads = 1;
    const TScanFitReport report = batch.fitScan(same, options);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(windowBits, scanBits(same));

    // The batch tool's lines carry the window's values.
    const StringList lines =
        splitLines(cliIn(core.folder(), "fit-scan '" + file.string() + "' '' --method lm --start neighbour"));
    ASSERT_EQ(lines.size(), std::size_t(shape.rows * shape.points) + 1);
    const TWave& last = *scan->getWaveByIndex(shape.points - 1, shape.rows - 1, 0);
    std::string expected;
    for (double c : last.fitCoefs)
        expected += "\t" + formatGeneral(c);
    EXPECT_TRUE(lines.back().ends_with(expected)) << lines.back();
    window.setPrompter(nullptr);
}
