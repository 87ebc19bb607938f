// The "MCD & Sweeps information" dialog on a region whose signal dropped from sweep to sweep (beam
// damage): tests/fixtures/regions/beam-damage.xps has two channels one step either side of the
// nominal grid, five nominal steps with one head and one tail step, and four sweeps whose counts are
// one peak profile times 10, 8, 6 and 4. On the nominal grid both channels see 2, 6, 10, 6, 2, so a
// sweep's spectrum is 4, 12, 20, 12, 4 times its factor. With ORDEXA_SHOT_DIR set, each view is saved
// there as a picture.
#include "data/AcqData.h"
#include "data/CommandStack.h"
#include "data/RegionCommands.h"
#include "data/XPSRegion.h"
#include "support/StringListFile.h"
#include "ui/MainWindow.h"
#include "ui/McdSweepsForm.h"
#include "ui/RegionView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ModalScript.h"
#include "Screenshot.h"
#include "TestPaths.h"
#include "ui/QtTestApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace ordexa;
using namespace ordexa::test;

namespace {

const double profile[] = {4, 12, 20, 12, 4}; // one sweep of factor 1 on the nominal grid
const double factors[] = {10, 8, 6, 4};

std::vector<double> ys(const QCPGraph* g) {
    std::vector<double> out;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
        out.push_back(it->value);
    return out;
}

std::vector<double> xs(const QCPGraph* g) {
    std::vector<double> out;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
        out.push_back(it->key);
    return out;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want,
                const std::string& what = {}) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::abs(want[i]))) << what << " point " << i;
}

std::vector<double> scaled(double f) {
    std::vector<double> out;
    for (double p : profile)
        out.push_back(p * f);
    return out;
}

QStringList groupTitles(const QWidget* form) {
    QStringList out;
    for (const QGroupBox* box : form->findChildren<QGroupBox*>())
        out << box->title();
    return out;
}

bool hasLabel(const QWidget* form, const QString& text) {
    for (const QLabel* label : form->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

void highlightOnly(QListWidget* list, std::vector<int> rows) {
    list->clearSelection();
    for (int r : rows)
        list->item(r)->setSelected(true);
}

std::unique_ptr<TXPSRegion> loadDamagedRegion() {
    auto region = std::make_unique<TXPSRegion>();
    region->loadFromTxtFile(std::filesystem::path(fixtures()) / "regions" / "beam-damage.xps");
    if (region->AcqRec)
        region->Acq = TAcqData::CreateFromAcqRecord(*region->AcqRec);
    return region;
}

struct DamagedWindow {
    TestCore folders{"mcdsweeps"};
    ScriptedPrompter prompter;
    MainWindow window{folders.workspace()};
    TXPSRegion* region = nullptr;

    DamagedWindow() {
        window.setPrompter(&prompter);
        window.resize(1400, 900);
        window.show();
        window.openFiles({QString::fromStdString(std::string(fixtures() + "/regions/beam-damage.xps"))}, 0,
                         false);
        if (window.model().roots().size() != 1)
            return;
        TExperimentItem* item = window.model().roots().front().get();
        while (item && item->kind() != ItemKind::Region)
            item = item->childCount() ? item->child(0) : nullptr;
        region = static_cast<TXPSRegion*>(item);
        if (region) {
            window.selectItem(region);
            window.updateViews();
        }
    }
    ~DamagedWindow() {
        prompter.answers = {true};
        window.close();
        window.setPrompter(nullptr);
    }
    QAbstractButton* sweepsButton() {
        auto* view = qobject_cast<RegionView*>(window.currentView());
        return view ? view->button("MCD/Sweeps Data ...") : nullptr;
    }
    // Opens the dialog, hands it to `look` and cancels it.
    void look(std::function<void(McdSweepsForm&)> check) {
        ModalScript script({[&](QWidget* w) {
            auto* form = qobject_cast<McdSweepsForm*>(w);
            ASSERT_NE(form, nullptr);
            check(*form);
            form->reject();
        }});
        ASSERT_NE(sweepsButton(), nullptr);
        sweepsButton()->click();
        EXPECT_EQ(script.pending(), 0u);
    }
};

} // namespace

TEST(McdSweepsDialog, EachViewOfABeamDamagedRegionShowsTheDropFromSweepToSweep) {
    qtApp();
    DamagedWindow f;
    ASSERT_NE(f.region, nullptr);
    ASSERT_NE(f.sweepsButton(), nullptr);
    ASSERT_TRUE(f.sweepsButton()->isEnabled());
    f.look([](McdSweepsForm& form) {
        form.resize(1100, 700);
        EXPECT_TRUE(groupTitles(&form).contains(QStringLiteral("Channels (Count = 2)")));
        EXPECT_TRUE(groupTitles(&form).contains(QStringLiteral("Sweeps (Count = 4)")));
        EXPECT_TRUE(hasLabel(&form, QStringLiteral("Step count = 5")));
        ASSERT_EQ(form.channelList()->count(), 2);
        EXPECT_EQ(form.channelList()->item(0)->text(), QStringLiteral("1 : -0.5000 eV"));
        EXPECT_EQ(form.channelList()->item(1)->text(), QStringLiteral("2 : 0.5000 eV"));
        ASSERT_EQ(form.sweepList()->count(), 4);
        EXPECT_EQ(form.sweepUseLabel()->text(), QStringLiteral("Use: 1-4"));
        EXPECT_EQ(form.channelUseLabel()->text(), QStringLiteral("Use: 1-2"));
        // The sweep bars already show the drop: 1, 0.8, 0.6, 0.4 of the first sweep's counts.
        for (int s = 0; s < 4; ++s)
            EXPECT_NEAR(form.sweepList()->item(s)->data(Qt::UserRole).toDouble(), factors[s] / 10, 1e-12)
                << s;

        // It opens on the result: both channels over all sweeps, in counts.
        EXPECT_EQ(form.mode(), McdMode::Result);
        EXPECT_EQ(form.chartTitle(), QStringLiteral("Result from marked channels and sweeps"));
        ASSERT_EQ(form.chart()->graphCount(), 1);
        EXPECT_EQ(form.chart()->graph(0)->name(), QStringLiteral("Result_in_counts"));
        expectNear(ys(form.chart()->graph(0)), scaled(28));
        shot(&form, "mcd-result");

        // Sweeps: one curve per sweep, each lower than the one before by a fifth of the first.
        form.modeButton(McdMode::Sweeps)->click();
        EXPECT_EQ(form.chartTitle(), QStringLiteral("Selected sweeps of marked channels"));
        ASSERT_EQ(form.chart()->graphCount(), 4);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(form.chart()->graph(s)->name(), QStringLiteral("Sweep%1").arg(s + 1));
            expectNear(ys(form.chart()->graph(s)), scaled(factors[s]), "sweep " + std::to_string(s + 1));
        }
        shot(&form, "mcd-sweeps");

        // Channels: each on its own energies, half an eV either side of the nominal 100 … 102.
        form.modeButton(McdMode::Channels)->click();
        EXPECT_EQ(form.chartTitle(), QStringLiteral("Selected channels of marked sweeps"));
        ASSERT_EQ(form.chart()->graphCount(), 2);
        EXPECT_EQ(form.chart()->graph(0)->name(), QStringLiteral("Channel1"));
        EXPECT_NEAR(xs(form.chart()->graph(0)).front(), 99, 1e-9);
        EXPECT_NEAR(xs(form.chart()->graph(1)).front(), 100, 1e-9);
        EXPECT_EQ(ys(form.chart()->graph(0)), (std::vector<double>{28, 28, 56, 168, 280, 168, 56}));
        shot(&form, "mcd-channels");

        // TimeScan: all five steps in one group, over the sweep number; normalised, the drop reads 0.8,
        // 0.6, 0.4.
        form.modeButton(McdMode::TimeScan)->click();
        EXPECT_EQ(form.chartTitle(), QStringLiteral("Timescan of marked channels"));
        EXPECT_TRUE(form.normalizeBox()->isVisibleTo(&form));
        EXPECT_EQ(form.groupBox()->value(), 5);
        EXPECT_EQ(form.groupBox()->maximum(), 5);
        ASSERT_EQ(form.chart()->graphCount(), 1);
        EXPECT_EQ(form.chart()->graph(0)->name(), QStringLiteral("Ek_101"));
        EXPECT_EQ(xs(form.chart()->graph(0)), (std::vector<double>{1, 2, 3, 4}));
        expectNear(ys(form.chart()->graph(0)), {520, 416, 312, 208});
        form.normalizeBox()->setChecked(true);
        expectNear(ys(form.chart()->graph(0)), {1, 0.8, 0.6, 0.4});
        form.groupBox()->setValue(1);
        EXPECT_EQ(form.chart()->graphCount(), 5); // one curve per step, each falling alike
        shot(&form, "mcd-timescan");
        form.modeButton(McdMode::Result)->click();
        EXPECT_FALSE(form.normalizeBox()->isVisibleTo(&form));
    });
}

TEST(McdSweepsDialog, MarksChosenInTheListsMakeTheSpectrumAsOneUndoStep) {
    qtApp();
    DamagedWindow f;
    ASSERT_NE(f.region, nullptr);
    const TWave before = f.region->DispData;
    ModalScript script({inspectThenOk([](QWidget* w) {
        auto* form = qobject_cast<McdSweepsForm*>(w);
        ASSERT_NE(form, nullptr);
        QListWidget* sweeps = form->sweepList();
        form->modeButton(McdMode::Sweeps)->click();
        // Highlights choose what is drawn, marks what is used.
        highlightOnly(sweeps, {0, 3});
        EXPECT_EQ(form->chart()->graphCount(), 2);
        EXPECT_EQ(form->sweepUseLabel()->text(), QStringLiteral("Use: 1-4"));
        shot(w, "mcd-highlight");
        highlightOnly(sweeps, {3});
        form->markButton(sweeps, McdMarkAction::Unmark)->click();
        EXPECT_EQ(form->sweepUseLabel()->text(), QStringLiteral("Use: 1-3"));
        // Space on sweeps 3 (marked) and 4 (unmarked) marks both; again, it unmarks both.
        highlightOnly(sweeps, {2, 3});
        sweeps->setFocus();
        QTest::keyClick(sweeps, Qt::Key_Space);
        EXPECT_EQ(form->sweepUseLabel()->text(), QStringLiteral("Use: 1-4"));
        QTest::keyClick(sweeps, Qt::Key_Space);
        EXPECT_EQ(form->sweepUseLabel()->text(), QStringLiteral("Use: 1-2"));
        // Copy mark: the marks become the highlight; Mark adds to them.
        highlightOnly(sweeps, {0});
        form->markButton(sweeps, McdMarkAction::CopyMark)->click();
        EXPECT_EQ(form->sweepUseLabel()->text(), QStringLiteral("Use: 1"));
        highlightOnly(sweeps, {1, 2});
        form->markButton(sweeps, McdMarkAction::Mark)->click();
        EXPECT_EQ(form->sweepUseLabel()->text(), QStringLiteral("Use: 1-3"));
        // Ctrl+A highlights every sweep.
        QTest::keyClick(sweeps, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(sweeps->selectedItems().size(), 4);
        EXPECT_EQ(form->chart()->graphCount(), 4);

        // No channel used: no spectrum, so OK waits.
        QListWidget* channels = form->channelList();
        channels->selectAll();
        form->markButton(channels, McdMarkAction::Unmark)->click();
        EXPECT_EQ(form->channelUseLabel()->text(), QStringLiteral("Use: "));
        EXPECT_FALSE(form->okButton()->isEnabled());
        form->markButton(channels, McdMarkAction::Mark)->click();
        EXPECT_TRUE(form->okButton()->isEnabled());

        form->modeButton(McdMode::Result)->click();
        expectNear(ys(form->chart()->graph(0)), scaled(24)); // sweeps 1-3: 10 + 8 + 6
        shot(w, "mcd-marks");
    })});
    f.sweepsButton()->click();
    EXPECT_EQ(script.pending(), 0u);

    // The spectrum of sweeps 1-3 per sweep and second (dwell 0.1 s): 24 / 3 / 0.1 = 80 times the profile.
    ASSERT_EQ(f.region->DispData.N(), 5);
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(f.region->DispData.Y[std::size_t(j)], 80 * profile[j], 1e-9) << j;
    ASSERT_NE(f.window.currentHistory(), nullptr);
    EXPECT_EQ(f.window.currentHistory()->undoText(), "MCD/Sweeps selection");

    // After the undo the dialog shows the marks the data come from, after the redo the choice again.
    f.window.undo();
    EXPECT_TRUE(sameWave(f.region->DispData, before));
    f.look([](McdSweepsForm& form) { EXPECT_EQ(form.sweepUseLabel()->text(), QStringLiteral("Use: 1-4")); });
    f.window.redo();
    f.look([](McdSweepsForm& form) { EXPECT_EQ(form.sweepUseLabel()->text(), QStringLiteral("Use: 1-3")); });
    // Shown again (a new view of the region, as every selection makes), the marks are still those.
    f.window.updateViews();
    f.look([](McdSweepsForm& form) {
        EXPECT_EQ(form.sweepUseLabel()->text(), QStringLiteral("Use: 1-3"));
        EXPECT_EQ(form.sweepList()->item(3)->checkState(), Qt::Unchecked);
    });
}

TEST(McdSweepsDialog, ExportWritesTheCurvesOfTheViewShown) {
    qtApp();
    TempFolder dir("mcdexport");
    auto region = loadDamagedRegion();
    ASSERT_TRUE(region->Acq);
    McdSweepsForm form(*region);
    form.setMode(McdMode::Sweeps);
    const auto file = dir / "sweeps.dat";
    ModalScript exporting({press(QDialogButtonBox::Ok), chooseFile(QString::fromStdString(file.string()),
                                                                   QStringLiteral("List: XY (*.dat)"))});
    form.exportButton()->click();
    EXPECT_EQ(exporting.pending(), 0u);
    // Each sweep as a list: its name, its five points and an empty line; the peak at 101 eV.
    StringList lines;
    LoadStringList_UTF8(lines, file);
    ASSERT_GE(lines.size(), 28u);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(lines[std::size_t(7 * s)], "Sweep" + std::to_string(s + 1));
        EXPECT_EQ(lines[std::size_t(7 * s + 3)], "101\t" + std::to_string(int(20 * factors[s])));
    }

    // A single sweep has no time scan.
    region->Acq->setSweepCount(1);
    McdSweepsForm one(*region);
    EXPECT_FALSE(one.modeButton(McdMode::TimeScan)->isEnabled());
    one.setMode(McdMode::TimeScan);
    EXPECT_EQ(one.mode(), McdMode::Result);
}
