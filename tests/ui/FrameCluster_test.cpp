// The cluster view: how atoms are cut, kept by depth, ordered, shifted and coloured (ui/logic), an
// atom type without a colour, and the view in the window with a cluster file opened there.
#include "data/ClusterItem.h"
#include "support/Errors.h"
#include "ui/FrameCluster.h"
#include "ui/ItemView.h"
#include "ui/MainWindow.h"
#include "ui/logic/ClusterDrawing.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "TestPaths.h"
#include "ui/QtTestApp.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QMimeData>
#include <QRadioButton>
#include <qcustomplot.h>

using namespace ordexa;
using namespace ordexa::test;

namespace {

std::array<double, 6> settings(double a, double b, int display, double radius = 0, double offset = 0,
                               double perspective = 0) {
    return {a, b, double(display), radius, offset, perspective};
}

std::vector<double> depths(const ClusterPicture& p) {
    std::vector<double> out;
    for (const ClusterDot& d : p.dots)
        out.push_back(d.depth);
    return out;
}

} // namespace

TEST(ClusterDrawing, TheDepthWindowKeepsItsEndsAndBothEndsEqualKeepEverything) {
    const std::vector<TClusterAtom> atoms = {{0, 0, 1.01, 0}, {0, 0, 1, 0}, {0, 0, 0.5, 0}, {0, 0, 0.75, 0}, {0, 0, 0.4, 0}};
    struct Case {
        double a, b;
        std::vector<double> kept; // in drawing order: deepest (smallest) first
    };
    const Case cases[] = {
        {0, 0, {0.4, 0.5, 0.75, 1, 1.01}},
        {2, 2, {0.4, 0.5, 0.75, 1, 1.01}},
        {1, 0.5, {0.5, 0.75, 1}},
        {0.5, 1, {0.5, 0.75, 1}},
        {5, 6, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(depths(clusterPicture(atoms, settings(c.a, c.b, 0))), c.kept) << c.a << " " << c.b;
}

TEST(ClusterDrawing, EachCutTakesItsTwoAxesAndTheThirdAsDepth) {
    const std::vector<TClusterAtom> atoms = {{1, 2, 3, 0}};
    struct Case {
        int display;
        double h, v, depth;
    };
    for (const Case& c : {Case{0, 1, 2, 3}, Case{1, 1, 3, 2}, Case{2, 2, 3, 1}}) {
        const ClusterPicture p = clusterPicture(atoms, settings(0, 0, c.display));
        ASSERT_EQ(p.dots.size(), 1u);
        EXPECT_DOUBLE_EQ(p.dots[0].h, c.h);
        EXPECT_DOUBLE_EQ(p.dots[0].v, c.v);
        EXPECT_DOUBLE_EQ(p.dots[0].depth, c.depth);
    }
}

TEST(ClusterDrawing, DeeperAtomsArePaledAndShiftedAndOneDepthDrawsFullColours) {
    // Types 0, 1 at depths 0 and 2 with perspective 50 %: the deeper (0) shifts by 0.5 * 2 = 1 and
    // takes f = (0 + 0.2) / 1.2 of its colour; the nearest keeps its place and full colour.
    const std::vector<TClusterAtom> atoms = {{0, 0, 2, 1}, {1, 1, 0, 0}};
    const ClusterPicture p = clusterPicture(atoms, settings(0, 0, 0, 4.9, 0, 50));
    ASSERT_EQ(p.dots.size(), 2u);
    EXPECT_EQ(p.radius, 4);
    EXPECT_DOUBLE_EQ(p.minDepth, 0);
    EXPECT_DOUBLE_EQ(p.maxDepth, 2);
    EXPECT_DOUBLE_EQ(p.dots[0].h, 2);
    EXPECT_DOUBLE_EQ(p.dots[0].v, 2);
    const double f = 0.2 / 1.2;
    const auto pale = [f](unsigned c) { return unsigned(f * c + (1 - f) * 255); };
    EXPECT_EQ(p.dots[0].rgb, (pale(0xFF) << 16) | (pale(0) << 8) | pale(0)); // FF0000 paled
    EXPECT_EQ(p.dots[1].rgb, 0x008000u);                                     // type 1, full
    EXPECT_DOUBLE_EQ(p.dots[1].h, 0);

    // All kept atoms at one depth: no shift, full colours; the offset moves round the table.
    const ClusterPicture flat = clusterPicture({{0, 0, 1, 13}, {1, 0, 1, 0}}, settings(0, 0, 0, 0, 2, 80));
    ASSERT_EQ(flat.dots.size(), 2u);
    EXPECT_EQ(flat.dots[0].rgb, 0x008000u); // (13 + 2) mod 14 = 1
    EXPECT_EQ(flat.dots[1].rgb, 0x0000FFu); // 2
    EXPECT_DOUBLE_EQ(flat.dots[0].h, 0);

    // A type that lands before the table is an error of the drawing, not a crash.
    EXPECT_THROW(clusterPicture({{0, 0, 0, -3}}, settings(0, 0, 0)), EOrdexaError);
    EXPECT_EQ(mixRgb(0x000000, 0xFFFFFF, 2), 0x000000u); // f clamped
}

TEST(ClusterView, AClusterFileOpensIntoItsViewAndEverySettingRedraws) {
    qtApp();
    TestCore core("cluster-window");
    ScriptedPrompter prompter;
    MainWindow window(core.workspace());
    window.setPrompter(&prompter);
    window.resize(1000, 720);
    window.show();
    const std::filesystem::path file = std::filesystem::path(test::fixtures()) / "cluster" / "pt111-step.cls";
    window.openFiles({QString::fromStdString(file.string())}, 10, false);
    ASSERT_TRUE(prompter.messages.empty()) << prompter.messages.front();
    TExperimentItem* doc = window.model().roots().back().get();
    ASSERT_EQ(doc->childCount(), 1u);
    auto* cluster = dynamic_cast<TClusterItem*>(doc->child(0));
    ASSERT_NE(cluster, nullptr);
    ASSERT_EQ(cluster->atoms.size(), 11u);
    window.selectItem(cluster);
    window.updateViews();
    auto* view = qobject_cast<TFrameCluster*>(window.currentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->header()->titleEdit()->text(), QStringLiteral("pt111-step.cls"));
    EXPECT_EQ(view->picture().dots.size(), 11u);
    EXPECT_TRUE(view->displayButton(0)->isChecked());

    // The arrows step the depth window by tenths and the rest by ones.
    EXPECT_DOUBLE_EQ(view->settingEdit(csDepthA)->singleStep(), 0.1);
    EXPECT_DOUBLE_EQ(view->settingEdit(csRadius)->singleStep(), 1);
    view->settingEdit(csRadius)->setValue(6);
    view->settingEdit(csPerspective)->setValue(20);
    // The top layer only: depth window from -1 to 0.5 keeps z = 0.
    view->settingEdit(csDepthA)->setValue(-1);
    view->settingEdit(csDepthB)->setValue(0.5);
    EXPECT_EQ(view->picture().dots.size(), 4u);
    EXPECT_DOUBLE_EQ(cluster->frmData[csDepthA], -1);
    view->settingEdit(csDepthA)->setValue(0);
    view->settingEdit(csDepthB)->setValue(0);
    EXPECT_EQ(view->picture().dots.size(), 11u);
    shot(&window, "cluster-xy");
    view->displayButton(1)->click();
    EXPECT_DOUBLE_EQ(cluster->frmData[csDisplay], 1);
    EXPECT_DOUBLE_EQ(view->picture().dots.front().depth, view->picture().minDepth);
    shot(&window, "cluster-xz");

    // A colour offset that leaves the table says so in the view and draws nothing.
    view->settingEdit(csColorOffset)->setValue(-5);
    EXPECT_TRUE(view->picture().dots.empty());
    EXPECT_FALSE(view->drawError().isEmpty());
    view->settingEdit(csColorOffset)->setValue(0);
    EXPECT_TRUE(view->drawError().isEmpty());

    view->copySvg();
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(QStringLiteral("image/svg+xml")).startsWith("<?xml"));
    view->copyPdf();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->data(QStringLiteral("application/pdf")).startsWith("%PDF"));
    window.setPrompter(nullptr);
}
