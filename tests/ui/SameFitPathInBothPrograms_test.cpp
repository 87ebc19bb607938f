// The fit window and ordexa-cli fit on one road: the window's FIT on a region gives the coefficients
// `fit` gives on the same region and model, and the window's Fit All over a scan gives every point the
// bits `fit-scan --start neighbour` gives, on all cores.
#include "data/SyntheticScan.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "ui/FitScanPoints.h"
#include "ui/FitView.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <bit>
#include <cstdint>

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

} // namespace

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
