// The EDAC view of an imported EDAC simulation over several energies (offscreen): the intensity at the
// cursor and averaged over a cone, against the energies the region titles give, in region order; a
// title without an energy; only multi-energy EDAC scans show the view.
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "ui/BoundControls.h"
#include "ui/MainWindow.h"
#include "ui/ScanEdacView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/ScanViews.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ScanWindowSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QAbstractButton>
#include <QSpinBox>
#include <qcustomplot.h>

using namespace ordexa;
using namespace ordexa::test;

namespace {

struct EdacWindow {
    explicit EdacWindow(const char* file) : core("edac-view") {
        qtApp();
        window = std::make_unique<MainWindow>(core.workspace());
        window->setPrompter(&prompter);
        prompter.answers = {false}; // "Normalize?": the values as the file has them
        if (ScanView* view = showScanOf(*window, test::fixtures() + "/scans/" + file, scan))
            edac = view->edacView();
    }
    ~EdacWindow() {
        window->setPrompter(nullptr);
        window.reset();
    }
    std::vector<double> ys() const { return edac->dependence().Y; }
    TestCore core;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
    TXPD* scan = nullptr;
    ScanEdacView* edac = nullptr;
};

} // namespace

// cu-energy.pd, first order: at 100 eV polar 0 gives 1 (azimuth 0) and 2 (180), polar 10 gives 2
// and 3; at 200 eV each is one more.
TEST(ScanEdacView, IntensityAgainstEnergyAtTheCursorAndOverACone) {
    EdacWindow w("cu-energy.pd");
    ASSERT_NE(w.scan, nullptr);
    ASSERT_EQ(w.scan->regionCount(), 2);
    ASSERT_NE(w.edac, nullptr);
    EXPECT_EQ(w.edac->dependence().X, (std::vector<double>{100, 200}));
    EXPECT_EQ(w.ys(), (std::vector<double>{1, 2})); // the cursor at polar 0, azimuth 0
    ASSERT_EQ(w.edac->chart()->graphCount(), 1);
    EXPECT_EQ(w.edac->chart()->graph(0)->dataCount(), 2);
    EXPECT_EQ(w.edac->chart()->graph(0)->pen().color(), QColor(Qt::red));

    // The cursor moves: the point values follow.
    w.scan->setFrmVar(frPol, TFrmValue(10.0));
    w.scan->setFrmVar(frAz, TFrmValue(180.0));
    w.edac->cursorChanged();
    EXPECT_EQ(w.ys(), (std::vector<double>{3, 4}));

    // "Area": the solid-angle weighted mean of the polar rows within the half-width (row 0 weighs
    // 0.25, row 1 weighs 1): half-width 0 takes row 0 alone, 10 both rows.
    w.edac->acceptanceBox()->findChildren<QAbstractButton*>()[1]->click();
    EXPECT_EQ(w.ys(), (std::vector<double>{1.5, 2.5}));
    w.edac->halfWidthBox()->setValue(10);
    ASSERT_EQ(w.ys().size(), 2u);
    EXPECT_DOUBLE_EQ(w.ys()[0], (0.25 * (1 + 2) + 2 + 3) / 2.5);
    EXPECT_DOUBLE_EQ(w.ys()[1], (0.25 * (2 + 3) + 3 + 4) / 2.5);
    EXPECT_EQ(w.edac->exportName(), w.scan->Title + "_IE");
    w.edac->resize(700, 300);
    shot(w.edac, "scan-edac-view");

    // A title that names no energy: no curve, and the status bar says why.
    w.scan->getRegion(1)->Title = "EDAC x eV";
    w.edac->drawChart();
    EXPECT_EQ(w.edac->dependence().N(), 0);
    EXPECT_EQ(w.edac->chart()->graphCount(), 0);
    EXPECT_NE(w.window->statusText().toStdString().find("'x' is not a valid floating point value"), std::string::npos)
        << w.window->statusText().toStdString();
}

TEST(ScanEdacView, OnlySimulationsOverSeveralEnergiesShowIt) {
    // One energy (angles only): the energy dependence would be a single point.
    EdacWindow angles("cu-angles.pd");
    ASSERT_NE(angles.scan, nullptr);
    EXPECT_EQ(angles.edac, nullptr);
    auto* view = qobject_cast<ScanView*>(angles.window->currentView());
    ASSERT_NE(view, nullptr);
    // A measured map is no simulation.
    EdacWindow map("map-acq.xpd");
    ASSERT_NE(map.scan, nullptr);
    EXPECT_EQ(map.edac, nullptr);
    ASSERT_NE(qobject_cast<ScanView*>(map.window->currentView()), nullptr);

    // Energies come in region order, whatever they are.
    TXPD x;
    for (const char* title : {"EDAC 140 eV", "EDAC 100 eV", "EDAC 120.5 eV"}) {
        auto r = std::make_unique<TXPSRegion>();
        r->Title = title;
        x.addChild(std::move(r));
    }
    x.CreateDataSpace();
    const TWave w = edacEnergyDependence(x, false, 0);
    EXPECT_EQ(w.X, (std::vector<double>{140, 100, 120.5}));
}
