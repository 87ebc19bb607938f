// What the fit window holds and the rest of the program: a scan point's Evaluate field knows the
// point's angles and energies as the scan's point values do, an acquisition does not start on what a
// fit runs on and makes the window let go of what it only shows, and a deleted region that lives on
// in the undo history is no longer held by the window when the history frees it.
#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "ui/AcquisitionControl.h"
#include "ui/FitRegionList.h"
#include "ui/FitScanPoints.h"
#include "ui/FitView.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/FitLogic.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <cmath>

using namespace ordexa;
using namespace ordexa::test;

namespace {

struct ScanWindow {
    struct App {
        App() { qtApp(); }
    } app;
    TestCore folders{"fitholds"};
    ScriptedPrompter prompter;
    MainWindow window{folders.workspace()};
    TXPD* scan = nullptr;
    TXPSRegion* region = nullptr;

    ScanWindow() {
        window.setPrompter(&prompter);
        window.show();
        window.openFiles({QString::fromStdString(std::string(test::fixtures() + "/scans/map-acq.xpd"))}, 0, false);
        if (window.model().roots().size() != 1)
            return;
        for (TExperimentItem* item = window.model().roots().front().get(); item && !scan;) {
            if (item->kind() == ItemKind::XPD)
                scan = static_cast<TXPD*>(item);
            else
                item = item->childCount() ? item->child(0) : nullptr;
        }
        if (scan)
            region = static_cast<TXPSRegion*>(scan->child(0));
    }
    ~ScanWindow() {
        if (FitView* fit = window.fitView())
            fit->waitForFit(60000);
        prompter.answers = {true};
        window.close();
        window.setPrompter(nullptr);
    }
};

QString evaluated(FitView& fit, const QString& text) {
    auto* field = fit.findChild<QLineEdit*>(QStringLiteral("evaluate"));
    if (!field)
        return QStringLiteral("no field");
    field->setText(text);
    return fit.evaluateResult();
}

} // namespace

// The same expression in the Evaluate field and as the scan's point value gives the same number at
// every point shown, names of the model and of the point together.
TEST(FitViewHolds, EvaluateOnAScanPointKnowsThePointsVariables) {
    ScanWindow w;
    ASSERT_NE(w.scan, nullptr);
    ASSERT_NE(w.region, nullptr);
    TXPD& scan = *w.scan;
    const char* expression = "Pol * 1000 + Az + hv / 1e6 + Ebind / 1e9 + area * 0";
    struct Point {
        int az, pol;
    };
    for (const Point p : {Point{1, 0}, Point{2, 2}, Point{0, 1}}) {
        scan.az = p.az;
        scan.pol = p.pol;
        w.window.openFitView(*w.region);
        FitView* fit = w.window.fitView();
        ASSERT_NE(fit, nullptr);
        ASSERT_EQ(fit->scan(), &scan);
        const QString shown = evaluated(*fit, QString::fromLatin1(expression));

        scan.setPointExpression(expression, scan.reg);
        TWave* spectrum = scan.getWaveByIndex(p.az, p.pol, scan.reg);
        ASSERT_NE(spectrum, nullptr);
        spectrum->area = TWave::NaN; // not the cached value: computed now
        const double value = scan.getPoint(p.az, p.pol, scan.reg, -1, 0);
        scan.fitExp.reset();
        ASSERT_FALSE(std::isnan(value));
        EXPECT_EQ(shown.toStdString(), formatGeneral(value)) << p.az << "," << p.pol;
        const double expected = scan.getPolAngle(p.pol) * 1000 + scan.getAzAngle(p.az);
        EXPECT_NEAR(shown.toDouble(), expected, 0.01);
    }
}

// Start on the scan the window fits, or on its region, is refused with the message the tree commands
// give; once the fit is over the acquisition starts, and the window lets go of the point spectra it
// showed first.
TEST(FitViewHolds, AnAcquisitionDoesNotStartOnWhatIsBeingFitted) {
    ScanWindow w;
    ASSERT_NE(w.scan, nullptr);
    w.scan->az = 1;
    w.scan->pol = 1;
    w.window.openFitView(*w.region);
    FitView* fit = w.window.fitView();
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->scan(), w.scan);
    AcquisitionControl& acq = w.window.acquisition();
    acq.connectAnalyzer("Simulation");
    ASSERT_EQ(acq.acqState(), AcqState::Idle);

    for (TExperimentItem* target : {static_cast<TExperimentItem*>(w.scan), static_cast<TExperimentItem*>(w.region)}) {
        w.prompter.messages.clear();
        w.prompter.questions.clear();
        // The fit's end comes back through the event loop: until then the fit runs.
        ASSERT_TRUE(fit->startFit());
        ASSERT_TRUE(fit->fitting());
        w.window.selectItem(target);
        acq.start();
        EXPECT_EQ(acq.acqState(), AcqState::Idle) << target->Title;
        ASSERT_EQ(w.prompter.messages.size(), 1u);
        EXPECT_EQ(w.prompter.messages[0], "This item is being fitted. Stop the fit first.");
        EXPECT_TRUE(w.prompter.questions.empty()); // refused before asking to discard anything
        ASSERT_TRUE(fit->waitForFit(60000));
        EXPECT_EQ(fit->scan(), w.scan);
    }

    // No fit runs: the measurement of the region may start, and the window no longer shows the
    // scan's spectra it replaces.
    w.prompter.messages.clear();
    w.prompter.answers = {true}; // measure again, discarding the data
    w.window.selectItem(w.region);
    acq.start();
    EXPECT_TRUE(w.prompter.messages.empty());
    QTRY_VERIFY_WITH_TIMEOUT(acq.acqState() >= AcqState::Running, 5000);
    EXPECT_EQ(fit->scan(), nullptr);
    EXPECT_EQ(fit->region(), nullptr);
    EXPECT_FALSE(fit->startFit());
    acq.stop();
    QTRY_COMPARE_WITH_TIMEOUT(acq.acqState(), AcqState::Idle, 30000);
    acq.disconnectAnalyzer();
}

// The window lets go of a region when it is deleted (the delete command keeps it for undo); undo
// brings it back to be fitted again, a second delete lets go again, and when the history at last frees it (the document closed)
// nothing in the window refers to it: the window goes on with another document.
TEST(FitViewHolds, ADeletedRegionKeptForUndoIsNotHeldByTheWindow) {
    qtApp();
    TestCore folders("fitundo");
    ScriptedPrompter prompter;
    MainWindow window(folders.workspace());
    window.setPrompter(&prompter);
    window.show();
    auto document = [&](const std::string& title) {
        auto doc = std::make_unique<TExperimentFile>();
        doc->Title = title;
        auto region = std::make_unique<TXPSRegion>();
        region->Title = "C 1s";
        for (int i = 0; i < 121; ++i) {
            const double x = 290 - 0.05 * i;
            region->DispData.add(x, 100 + 1000 * std::exp(-std::pow((x - 287) / 0.6, 2)));
        }
        TExperimentItem* r = doc->addChild(std::move(region));
        window.model().addRoot(std::move(doc));
        return static_cast<TXPSRegion*>(r);
    };
    TXPSRegion* region = document("First");
    TExperimentItem* first = window.documentOf(*region);
    window.openFitView(*region);
    FitView* fit = window.fitView();
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->region(), region);
    auto addGauss = [&] {
        for (QAction* a : fit->addButton()->menu()->actions())
            if (a->text() == QStringLiteral("Gaussian"))
                a->trigger();
    };
    addGauss();
    ASSERT_EQ(region->fitcurve.peakCount(), 1);

    window.selectItem(region);
    window.deleteSelected();
    ASSERT_FALSE(window.model().contains(region));
    EXPECT_EQ(fit->region(), nullptr);
    EXPECT_EQ(fit->logic().model(), nullptr);

    // Back by undo: it can be fitted again.
    window.undo();
    ASSERT_TRUE(window.model().contains(region));
    EXPECT_EQ(fit->region(), nullptr);
    window.openFitView(*region);
    ASSERT_EQ(fit->region(), region);
    EXPECT_EQ(region->fitcurve.peakCount(), 1);
    fit->setMethod(QStringLiteral("lm"));
    ASSERT_TRUE(fit->startFit());
    ASSERT_TRUE(fit->waitForFit(60000));
    EXPECT_NEAR(region->fitcurve.getPeak(0)->coefs[0], 287, 0.05);
    // Deleted again (the fit's step of undo ended the redo of the first delete): the history holds it.
    window.selectItem(region);
    window.deleteSelected();
    ASSERT_FALSE(window.model().contains(region));
    EXPECT_EQ(fit->region(), nullptr);
    EXPECT_EQ(fit->logic().model(), nullptr);

    // The history frees the region with its document; the window works on.
    ASSERT_TRUE(window.closeDocument(first, false));
    TXPSRegion* other = document("Second");
    window.openFitView(*other);
    ASSERT_EQ(fit->region(), other);
    addGauss();
    ASSERT_TRUE(fit->startFit());
    ASSERT_TRUE(fit->waitForFit(60000));
    EXPECT_NEAR(other->fitcurve.getPeak(0)->coefs[0], 287, 0.05);

    prompter.answers = {true};
    window.close();
    window.setPrompter(nullptr);
}

// Several regions taken after a scan's points: the window lets go of the scan, its point bar goes and
// a change of a region's model records no point fits of the scan.
TEST(FitViewHolds, SeveralRegionsAfterAScanLeaveNothingOfTheScan) {
    ScanWindow w;
    ASSERT_NE(w.scan, nullptr);
    w.window.openFitView(*w.region);
    FitView* fit = w.window.fitView();
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->scan(), w.scan);
    ASSERT_TRUE(fit->scanPoints().bar()->isVisible());

    auto doc = std::make_unique<TExperimentFile>();
    doc->Title = "Regions";
    std::vector<TXPSRegion*> regions;
    for (const char* title : {"C 1s", "O 1s"}) {
        auto region = std::make_unique<TXPSRegion>();
        region->Title = title;
        for (int i = 0; i < 41; ++i)
            region->DispData.add(290 - 0.1 * i, 100 + i);
        regions.push_back(static_cast<TXPSRegion*>(doc->addChild(std::move(region))));
    }
    w.window.model().addRoot(std::move(doc));
    fit->assignRegions(regions);
    ASSERT_EQ(fit->region(), regions[0]);
    EXPECT_EQ(fit->scan(), nullptr);
    EXPECT_FALSE(fit->scanPoints().bar()->isVisible());
    EXPECT_TRUE(fit->regionList().bar()->isVisible());
    EXPECT_FALSE(fit->holds(*w.scan, [&](const TExperimentItem* shown) { return shown == w.scan; }));

    fit->addComponent(6);
    ASSERT_EQ(regions[0]->fitcurve.peakCount(), 1);
    TCommandStack* history = w.window.historyOf(*regions[0]);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->count(), 1u);
    w.window.stepHistoryOf(*regions[0], false);
    EXPECT_EQ(regions[0]->fitcurve.peakCount(), 0);
}
