// The region view's operations over a scan's spectra as commands: what each does to the spectra and
// notes, undo and redo exactly, and a break or a refusal that leaves the scan as it was.
#include "data/ScanSpectraCommand.h"

#include "data/HandMadeMaps.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Progress.h"
#include "waves/Double2DWave.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace ordexa {
namespace {

// From the values checked below, this map has two polar rows of three azimuth points and two
// regions, Cu 3p (region 0) and O 1s (region 1), with region 1's Y being region 0's plus 100.
std::unique_ptr<TXPD> smallMap() {
    return test::twoRegionMap();
}

// Every Y and note of every spectrum, the notes of the scan and its regions: the state a command
// must give back.
std::vector<std::uint64_t> stateOf(const TXPD& x, std::string& notes) {
    // Y values are kept as their bit patterns, so undo must restore the exact doubles, and a NaN
    // compares equal to itself.
    std::vector<std::uint64_t> bits;
    notes.clear();
    // Walks polar, then azimuth, then region, skipping empty places, so a spectrum added or
    // removed changes the result.
    for (int p = 0; p < x.getWaveCount(); ++p)
        for (int a = 0; a < x.getWaveCount(p); ++a)
            for (int r = 0; r < x.regionCount(); ++r)
                if (const TWave* w = x.getWaveByIndex(a, p, r)) {
                    for (double y : w->Y)
                        bits.push_back(std::bit_cast<std::uint64_t>(y));
                    // The separator keeps "a" + "bc" apart from "ab" + "c".
                    notes += w->note + "|";
                }
    for (const auto& n : x.Notes)
        notes += n + "|";
    for (int r = 0; r < x.regionCount(); ++r)
        for (const auto& n : x.getRegion(r)->Notes)
            notes += n + "|";
    return bits;
}

// Breaks on the calls-th FitEvent and lets every earlier one continue; with 1, the very first call
// breaks.
class BreakAt : public IProgress {
public:
    explicit BreakAt(int calls) : left_(calls) {}
    ProgressAnswer FitEvent(double) override {
        // Counts down before comparing, so the answer on call number calls is already UserBreak.
        return --left_ <= 0 ? ProgressAnswer::UserBreak : ProgressAnswer::Continue;
    }
    void ProgressCaption(const std::string&) override {}

private:
    int left_;
};

TEST(ScanSpectraCommand, EachOperationChangesWhatItNamesAndUndoGivesTheScanBack) {
    struct Case {
        TScanSpectraOp op;
        double value;
        // Y of the spectrum at (pol 1, az 2) of region 0 and of region 1 afterwards.
        std::vector<double> y0, y1;
        const char* mesh0; // its note afterwards
        const char* scanNote;
    };
    // The spectrum at (pol 1, az 2) of region 0 is 15, 17, 16 with mc=2. Offset to zero takes off
    // its minimum 15; offsetting adds 1.5; dividing by mesh halves region 0 and region 1 (115,
    // 117, 116 to 57.5, 58.5, 58) and leaves mc=1; offsetting the mesh current takes 2 to 1.5 and
    // leaves Y alone.
    const Case cases[] = {
        {TScanSpectraOp::offsetToZero, 0, {0, 2, 1}, {115, 117, 116}, "mc=2", "Spectra shifted to zero offset in region Cu 3p"},
        {TScanSpectraOp::offsetSpectrum, 1.5, {16.5, 18.5, 17.5}, {115, 117, 116}, "mc=2",
         "Spectrum [az=20, pol=10 of region Cu 3p shifted vertically by 1.5"},
        {TScanSpectraOp::divideByMesh, 0, {7.5, 8.5, 8}, {57.5, 58.5, 58}, "mc=1", "Regions divided by mesh current"},
        {TScanSpectraOp::offsetMeshCurrent, 0.5, {15, 17, 16}, {115, 117, 116}, "mc=1.5", "0.5 subtracted from mesh current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.op));
        auto x = smallMap();
        std::string notesBefore;
        const auto before = stateOf(*x, notesBefore);
        TScanSpectraOperation op;
        op.op = c.op;
        op.value = c.value;
        op.pol = 1;
        op.az = 2;
        TScanSpectraCommand command(*x, op);
        command.execute();
        EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->Y, c.y0);
        EXPECT_EQ(x->getWaveByIndex(2, 1, 1)->Y, c.y1);
        EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->note, c.mesh0);
        ASSERT_FALSE(x->Notes.empty());
        EXPECT_EQ(x->Notes.front(), c.scanNote);
        std::string notesAfter;
        // The state after the first execute, for checking that a redo reproduces it exactly.
        const auto after = stateOf(*x, notesAfter);

        command.undo();
        std::string notesUndone;
        EXPECT_EQ(stateOf(*x, notesUndone), before);
        EXPECT_EQ(notesUndone, notesBefore);
        // Executing again after undo must give exactly the first result, notes included.
        command.execute();
        std::string notesRedone;
        EXPECT_EQ(stateOf(*x, notesRedone), after);
        EXPECT_EQ(notesRedone, notesAfter);
    }
}

TEST(ScanSpectraCommand, SmoothingNotesTheRegionAndTheScan) {
    auto x = smallMap();
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::gaussSmooth;
    op.region = 1;
    op.value = 0.5;
    TScanSpectraCommand command(*x, op);
    command.execute();
    // Six spectra changed: the two rows of three points of region 1 only.
    EXPECT_EQ(command.changed(), 6);
    EXPECT_EQ(x->Notes.front(), "Region O 1s gauss-smoothed by 0.5 eV");
    ASSERT_FALSE(x->getRegion(1)->Notes.empty());
    EXPECT_EQ(x->getRegion(1)->Notes.front(), "Gauss-smoothed by 0.5 eV");
    EXPECT_TRUE(x->getRegion(0)->Notes.empty());
    // Region 0 untouched, region 1 smoothed: the middle point comes down towards its neighbours.
    EXPECT_EQ(x->getWaveByIndex(0, 0, 0)->Y, (std::vector<double>{3, 5, 4}));
    // The spectrum at (pol 0, az 0) of region 1 is 103, 105, 104, so smoothing pulls its middle
    // 105 down.
    EXPECT_LT(x->getWaveByIndex(0, 0, 1)->Y[1], 105);
}

TEST(ScanSpectraCommand, ABreakOrNothingToChangeLeavesTheScanAsItWas) {
    auto x = smallMap();
    std::string notesBefore;
    const auto before = stateOf(*x, notesBefore);
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::offsetToZero;
    // Broken off after the first of the two rows was done.
    BreakAt progress(1);
    // No undo follows the break, so execute itself must give back whatever it changed before
    // breaking.
    TScanSpectraCommand broken(*x, op, &progress);
    EXPECT_THROW(broken.execute(), EUserBreak);
    std::string notes;
    EXPECT_EQ(stateOf(*x, notes), before);
    EXPECT_EQ(notes, notesBefore);

    // Spectra whose mesh current is 1, or 0 (a division would leave only infinities), are not divided.
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a)
            for (int r = 0; r < 2; ++r)
                x->getWaveByIndex(a, p, r)->note = (a + p) % 2 ? "mc=0" : "mc=1";
    // Reuses notesBefore: from here it holds the notes with the mesh currents just written.
    const auto meshes = stateOf(*x, notesBefore);
    op.op = TScanSpectraOp::divideByMesh;
    TScanSpectraCommand nothing(*x, op);
    EXPECT_THROW(nothing.execute(), ERangeError);
    EXPECT_EQ(stateOf(*x, notes), meshes);
    EXPECT_EQ(notes, notesBefore);

    // The map has only regions 0 and 1.
    op.region = 5;
    TScanSpectraCommand noRegion(*x, op);
    EXPECT_THROW(noRegion.execute(), ERangeError);
}

TEST(ScanSpectraCommand, ReinterpolationIsUndoneToTheGridAsItWas) {
    auto x = smallMap();
    for (auto& row : x->Waves)
        for (auto& point : row)
            for (auto& w : point)
                w->note = "measured";
    // A point of the middle left out: reinterpolation fills it from its measured neighbours.
    x->Waves[0][1][0].reset();
    std::string notesBefore;
    const auto before = stateOf(*x, notesBefore);
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::reinterpolate;
    TScanSpectraCommand command(*x, op);
    command.execute();
    ASSERT_NE(x->getWaveByIndex(1, 0, 0), nullptr);
    command.undo();
    // Undo removes the filled spectrum again: the place becomes empty, not an empty spectrum.
    EXPECT_EQ(x->getWaveByIndex(1, 0, 0), nullptr);
    std::string notes;
    EXPECT_EQ(stateOf(*x, notes), before);
}


TEST(ScanSpectraCommand, EquidistantResamplingMovesTheRegionAlongAndSurvivesASave) {
    auto x = smallMap();
    std::string notesBefore;
    const auto before = stateOf(*x, notesBefore);
    const TWave regionBefore = x->getRegion(0)->DispData;
    const double stepBefore = x->getRegion(0)->EStep;
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::equidistant;
    op.value = 0.25;
    op.value2 = 0;
    TScanSpectraCommand command(*x, op);
    command.execute();
    // Six: every spectrum of region 0, none of region 1.
    EXPECT_EQ(command.changed(), 6);
    const TWave* w = x->getWaveByIndex(2, 1, 0);
    ASSERT_EQ(w->X, (std::vector<double>{10, 10.25, 10.5, 10.75, 11}));
    // (3, 5, 4) + 12 with the points between interpolated.
    EXPECT_EQ(w->Y, (std::vector<double>{15, 16, 17, 16.5, 16}));
    // Region 1 is left as it was.
    EXPECT_EQ(x->getWaveByIndex(2, 1, 1)->N(), 3);
    const TXPSRegion& region = *x->getRegion(0);
    EXPECT_EQ(region.DispData.X, w->X);
    // The region's range and step follow its resampled X, and Smart is switched off.
    EXPECT_EQ(region.EStart, 10);
    EXPECT_EQ(region.EEnd, 11);
    EXPECT_EQ(region.EStep, 0.25);
    EXPECT_FALSE(region.Smart);
    EXPECT_EQ(region.Notes.front(), "Maked x-step equidistant (0.25 eV)");
    EXPECT_EQ(x->Notes.front(), "Region Cu 3p maked x-step equidistant (0.25 eV)");

    // The file keeps the region's X once for all its points: read back, the points are as resampled.
    test::TempFolder folder("equidistant");
    x->saveToFile(folder / "map.xpd", TSaveForm::text);
    TXPD read;
    read.loadFromFile(folder / "map.xpd");
    ASSERT_NE(read.getWaveByIndex(2, 1, 0), nullptr);
    EXPECT_EQ(read.getWaveByIndex(2, 1, 0)->X, w->X);
    EXPECT_EQ(read.getWaveByIndex(2, 1, 0)->Y, w->Y);

    command.undo();
    std::string notes;
    EXPECT_EQ(stateOf(*x, notes), before);
    EXPECT_EQ(notes, notesBefore);
    // Undo gives back the region's own display X and step as well, not only the spectra.
    EXPECT_EQ(x->getRegion(0)->DispData.X, regionBefore.X);
    EXPECT_EQ(x->getRegion(0)->EStep, stepBefore);
    EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->X, (std::vector<double>{10, 10.5, 11}));

    op.value = 0;
    TScanSpectraCommand noStep(*x, op);
    // Step 0 cannot resample and is refused before anything changes.
    EXPECT_THROW(noStep.execute(), ERangeError);
}

TEST(ScanSpectraCommand, CorrectFromShiftsAndScalesFromTheCursorToTheEnd) {
    auto x = smallMap();
    std::string notesBefore;
    const auto before = stateOf(*x, notesBefore);
    TScanSpectraOperation op;
    op.op = TScanSpectraOp::correctFrom;
    op.pol = 0;
    op.az = 2;
    op.value = 1;  // one channel to higher indexes
    op.value2 = 2; // and doubled
    TScanSpectraCommand command(*x, op);
    command.execute();
    // Before the cursor nothing changes; from it on Y = 2·(first, Y0, Y1).
    EXPECT_EQ(x->getWaveByIndex(1, 0, 0)->Y, (std::vector<double>{4, 6, 5}));
    // Points run polar row by row, so with the cursor at (pol 0, az 2) points 0 and 1 of row 0
    // stay; 5, 7, 6 shifted one channel with its first value repeated is 5, 5, 7, doubled 10, 10,
    // 14.
    EXPECT_EQ(x->getWaveByIndex(2, 0, 0)->Y, (std::vector<double>{10, 10, 14}));
    EXPECT_EQ(x->getWaveByIndex(0, 1, 0)->Y, (std::vector<double>{26, 26, 30}));
    EXPECT_EQ(x->getWaveByIndex(0, 1, 1)->Y, (std::vector<double>{113, 115, 114}));
    // Four: the cursor's spectrum and the three of row 1, all in region 0.
    EXPECT_EQ(command.changed(), 4);
    command.undo();
    std::string notes;
    EXPECT_EQ(stateOf(*x, notes), before);

    // Nothing to shift nor scale: no step.
    op.value = 0;
    op.value2 = 1;
    TScanSpectraCommand nothing(*x, op);
    // Shift 0 and scale 1 leave every Y as it is, so the command refuses with nothing to do.
    EXPECT_THROW(nothing.execute(), ERangeError);
    EXPECT_EQ(stateOf(*x, notes), before);
}

TEST(ScanSpectraCommand, RangeEditsChangeOnlyTheBordersAndComeBackExactly) {
    auto x = smallMap();
    x->getWaveByIndex(1, 1, 0)->x1 = TWave::NaN; // one spectrum without a range
    auto ranges = [&](int region) {
        std::vector<std::pair<double, double>> out;
        for (int p = 0; p < 2; ++p)
            for (int a = 0; a < 3; ++a)
                out.emplace_back(x->getWaveByIndex(a, p, region)->x1, x->getWaveByIndex(a, p, region)->x2);
        return out;
    };
    const auto before0 = ranges(0), before1 = ranges(1);
    std::string notesBefore;
    const auto bits = stateOf(*x, notesBefore);

    TScanSpectraOperation op;
    op.op = TScanSpectraOp::setRange;
    op.pol = 1;
    op.az = 1;
    op.value = 10.9; // the borders come in either order
    // setRange puts the smaller border first, giving 10.2 .. 10.9.
    op.value2 = 10.2;
    TScanSpectraCommand one(*x, op);
    one.execute();
    EXPECT_EQ(one.changed(), 1);
    EXPECT_EQ(x->getWaveByIndex(1, 1, 0)->x1, 10.2);
    EXPECT_EQ(x->getWaveByIndex(1, 1, 0)->x2, 10.9);
    // Other spectra keep their borders; here x2 is 11, the end of their X.
    EXPECT_EQ(x->getWaveByIndex(0, 0, 0)->x2, 11);

    op.op = TScanSpectraOp::copyRange;
    TScanSpectraCommand all(*x, op);
    all.execute();
    EXPECT_EQ(all.changed(), 5); // the cursor's spectrum has that range already
    for (const auto& [x1, x2] : ranges(0)) {
        EXPECT_EQ(x1, 10.2);
        EXPECT_EQ(x2, 10.9);
    }
    EXPECT_EQ(ranges(1), before1);
    TScanSpectraCommand again(*x, op);
    // All of region 0 holds that range by now, so copying again has nothing to change and is
    // refused.
    EXPECT_THROW(again.execute(), ERangeError);

    // Undone in the reverse order of execution, so each command finds the state it left behind.
    all.undo();
    one.undo();
    const auto after = ranges(0);
    ASSERT_EQ(after.size(), before0.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // A NaN border never equals itself, so where the spectrum had no range only the NaN is
        // checked.
        EXPECT_EQ(std::isnan(after[i].first), std::isnan(before0[i].first)) << i;
        if (!std::isnan(before0[i].first))
            EXPECT_EQ(after[i], before0[i]) << i;
    }
    // Only borders were kept and swapped: the data are untouched throughout.
    std::string notes;
    EXPECT_EQ(stateOf(*x, notes), bits);
    EXPECT_EQ(notes, notesBefore);
}

TEST(ScanSpectraCommand, TheRangeStepIsThePointSpacingInTheMiddle) {
    TWave w;
    EXPECT_EQ(rangeShiftStep(w), 0);
    w.X = {10, 10.5, 11, 11.5};
    w.Y = {0, 0, 0, 0};
    // Evenly spaced, every spacing is 0.5.
    EXPECT_EQ(rangeShiftStep(w), 0.5);
    w.X = {20, 18, 17.5, 17};
    // Spacings 2, 0.5 and 0.5: the middle one, between 18 and 17.5, counts, taken as positive
    // though X falls.
    EXPECT_EQ(rangeShiftStep(w), 0.5);
    w.X = {1};
    w.Y = {0};
    // A single point has no spacing, and the step is 0, as for the empty wave.
    EXPECT_EQ(rangeShiftStep(w), 0);
}

TEST(ScanSpectraCommand, KeptRangesComeBackWhateverWasSetMeanwhile) {
    auto x = smallMap();
    x->getWaveByIndex(0, 0, 0)->x1 = 10.25;
    {
        // The keeper notes region 0's borders when made and puts them back when it goes out of
        // scope, overwriting whatever setAll set meanwhile.
        TScanRangeKeeper keep(*x, 0);
        keep.setAll(10.5, 11);
        EXPECT_EQ(x->getWaveByIndex(0, 0, 0)->x1, 10.5);
        EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->x1, 10.5);
        // Only region 0 is set; region 1 keeps its own border.
        EXPECT_EQ(x->getWaveByIndex(2, 1, 1)->x1, 10); // another region
    }
    EXPECT_EQ(x->getWaveByIndex(0, 0, 0)->x1, 10.25);
    EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->x1, 10);
    EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->x2, 11);
}

TEST(ScanSpectraCommand, ALineOfTheGridAsATwoDimensionalWave) {
    auto x = smallMap();
    x->Waves[1][1][0].reset(); // a place without a spectrum stays a column of NaN
    x->getWaveByIndex(0, 1, 0)->X = {11, 10.5, 10}; // falling energies are read by their X
    // Row pol 1 of region 0: the energies run along the first dimension and the three azimuths
    // along the second.
    const auto row = x->spectraAs2D(0, true, 1);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->xLen(), 3);
    ASSERT_EQ(row->yLen(), 3);
    EXPECT_EQ(row->DimInfo[0].start, 10);
    EXPECT_EQ(row->DimInfo[0].step, 0.5);
    EXPECT_EQ(row->DimInfo[0].caption, "Energy");
    EXPECT_EQ(row->DimInfo[1].caption, "Azimuth");
    EXPECT_EQ(row->DimInfo[1].step, 10);
    // Spectrum (az 0, pol 1) is 13, 15, 14 on X 11, 10.5, 10, so X 10 takes its last point, 14,
    // and X 11 its first, 13.
    EXPECT_EQ(row->getValue(0, 0), 14); // X 10 of the falling spectrum is its last point
    EXPECT_EQ(row->getValue(2, 0), 13);
    EXPECT_TRUE(std::isnan(row->getValue(1, 1)));
    // At az 2, energy 10.5 is the middle of 15, 17, 16.
    EXPECT_EQ(row->getValue(1, 2), 17);

    const auto column = x->spectraAs2D(1, false, 2);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->yLen(), 2);
    EXPECT_EQ(column->DimInfo[1].caption, "Polar");
    // Column az 2 of region 1 over the two polar rows: at pol 1, the middle of 115, 117, 116.
    EXPECT_EQ(column->getValue(1, 1), 117);
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a)
            x->Waves[std::size_t(p)][std::size_t(a)][0].reset();
    // Without any spectrum in region 0 there is no wave to give, only nullptr.
    EXPECT_EQ(x->spectraAs2D(0, true, 0), nullptr);
}

} // namespace
} // namespace ordexa
