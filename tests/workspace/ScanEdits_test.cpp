// The edits the scan views make, run through the workspace without a window: the set-up view's typed
// values, Accept and Clear, an axis caption and an operation on the point spectra. Each is one step of
// the scan's document that undo takes back exactly; what changes nothing, or fails, or is refused,
// leaves no step and the scan as it was.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/HandMadeMaps.h"
#include "data/ScanGridCheck.h"
#include "data/ScanSetup.h"
#include "data/ScanSpectraCommand.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "data/WideScanLimits.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ordexa {
namespace {

class ScanEdits : public test::WorkspaceFixture {};

std::vector<std::vector<double>> spectraOf(const TXPD& scan, int region) {
    std::vector<std::vector<double>> all;
    for (int p = 0; p < scan.getWaveCount(); ++p)
        for (int a = 0; a < scan.getWaveCount(p); ++a)
            all.push_back(scan.getWaveByIndex(a, p, region)->Y);
    return all;
}

TEST_F(ScanEdits, TypedSetUpAcceptAndClearAreOneStepEachAndUndoneExactly) {
    auto made = TXPD::createNew(rtAcq);
    made->getRegion(0)->EStart = 100;
    made->getRegion(0)->EEnd = 110;
    made->getRegion(0)->EStep = 0.1;
    auto& scan = static_cast<TXPD&>(ws().addDocument(std::move(made)));
    TCommandStack& history = ws().historyOf(scan);

    // What the view typed is in the scan already; the workspace records it as one step.
    const TScanSetupValues before = TScanSetupValues::of(scan);
    EXPECT_FALSE(ws().commitScanSetup(scan, before)); // nothing typed: no step
    EXPECT_EQ(history.count(), 0u);
    scan.frmData[std::size_t(frAzTo)] = TFrmValue(2);
    scan.frmData[std::size_t(frAzStep)] = TFrmValue(1);
    scan.frmData[std::size_t(frPolTo)] = TFrmValue(0);
    const TScanSetupValues typed = TScanSetupValues::of(scan);
    ASSERT_NE(typed, before);
    EXPECT_TRUE(ws().commitScanSetup(scan, before));
    EXPECT_EQ(history.count(), 1u);
    EXPECT_EQ(TScanSetupValues::of(scan), typed);
    ws().undo(scan);
    EXPECT_EQ(TScanSetupValues::of(scan), before);
    ws().redo(scan);
    EXPECT_EQ(TScanSetupValues::of(scan), typed);

    ws().acceptScan(scan, test::wideScanLimits());
    EXPECT_TRUE(scan.valid);
    EXPECT_EQ(scan.getWaveCount(0), 3);
    EXPECT_EQ(history.count(), 2u);
    // Accepted once, it is not accepted again over its data, and no step is recorded.
    EXPECT_THROW(ws().acceptScan(scan, test::wideScanLimits()), EOrdexaError);
    EXPECT_EQ(history.count(), 2u);

    ws().clearScan(scan, false);
    EXPECT_FALSE(scan.valid);
    EXPECT_EQ(history.count(), 3u);
    ws().undo(scan);
    EXPECT_TRUE(scan.valid);
    ws().undo(scan);
    EXPECT_FALSE(scan.valid);
    EXPECT_EQ(scan.getWaveCount(), 0);
    EXPECT_EQ(TScanSetupValues::of(scan), typed);

    // A scan being measured refuses typed values: they are taken back, no step is recorded.
    ws().setLockTest([&](const TExperimentItem& item) { return &item == &scan; });
    scan.frmData[std::size_t(frAzTo)] = TFrmValue(5);
    EXPECT_THROW(ws().commitScanSetup(scan, typed), ECommandRefused);
    EXPECT_EQ(TScanSetupValues::of(scan), typed);
    EXPECT_THROW(ws().acceptScan(scan, test::wideScanLimits()), ECommandRefused);
    EXPECT_FALSE(scan.valid);
    ws().setLockTest({});
    EXPECT_EQ(history.count(), 3u);
    EXPECT_TRUE(history.canRedo());
}

TEST_F(ScanEdits, AnOperationOnTheSpectraAndAnAxisCaptionAreOneStepAndAFailureLeavesNone) {
    auto& scan = static_cast<TXPD&>(ws().addDocument(test::threeByFourMap()));
    TCommandStack& history = ws().historyOf(scan);
    const auto original = spectraOf(scan, 0);

    TScanSpectraOperation toZero;
    toZero.op = TScanSpectraOp::offsetToZero;
    toZero.region = 0;
    EXPECT_EQ(ws().processScan(scan, toZero), 12);
    EXPECT_EQ(history.count(), 1u);
    for (const auto& y : spectraOf(scan, 0))
        EXPECT_EQ(*std::min_element(y.begin(), y.end()), 0);
    const auto shifted = spectraOf(scan, 0);
    ws().undo(scan);
    EXPECT_EQ(spectraOf(scan, 0), original);
    ws().redo(scan);
    EXPECT_EQ(spectraOf(scan, 0), shifted);

    // A region the scan does not have changes nothing and records nothing (a break likewise: the
    // command's own test breaks one off).
    TScanSpectraOperation elsewhere = toZero;
    elsewhere.region = 3;
    EXPECT_THROW(ws().processScan(scan, elsewhere), ERangeError);
    EXPECT_EQ(history.count(), 1u);

    const std::string polar = scan.PolTitle;
    ASSERT_NE(polar, "Theta");
    EXPECT_TRUE(ws().setScanAxisTitle(scan, true, "Theta"));
    EXPECT_EQ(scan.PolTitle, "Theta");
    EXPECT_FALSE(ws().setScanAxisTitle(scan, true, "Theta")); // that already: no step
    EXPECT_EQ(history.count(), 2u);
    ws().undo(scan);
    EXPECT_EQ(scan.PolTitle, polar);
    EXPECT_EQ(spectraOf(scan, 0), shifted);
}

} // namespace
} // namespace ordexa
