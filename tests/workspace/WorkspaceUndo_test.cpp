// Every action of the workspace that changes a document is one step of that document's history, taken
// back and made again here, without a window; a locked item refuses it, and an action that fails
// leaves nothing behind.
#include "workspace/WorkspaceTestSupport.h"

#include "data/CommandStack.h"
#include "data/DetectorNLCorrection.h"
#include "data/RegionCommands.h"
#include "data/RegionOperations.h"
#include "data/SyntheticScan.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "workspace/RegionOperationNames.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <bit>
#include <cstdint>

namespace ordexa {
namespace {

using test::kRegionFixture;

class WorkspaceUndo : public test::WorkspaceFixture {};

// Collects the raw bits of every wave's area and fit coefficients, so comparing two vectors means
// exact equality, with NaN bits compared as bits rather than failing ==.
std::vector<std::uint64_t> scanFitBits(const TXPD& x) {
    std::vector<std::uint64_t> bits;
    // For each p below getWaveCount() and each a below getWaveCount(p), the wave at index (a, p,
    // 0) is read.
    for (int p = 0; p < x.getWaveCount(); ++p)
        for (int a = 0; a < x.getWaveCount(p); ++a) {
            const TWave* w = x.getWaveByIndex(a, p, 0);
            // The area comes first, then each coefficient, so a change in the number of
            // coefficients also changes the vector's length.
            bits.push_back(std::bit_cast<std::uint64_t>(w->area));
            for (double c : w->fitCoefs)
                bits.push_back(std::bit_cast<std::uint64_t>(c));
        }
    return bits;
}

TEST_F(WorkspaceUndo, ProcessAndFitOfARegionAreStepsUndoneAndRedoneBitForBit) {
    TExperimentItem& doc = ws().open(kRegionFixture);
    auto& region = static_cast<TXPSRegion&>(doc);
    // The state covers data, notes and the fit, so each undo and redo below is checked on all
    // three.
    const TRegionState original = TRegionState::capture(region, rpData | rpNotes | rpFit);

    // process returns the note it adds, here naming the 1 eV width.
    EXPECT_EQ(ws().process(region, opGaussSmooth(region.DispData, 1.0)), "Gauss-smoothed by 1 eV");
    const TRegionState smoothed = TRegionState::capture(region, rpData | rpNotes | rpFit);
    TFitRequest request;
    // The method is chosen explicitly, and its short name shows up in the undo text "Fit (lm)".
    request.method = &levenbergMarquardtFitMethod();
    const TRegionFitReport report = ws().fitRegion(region, request);
    EXPECT_EQ(report.result.outcome, TFitOutcome::converged);
    const TRegionState fitted = TRegionState::capture(region, rpData | rpNotes | rpFit);
    EXPECT_FALSE(fitted.sameAs(smoothed));
    // The fitted values travel with the data.
    std::vector<double> values;
    region.fitcurve.saveCoefs(values);
    EXPECT_EQ(region.DispData.fitCoefs, values);

    TCommandStack& history = ws().historyOf(region);
    // Smoothing and fitting are two separate steps, undone in reverse order.
    ASSERT_EQ(history.count(), 2u);
    EXPECT_EQ(history.undoText(), "Fit (lm)");
    ws().undo(doc);
    EXPECT_TRUE(TRegionState::capture(region, rpData | rpNotes | rpFit).sameAs(smoothed));
    ws().undo(doc);
    EXPECT_TRUE(TRegionState::capture(region, rpData | rpNotes | rpFit).sameAs(original));
    ws().redo(doc);
    ws().redo(doc);
    EXPECT_TRUE(TRegionState::capture(region, rpData | rpNotes | rpFit).sameAs(fitted));
}

TEST_F(WorkspaceUndo, TheDetectorCorrectionIsOneStepTheSameFromTheFormAndFromProcess) {
    TExperimentItem& doc = ws().open(kRegionFixture);
    auto& region = static_cast<TXPSRegion&>(doc);
    const TRegionState original = TRegionState::capture(region, rpData | rpNotes);
    const std::filesystem::path curve = file("dld.txt");
    // A two-line calibration file; with it a value y0 becomes y0 / (1 + y0 / 10000), so 5000
    // becomes 5000 / 1.5, about 3333.3.
    writeFileAtomic(curve, "0 1\n10000 2\n");
    const std::string note = "Detector non-linearity corrected by calibration file \"dld.txt\"";
    TCommandStack& history = ws().historyOf(region);

    // As the window's form leaves it: the curve checked and loaded, then the workspace applies it.
    TDetectorNLCorrection form;
    // An empty string means the file was accepted.
    ASSERT_EQ(form.checkFile(curve.string()), "");
    // The returned note is also the region's first note and the undo label.
    EXPECT_EQ(ws().process(region, form.correctionOf(region.DispData)), note);
    const TRegionState corrected = TRegionState::capture(region, rpData | rpNotes);
    const double y0 = original.data.Y.at(0);
    EXPECT_DOUBLE_EQ(region.DispData.Y.at(0), y0 / (1 + y0 / 10000));
    EXPECT_EQ(region.Notes.front(), note);
    ASSERT_EQ(history.count(), 1u);
    EXPECT_EQ(history.undoText(), note);
    ws().undo(doc);
    EXPECT_TRUE(TRegionState::capture(region, rpData | rpNotes).sameAs(original));

    // As ordexa-cli process names it: the same step, bit for bit.
    ws().process(region, regionOperationNamed(region, "correct-calibration", {curve.string()}, "usage"));
    EXPECT_TRUE(TRegionState::capture(region, rpData | rpNotes).sameAs(corrected));
    // After the earlier undo, the history holds only this new step.
    ASSERT_EQ(history.count(), 1u);
    ws().undo(doc);
    ws().redo(doc);
    EXPECT_TRUE(TRegionState::capture(region, rpData | rpNotes).sameAs(corrected));
    // Undone again so the locked attempt below starts from the original state.
    ws().undo(doc);

    // No curve corrects nothing; a measured region refuses the correction and records nothing.
    TDetectorNLCorrection none;
    EXPECT_EQ(none.checkFile(""), "No file selected.");
    // With no curve loaded there is nothing to apply, so building the correction throws.
    EXPECT_THROW(none.correctionOf(region.DispData), EOrdexaError);
    ws().setLockTest([&](const TExperimentItem& item) { return &item == &region; });
    // The correction is built before process runs; the lock refuses it.
    EXPECT_THROW(ws().process(region, form.correctionOf(region.DispData)), ECommandRefused);
    // An empty lock test clears the lock.
    ws().setLockTest({});
    EXPECT_TRUE(TRegionState::capture(region, rpData | rpNotes).sameAs(original));
    // The refused step left no entry, and both earlier steps were undone, so nothing is left to
    // undo.
    EXPECT_FALSE(history.canUndo());
}

TEST_F(WorkspaceUndo, ARegionsDataWindowIsOneStepAndTheSameWindowNone) {
    TExperimentItem& doc = ws().open(kRegionFixture);
    auto& region = static_cast<TXPSRegion&>(doc);
    const TRegionState original = TRegionState::capture(region, rpData);
    const std::vector<double>& x = region.DispData.X;
    ASSERT_GE(x.size(), 4u);
    // Both borders sit 0.5 inside the ends, whichever way x runs.
    const double lo = std::min(x.front(), x.back()) + 0.5, hi = std::max(x.front(), x.back()) - 0.5;
    ASSERT_TRUE(ws().setDataRange(region, lo, hi, "Range copied from the graph"));
    EXPECT_EQ(region.DispData.x1, lo);
    EXPECT_EQ(region.DispData.x2, hi);
    // Setting the same window again returns false and pushes no step.
    EXPECT_FALSE(ws().setDataRange(region, lo, hi, "Range copied from the graph"));
    TCommandStack& history = ws().historyOf(region);
    ASSERT_EQ(history.count(), 1u);
    EXPECT_EQ(history.undoText(), "Range copied from the graph");
    ws().undo(doc);
    EXPECT_TRUE(TRegionState::capture(region, rpData).sameAs(original));
}

TEST_F(WorkspaceUndo, AFitThatCannotRunChangesNothingAndRecordsNothing) {
    TExperimentItem& doc = ws().open(kRegionFixture);
    auto& region = static_cast<TXPSRegion&>(doc);
    const TRegionState before = TRegionState::capture(region, rpFit | rpData);
    TFitRequest request;
    // A model file that is none: the region's model was replaced before the error, and is back.
    writeFileAtomic(file("none.fit"), "not a fit\r\n");
    request.modelFile = file("none.fit");
    // The fit fails while reading the model, yet the region's model is restored, and no step or
    // change mark is left.
    EXPECT_THROW(ws().fitRegion(region, request), EOrdexaError);
    EXPECT_TRUE(TRegionState::capture(region, rpFit | rpData).sameAs(before));
    EXPECT_EQ(ws().historyOf(region).count(), 0u);
    EXPECT_FALSE(ws().isChanged(doc));
}

TEST_F(WorkspaceUndo, ALockedRegionRefusesEveryChange) {
    TExperimentItem& doc = ws().open(kRegionFixture);
    auto& region = static_cast<TXPSRegion&>(doc);
    ws().setLockTest([&](const TExperimentItem& item) { return &item == &region; });
    const TRegionState before = TRegionState::capture(region, rpFit | rpData | rpNotes);
    // Both data processing and fitting are refused while the lock test holds.
    EXPECT_THROW(ws().process(region, opMultiply(region.DispData, 3)), ECommandRefused);
    EXPECT_THROW(ws().fitRegion(region, {}), ECommandRefused);
    EXPECT_TRUE(TRegionState::capture(region, rpFit | rpData | rpNotes).sameAs(before));
    // Closing the document is refused as well.
    EXPECT_THROW(ws().closeDocument(doc), ECommandRefused);
    ws().setLockTest({});
    ws().closeDocument(doc);
    EXPECT_TRUE(ws().documents().empty());
}

TEST_F(WorkspaceUndo, FittingEveryPointOfAScanIsOneStep) {
    test::SyntheticScan shape;
    // 3 rows of 8 points.
    shape.rows = 3;
    shape.points = 8;
    TExperimentItem& doc = ws().addDocument(shape.make());
    auto& scan = static_cast<TXPD&>(doc);
    const std::vector<std::uint64_t> before = scanFitBits(scan);
    // The default request fits every point.
    const TScanFitReport report = ws().fitScan(scan, {});
    EXPECT_EQ(report.failed, 0);
    const std::vector<std::uint64_t> after = scanFitBits(scan);
    EXPECT_NE(after, before);
    EXPECT_EQ(ws().historyOf(scan).undoText(), "Fit all points");
    ws().undo(doc);
    EXPECT_EQ(scanFitBits(scan), before);
    ws().redo(doc);
    EXPECT_EQ(scanFitBits(scan), after);
    // The synthetic scan has one region, so region 3 is refused with that count in the message.
    EXPECT_THAT([&] { ws().fitScan(scan, {.region = 3}); },
                testing::ThrowsMessage<EOrdexaError>(testing::HasSubstr("has no region 3 (it has 1)")));
}

// What the window's events see while Fit All's threads write the points (they run in the progress):
// the scan and its regions locked, other documents not; afterwards nothing is.
TEST_F(WorkspaceUndo, WhileItsPointsAreFittedTheScanIsLockedAndFreedAfter) {
    test::SyntheticScan shape;
    shape.rows = 2;
    // 2 rows of 6 points give the 12 points the report lists.
    shape.points = 6;
    auto& scan = static_cast<TXPD&>(ws().addDocument(shape.make()));
    TExperimentItem& other = ws().addDocument(shape.make());
    const TExperimentItem& region = *scan.getRegion(0);
    struct Watch : IProgress {
        TWorkspace* ws = nullptr;
        const TExperimentItem* scan = nullptr;
        const TExperimentItem* region = nullptr;
        const TExperimentItem* other = nullptr;
        int calls = 0, scanLocked = 0, regionLocked = 0, otherLocked = 0;
        // Each bool adds 0 or 1, so a count equals calls only if the item was locked at every
        // call.
        ProgressAnswer FitEvent(double) override {
            ++calls;
            scanLocked += ws->isLocked(*scan);
            regionLocked += ws->isLocked(*region);
            otherLocked += ws->isLocked(*other);
            return ProgressAnswer::Continue;
        }
        void ProgressCaption(const std::string&) override {}
    } watch;
    watch.ws = &ws();
    watch.scan = &scan;
    watch.region = &region;
    watch.other = &other;
    // The fourth argument is the progress that receives FitEvent calls during the fit.
    const TScanFitReport report = ws().fitScan(scan, {}, {}, &watch);
    EXPECT_EQ(report.failed, 0);
    EXPECT_EQ(report.points.size(), 12u);
    ASSERT_GT(watch.calls, 0);
    EXPECT_EQ(watch.scanLocked, watch.calls);
    EXPECT_EQ(watch.regionLocked, watch.calls);
    EXPECT_EQ(watch.otherLocked, 0);
    // When the fit ends, the scan and its region are no longer locked.
    EXPECT_FALSE(ws().isLocked(scan));
    EXPECT_FALSE(ws().isLocked(region));
    // The lock the caller sets still holds beside it.
    ws().setLockTest([&](const TExperimentItem& item) { return &item == &other; });
    EXPECT_TRUE(ws().isLocked(other));
    // The caller's test selects only the other document, so the scan stays free.
    EXPECT_FALSE(ws().isLocked(scan));
}

} // namespace
} // namespace ordexa
