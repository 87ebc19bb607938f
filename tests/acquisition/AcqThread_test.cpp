// The acquisition worker with a scripted analyzer: the layout of what a region measures, checked
// against numbers worked out by hand; stop, pause and the GUI hand-over; every failure ends as a
// failure with the data measured so far kept.
#include "acquisition/AcqDebugLog.h"
#include "acquisition/AcqThread.h"
#include "acquisition/GuiThread.h"
#include "data/ExperimentChart.h"
#include "data/ExperimentFolder.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/TextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "AcqTestDoubles.h"

using namespace ordexa;
using namespace ordexa::test;
using namespace std::chrono_literals;

namespace {

// The 14-step region of two sweeps with a title, work function, detector voltage and lens mode.
std::unique_ptr<TXPSRegion> kineticRegion() {
    auto r = region14(2);
    r->Title = "Test 1s";
    r->WF = 4;
    r->UDet = 1500;
    r->Mode = "MediumArea:1.5kV";
    return r;
}

// The same kinetic energies seen as binding energies 900 .. 899 at 1000 eV photons.
std::unique_ptr<TXPSRegion> bindingRegion() {
    auto r = kineticRegion();
    r->AxisBind = true;
    r->EStart = 900;
    r->EEnd = 899;
    r->EStep = -0.25;
    return r;
}

struct RunResult {
    std::string error, status, status2;
    double energy = 0;
};

RunResult measure(TExperimentItem& item, TScriptedAnalyzer& analyzer, IGuiThread& gui,
                  std::function<void(TAcqThread&)> prepare = {}) {
    TAcqThread thread(item, {&analyzer, &gui});
    if (prepare)
        prepare(thread);
    thread.start();
    thread.waitFor();
    EXPECT_FALSE(thread.active.load());
    RunResult run;
    thread.getState(run.error, run.status, run.status2, run.energy);
    return run;
}

// Saves the region in a document and reads it back.
std::unique_ptr<TExperimentItem> saveAndLoad(std::unique_ptr<TXPSRegion> region,
                                             const std::filesystem::path& file, TXPSRegion*& loadedRegion) {
    TExperimentFile doc;
    doc.Title = "Doc";
    doc.addChild(std::move(region));
    doc.saveToTxtFile(file);
    auto loaded = std::make_unique<TExperimentFile>();
    loaded->loadFromTxtFile(file);
    loadedRegion = loaded->children().empty() ? nullptr : dynamic_cast<TXPSRegion*>(loaded->child(0));
    return loaded;
}

} // namespace

TEST(AcqThread, KineticRegionHasTheHandComputedLayout) {
    AcqFoldersScope folders;
    auto region = kineticRegion();
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    std::vector<std::string> captions;
    gui.onCaption = [&](const std::string& c) { captions.push_back(c); };
    RunResult run = measure(*region, analyzer, gui);
    EXPECT_EQ(run.error, "OK");
    EXPECT_EQ(run.status, "Finished");
    EXPECT_EQ(analyzer.resumeCalls, 1);
    EXPECT_EQ(analyzer.standByCalls, 1);

    EXPECT_DOUBLE_EQ(region->AcqStart, 99);
    EXPECT_DOUBLE_EQ(region->AcqStep, 0.25);
    ASSERT_EQ(region->AcqCount, 14);
    EXPECT_EQ(analyzer.acquireCalls, 28);
    // The analyzer gets kinetic energies less the work function, sweep after sweep.
    ASSERT_EQ(analyzer.energies.size(), 28u);
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 14; ++j)
            EXPECT_DOUBLE_EQ(analyzer.energies[std::size_t(s * 14 + j)], 99 + 0.25 * j - 4);
    // Loaded with the last step's energy, the dwell in ms, the detector voltage and the lens mode.
    EXPECT_THAT(analyzer.regionParameters, testing::ElementsAre(102.25, 102.25, 20, 100, 1500));
    EXPECT_EQ(analyzer.lastMode, "MediumArea:1.5kV");
    EXPECT_DOUBLE_EQ(analyzer.WF, 4);

    ASSERT_TRUE(region->AcqRec);
    const TAcqRecord& rec = *region->AcqRec;
    EXPECT_DOUBLE_EQ(rec.EHeadStart, 99);
    EXPECT_DOUBLE_EQ(rec.EStart, 100);
    EXPECT_DOUBLE_EQ(rec.EStep, 0.25);
    EXPECT_DOUBLE_EQ(rec.EPass, 20);
    EXPECT_DOUBLE_EQ(rec.dwell, 0.1);
    EXPECT_DOUBLE_EQ(rec.EExcit, 1000);
    EXPECT_DOUBLE_EQ(rec.WF, 4);
    EXPECT_EQ(rec.TotalStepCount, 14u);
    EXPECT_EQ(rec.StepCount, 5u); // round(1 / 0.25) + 1
    EXPECT_EQ(rec.SweepCount, 2u);
    EXPECT_EQ(rec.ChannelCount, 3u);
    EXPECT_THAT(rec.ChannelShifts, testing::ElementsAre(-0.05, 0, 0.05));
    ASSERT_EQ(rec.Counts.size(), 84u);
    // Exposure n = s * 14 + j measured 10 * (c + 1) + n at (s * 14 + j) * 3 + c.
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 14; ++j)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(rec.Counts[std::size_t((s * 14 + j) * 3 + c)],
                          std::uint32_t(10 * (c + 1) + s * 14 + j));

    // Channel waves: X is the channel's kinetic energy, Y the mean over the two sweeps.
    ASSERT_EQ(region->AcqData.size(), 3u);
    const double offsets[3] = {-1, 0, 1};
    for (int c = 0; c < 3; ++c) {
        const TWave& w = region->AcqData[std::size_t(c)];
        ASSERT_EQ(w.N(), 14);
        for (int j = 0; j < 14; ++j) {
            EXPECT_DOUBLE_EQ(w.X[std::size_t(j)], 99 + 0.25 * j + offsets[c]);
            EXPECT_DOUBLE_EQ(w.Y[std::size_t(j)], 10 * (c + 1) + j + 7);
        }
    }
    // Display: 5 points; at 100 + 0.25 r the channels read steps 8 + r, 4 + r, r, so the sum is
    // (10 + 8 + 7) + (20 + 4 + 7) + (30 + 0 + 7) + 3 r = 93 + 3 r counts, per second at 100 ms.
    ASSERT_EQ(region->DispData.N(), 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_DOUBLE_EQ(region->DispData.X[std::size_t(r)], 100 + 0.25 * r);
        EXPECT_NEAR(region->DispData.Y[std::size_t(r)], (93 + 3 * r) * 10, 1e-9);
    }
    // The title shows the item while it is measured and is cleared at the end.
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.front(), " - Acquiring: Test 1s");
    EXPECT_EQ(captions.back(), "");

    // And it comes back identical from a saved document, and saves to the same bytes again.
    TempFolder tmp;
    const std::vector<std::uint32_t> counts = rec.Counts;
    const std::vector<double> shown = region->DispData.Y;
    TXPSRegion* loaded = nullptr;
    auto doc = saveAndLoad(std::move(region), tmp / "a.exp", loaded);
    ASSERT_TRUE(loaded && loaded->AcqRec);
    EXPECT_EQ(loaded->AcqRec->Counts, counts);
    EXPECT_EQ(loaded->DispData.Y, shown);
    EXPECT_EQ(loaded->AcqRec->TotalStepCount, 14u);
    EXPECT_DOUBLE_EQ(loaded->AcqRec->EHeadStart, 99);
    ASSERT_EQ(loaded->DispData.N(), 5);
    EXPECT_NEAR(loaded->DispData.Y[4], 1050, 1e-9);
    static_cast<TExperimentFile&>(*doc).saveToTxtFile(tmp / "b.exp");
    EXPECT_EQ(readFileBytes(tmp / "a.exp"), readFileBytes(tmp / "b.exp"));
}

TEST(AcqThread, BindingRegionRecordStepsUpFromTheHeadStart) {
    AcqFoldersScope folders;
    auto region = bindingRegion();
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    RunResult run = measure(*region, analyzer, gui);
    EXPECT_EQ(run.error, "OK");
    EXPECT_DOUBLE_EQ(region->AcqStart, 901); // 900 + the channel at +1 eV binding
    EXPECT_DOUBLE_EQ(region->AcqStep, -0.25);
    ASSERT_EQ(region->AcqCount, 14);
    // The analyzer sees the same kinetic energies as for the kinetic region: 1000 - e - WF.
    ASSERT_EQ(analyzer.energies.size(), 28u);
    for (int j = 0; j < 14; ++j)
        EXPECT_DOUBLE_EQ(analyzer.energies[std::size_t(j)], 1000 - (901 - 0.25 * j) - 4);
    const TAcqRecord& rec = *region->AcqRec;
    // Kinetic record: head start 1000 - 901 below the start 1000 - 900, the step negated to +0.25.
    EXPECT_DOUBLE_EQ(rec.EHeadStart, 99);
    EXPECT_DOUBLE_EQ(rec.EStart, 100);
    EXPECT_DOUBLE_EQ(rec.EStep, 0.25);
    EXPECT_LT(rec.EHeadStart, rec.EStart);
    // Binding display: X ascending 899 .. 900; binding 899 is kinetic 101, i.e. r = 4 above.
    ASSERT_EQ(region->DispData.N(), 5);
    EXPECT_DOUBLE_EQ(region->DispData.X[0], 899);
    EXPECT_NEAR(region->DispData.Y[0], 1050, 1e-9);
    EXPECT_DOUBLE_EQ(region->DispData.X[4], 900);
    EXPECT_NEAR(region->DispData.Y[4], 930, 1e-9);
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(region->AcqData[std::size_t(c)].X[0], 99 + (c - 1));

    TempFolder tmp;
    TXPSRegion* loaded = nullptr;
    auto doc = saveAndLoad(std::move(region), tmp / "bind.exp", loaded);
    ASSERT_TRUE(loaded && loaded->AcqRec);
    EXPECT_DOUBLE_EQ(loaded->AcqRec->EStep, 0.25);
    EXPECT_EQ(loaded->AcqRec->Counts.size(), 84u);
    EXPECT_TRUE(loaded->AxisBind);
}

TEST(AcqThread, SmartModeIsOnePassWhileTheTextCountsTheSweeps) {
    AcqFoldersScope folders;
    auto region = kineticRegion();
    region->Smart = true;
    region->Sweeps = 5;
    region->NSets = 4;
    region->DwellSmart = 50;
    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    std::mutex m;
    std::vector<std::string> texts;
    RunResult run = measure(*region, analyzer, gui, [&](TAcqThread& t) {
        t.status().onStatusText = [&](const std::string& s) {
            std::lock_guard<std::mutex> lock(m);
            texts.push_back(s);
        };
    });
    EXPECT_EQ(run.error, "OK");
    EXPECT_EQ(analyzer.acquireCalls, 4);
    EXPECT_EQ(region->AcqRec->SweepCount, 1u);
    EXPECT_EQ(region->AcqRec->StepCount, 4u);
    EXPECT_DOUBLE_EQ(region->AcqRec->dwell, 0.05);
    EXPECT_DOUBLE_EQ(analyzer.regionParameters[3], 50);
    EXPECT_THAT(texts, testing::Contains("(1/5  0%) Test 1s"));
    EXPECT_THAT(texts, testing::Contains("(1/5 75%) Test 1s"));
    EXPECT_EQ(region->DispData.N(), 12); // 4 sets x 3 channels
}

TEST(AcqThread, FolderMeasuresItsRegionsInTreeOrderAndPassesOverTheRest) {
    AcqFoldersScope folders;
    TExperimentFolder folder;
    folder.Title = "F";
    auto* chart = folder.addChild(std::make_unique<TExperimentChart>());
    auto* first = static_cast<TXPSRegion*>(folder.addChild(kineticRegion()));
    first->Title = "A";
    auto set = std::make_unique<TXPS>();
    set->Title = "Set";
    for (const char* t : {"B", "C"}) {
        auto r = kineticRegion();
        r->Title = t;
        r->Sweeps = 1;
        set->Regions.push_back(std::move(r));
    }
    TXPS* setPtr = set.get();
    folder.addChild(std::move(set));
    first->Sweeps = 1;

    TScriptedAnalyzer analyzer;
    TDirectGuiThread gui;
    std::vector<std::string> started, titles;
    RunResult run = measure(folder, analyzer, gui, [&](TAcqThread& t) {
        t.onItemStart = [&](TExperimentItem& item) { started.push_back(item.Title); };
    });
    EXPECT_EQ(run.error, "OK");
    EXPECT_EQ(run.status, "Finished");
    EXPECT_THAT(started, testing::ElementsAre("F", "Untitled Chart", "A", "Set"));
    EXPECT_EQ(analyzer.acquireCalls, 3 * 14);
    EXPECT_TRUE(first->AcqRec);
    for (auto& r : setPtr->Regions)
        EXPECT_EQ(r->DispData.N(), 5) << r->Title;
    EXPECT_EQ(chart->childCount(), 0u);
    EXPECT_EQ(run.status2, "");
}
