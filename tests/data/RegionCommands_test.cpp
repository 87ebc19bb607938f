// Region commands and the insertion command: undo gives back the region's data, notes and settings
// bit for bit, the tree hooks hear of every change, an inserted item leaves and comes back at its place.
#include "data/CommandStack.h"
#include "data/ExperimentFolder.h"
#include "data/InsertItemCommand.h"
#include "data/RegionCommands.h"
#include "data/ScanRegion.h"
#include "data/TreeObserver.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SettingsScope.h"
#include "WaveTestHelpers.h"

namespace ordexa {
namespace {

using test::makeWave;
using test::NaN;

// Records every tree hook call as text, in order, so a test can compare the whole sequence at
// once.
struct Events : ITreeObserver {
    std::vector<std::string> log;
    void itemInserted(TExperimentItem& item) override { log.push_back("in " + item.Title); }
    void itemRemoving(TExperimentItem& item) override { log.push_back("out " + item.Title); }
    void notesChanged(TExperimentItem& item) override { log.push_back("notes " + item.Title); }
};

// Installs the observer in the global tree hooks for one test. The destructor resets all the
// hooks, so later tests do not call into a destroyed Events object.
struct ObserverScope {
    explicit ObserverScope(ITreeObserver& o) { treeHooks().observer = &o; }
    ~ObserverScope() { treeHooks() = {}; }
};

TEST(RegionCommands, DataChangeAndItsUndoRestoreDataAndNotesBitForBit) {
    test::SettingsScope settings;
    Events events;
    ObserverScope scope(events);
    TXPSRegion region;
    region.Title = "C 1s";
    region.Notes = {"measured"};
    // A third, a NaN and -0.0 are chosen because == would miss them: NaN never equals itself, and
    // -0.0 equals 0.0. Restoring must keep them exactly.
    region.DispData = makeWave({290, 289.9, 289.8}, {1.0 / 3, NaN, -0.0});
    region.DispData.x1 = 289.9;
    region.DispData.note = "n";
    const TWave original = region.DispData;

    TCommandStack stack;
    // The data change swaps in a new wave and puts its text at the front of Notes, ahead of
    // "measured".
    stack.execute(TRegionCommand::dataChange(region, makeWave({1, 2}, {3, 4}), "Offset by 1"));
    EXPECT_EQ(region.DispData.N(), 2);
    EXPECT_EQ(region.Notes, (StringList{"Offset by 1", "measured"}));
    EXPECT_EQ(stack.undoText(), "Offset by 1");

    stack.undo();
    EXPECT_TRUE(sameWave(region.DispData, original));
    EXPECT_EQ(region.Notes, StringList{"measured"});
    stack.redo();
    EXPECT_EQ(region.Notes.front(), "Offset by 1");
    // Execute, undo and redo each report one notes change, giving three entries.
    EXPECT_EQ(events.log, (std::vector<std::string>{"notes C 1s", "notes C 1s", "notes C 1s"}));
}

// Only the window that covered the shifted data moves with it: 290 and 289.8 become 292 and 291.8.
// A window set up for another measurement, 295 to 285, is kept.
TEST(RegionCommands, AnXShiftTakesTheWindowOfItsDataAlongAndLeavesAnotherWindowAlone) {
    test::SettingsScope settings;
    struct Case {
        const char* name;
        double start, end;     // the window before
        double startAfter, endAfter;
    } cases[] = {
        {"the window the data were measured over", 290, 289.8, 292, 291.8},
        {"a window set up for the next measurement", 295, 285, 295, 285},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXPSRegion region;
        region.EStart = c.start;
        region.EEnd = c.end;
        region.DispData = makeWave({290, 289.9, 289.8}, {1, 2, 3});
        // Puts the cursors over the whole data, so x1 sits at 289.8 and is shifted to 291.8 with
        // the X values.
        region.DispData.setFullRange();
        TCommandStack stack;
        stack.execute(TRegionCommand::fromOperation(region, opXShift(region.DispData, 2)));
        EXPECT_EQ(region.DispData.X.front(), 292);
        EXPECT_EQ(region.DispData.x1, 291.8);
        EXPECT_EQ(region.EStart, c.startAfter);
        EXPECT_EQ(region.EEnd, c.endAfter);
        EXPECT_EQ(region.Notes.front(), "X-Shifted by 2");
        stack.undo();
        EXPECT_EQ(region.EStart, c.start);
        EXPECT_EQ(region.EEnd, c.end);
        EXPECT_EQ(region.DispData.X.front(), 290);
    }
    // Other operations leave the window as it is.
    TXPSRegion region;
    region.EStart = 290;
    region.EEnd = 289.8;
    region.DispData = makeWave({290, 289.9, 289.8}, {1, 2, 3});
    TCommandStack stack;
    // An offset of 5 lifts Y from 1 to 6, and the window stays at 290.
    stack.execute(TRegionCommand::fromOperation(region, opOffset(region.DispData, 5)));
    EXPECT_EQ(region.EStart, 290);
    EXPECT_EQ(region.DispData.Y.front(), 6);
}

TEST(RegionCommands, SameWaveTellsEveryFieldApart) {
    // The NaN in Y checks that a copy still counts as the same wave, although NaN never compares
    // equal with ==.
    const TWave base = makeWave({1, 2}, {3, NaN});
    // Each lambda alters a single field, some by amounts == would not see: X by one unit in the
    // last place, x2 to a NaN with the sign bit set, Pol to -0.0. The last one adds a point.
    std::vector<std::function<void(TWave&)>> changes = {
        [](TWave& w) { w.X[1] = 2.0000000000000004; },
        [](TWave& w) { w.Y[1] = 0; },
        [](TWave& w) { w.x1 = 1; },
        [](TWave& w) { w.x2 = -NaN; },
        [](TWave& w) { w.area = 1; },
        [](TWave& w) { w.Az = 1; },
        [](TWave& w) { w.Pol = -0.0; },
        [](TWave& w) { w.note = "x"; },
        [](TWave& w) { w.fitCoefs = {1}; },
        [](TWave& w) { w.color = 5; },
        [](TWave& w) { w.add(3, 3); },
    };
    EXPECT_TRUE(sameWave(base, TWave(base)));
    for (std::size_t i = 0; i < changes.size(); ++i) {
        TWave other = base;
        changes[i](other);
        EXPECT_FALSE(sameWave(base, other)) << "change " << i;
    }
}

TEST(RegionCommands, SinceStateRecordsTypedSettingsOnlyWhenTheyChanged) {
    test::SettingsScope settings;
    TXPSRegion region;
    TRegionState before = TRegionState::capture(region, rpSettings);
    // When nothing has changed since the capture, no command is made, so no empty step enters the
    // history.
    EXPECT_EQ(TRegionCommand::sinceState(region, "edit", before), nullptr);

    const TRegionSettings original = TRegionSettings::capture(region);
    region.EStart = 600;
    region.EStep = -0.05;
    region.Mode = "Large Area";
    auto command = TRegionCommand::sinceState(region, "Start [eV]", before);
    ASSERT_NE(command, nullptr);
    // A change already made goes into the history by being taken back and run by it.
    TCommandStack stack;
    // The command holds the states before and after. Undoing it first lets the stack's execute
    // apply the change again, since the change was already made directly.
    command->undo();
    stack.execute(std::move(command));
    stack.undo();
    EXPECT_TRUE(TRegionSettings::capture(region) == original);
    stack.redo();
    EXPECT_EQ(region.EStart, 600);
    EXPECT_EQ(region.Mode, "Large Area");
}

// A scan of two regions on a 2 x 3 grid; every spectrum of region r at (pol, az) has Y = 100 r + 10 pol
// + az, point (1, 2) of region 1 was never measured, and each polar row has a calibration spectrum.
std::unique_ptr<TXPD> twoRegionScan() {
    auto scan = std::make_unique<TXPD>();
    for (int r = 0; r < 2; ++r) {
        auto region = std::make_unique<TXPSRegion>();
        region->Title = "R" + std::to_string(r);
        region->EExcit = 1486.6;
        region->AxisBind = true;
        region->DispData = makeWave({290, 289, 288}, {0, 0, 0});
        scan->addChild(std::move(region));
    }
    scan->sizeGrid(2, 3, 2);
    for (int p = 0; p < 2; ++p) {
        for (int a = 0; a < 3; ++a)
            for (int r = 0; r < 2; ++r) {
                // Leaves the slot of region 1 at polar 1, azimuth 2 empty, as a point never
                // measured.
                if (r == 1 && p == 1 && a == 2)
                    continue;
                const double y = 100 * r + 10 * p + a;
                scan->Waves[p][a][r] = std::make_unique<TWave>(makeWave({290, 289, 288}, {y, y, y}));
            }
        // Each polar row gets one calibration spectrum per region, indexed CalibWaves[p][r].
        for (int r = 0; r < 2; ++r)
            scan->CalibWaves[p][r] = std::make_unique<TWave>(makeWave({290, 289, 288}, {1, 1, 1}));
    }
    return scan;
}

TEST(RegionCommands, AFitChangeAndItsUndoRestoreTheModelBitForBit) {
    TXPSRegion r;
    r.AxisBind = true;
    for (int i = 0; i <= 100; ++i)
        r.DispData.add(290 - 0.1 * i, 100 + 1000 * std::exp(-std::pow((290 - 0.1 * i - 285) / 0.7, 2)));
    r.fitcurve.assignWave(&r.DispData);
    TRegionState before = TRegionState::capture(r, rpFit);
    // A change as the fit view makes it: a component with a value the text form would round.
    auto gauss = createComponent("gauss", axisBind, axisBind);
    ASSERT_TRUE(gauss);
    r.fitcurve.addPeak(std::move(gauss));
    *r.fitcurve.getCoef(0) = 285.00000000000011;
    *r.fitcurve.getCoefMin(0) = 280.1234567890123;
    *r.fitcurve.getCoefFix(2) = true;
    // Coefficient 1 is given an expression. It is compiled, and the update then sets the
    // coefficient from it.
    r.fitcurve.setCoefCalc(1, "1000");
    r.fitcurve.compileExpressions();
    r.fitcurve.update(r.fitcurve.wave.get(), -1); // amp1 follows its expression
    r.fitcurve.saveCoefs(r.DispData.fitCoefs);
    r.DispData.area = 123.456;
    const TRegionFitState after = TRegionFitState::capture(r);
    auto command = TRegionCommand::sinceState(r, "Fit (lm)", std::move(before));
    ASSERT_TRUE(command);
    // Capturing the present fit state again gives no difference, so no command is made.
    EXPECT_FALSE(TRegionCommand::sinceState(r, "nothing", TRegionState::capture(r, rpFit)));

    // Undo returns to the model without peaks; the stored coefficients are emptied and the area is
    // NaN again.
    command->undo();
    EXPECT_EQ(r.fitcurve.peakCount(), 0);
    EXPECT_TRUE(r.DispData.fitCoefs.empty());
    EXPECT_TRUE(std::isnan(r.DispData.area));
    command->execute();
    EXPECT_TRUE(TRegionFitState::capture(r).sameAs(after));
    EXPECT_EQ(*r.fitcurve.getCoef(0), 285.00000000000011);
    EXPECT_EQ(*r.fitcurve.getCoefMin(0), 280.1234567890123);
    EXPECT_TRUE(*r.fitcurve.getCoefFix(2));
    EXPECT_EQ(r.fitcurve.getCoefCalcExp(1), "1000");
    ASSERT_TRUE(r.fitcurve.wave);
    EXPECT_EQ(r.fitcurve.wave->N(), 101);
}

TEST(ScanRegion, ShowsTheCurrentPointAndSwitchesTheScansSpectraAsOneStepOfUndo) {
    test::SettingsScope settings;
    auto scan = twoRegionScan();
    auto& region = static_cast<TXPSRegion&>(*scan->child(1));
    int index = -1;
    // The region is found as the scan's second child, at index 1; a region outside any scan has no
    // owner.
    EXPECT_EQ(owningScan(region, &index), scan.get());
    EXPECT_EQ(index, 1);
    TXPSRegion loose;
    EXPECT_EQ(owningScan(loose), nullptr);
    EXPECT_FALSE(showScanSpectrum(loose));

    // The view shows the point under the scan's cursor; a point never measured leaves the data.
    scan->pol = 1;
    scan->az = 1;
    ASSERT_TRUE(showScanSpectrum(region));
    // Region 1 at polar 1, azimuth 1 gives 100 + 10 + 1 = 111.
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{111, 111, 111}));
    scan->az = 2;
    // The empty slot at azimuth 2 makes the call fail, and the spectrum shown before stays.
    EXPECT_FALSE(showScanSpectrum(region));
    EXPECT_EQ(region.DispData.Y[0], 111);

    // The axis switch with conversion takes the region's spectra in the scan along, and only them.
    const TWave otherBefore = *scan->Waves[0][0][0];
    const TRegionState before = TRegionState::capture(region, rpSettings | rpData | rpScanSpectra);
    // The capture holds this region's 2 x 3 grid slots, the empty one included, plus one
    // calibration spectrum per polar row: 8.
    EXPECT_EQ(before.scanSpectra.size(), 2u * 3u + 2u);
    scan->switchEnergyAxis(1);
    region.switchAxis(nullptr, false);
    EXPECT_FALSE(region.AxisBind);
    for (const TWave* w : {scan->Waves[0][1][1].get(), scan->CalibWaves[1][1].get(), &region.DispData})
        EXPECT_EQ(w->X, (std::vector<double>{1486.6 - 290, 1486.6 - 289, 1486.6 - 288}));
    EXPECT_EQ(scan->Waves[1][2][1], nullptr);
    // Region 0's spectra are not touched by the switch for region 1.
    EXPECT_TRUE(sameWave(*scan->Waves[0][0][0], otherBefore));

    TCommandStack stack;
    auto command = TRegionCommand::sinceState(region, "Kinetic", before);
    ASSERT_NE(command, nullptr);
    // The change was made directly, so it is taken back first for the stack to run it.
    command->undo();
    stack.execute(std::move(command));
    const TWave converted = *scan->Waves[0][1][1];
    stack.undo();
    EXPECT_TRUE(region.AxisBind);
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a)
            if (const TWave* w = scan->Waves[p][a][1].get()) {
                EXPECT_EQ(w->X, (std::vector<double>{290, 289, 288})) << p << a;
            }
    EXPECT_EQ(scan->Waves[1][2][1], nullptr);
    EXPECT_EQ(scan->CalibWaves[0][1]->X, (std::vector<double>{290, 289, 288}));
    stack.redo();
    // Redo gives back the converted spectrum exactly.
    EXPECT_TRUE(sameWave(*scan->Waves[0][1][1], converted));

    // A grid resized in between is left alone rather than filled from the wrong places.
    scan->sizeGrid(1, 1, 2);
    restoreScanSpectra(region, before.scanSpectra);
    EXPECT_EQ(scan->Waves[0][0][1], nullptr);
}

TEST(InsertItemCommand, TakesTheItemOutAndPutsItBackAtItsPlace) {
    test::SettingsScope settings;
    Events events;
    ObserverScope scope(events);

    TExperimentFolder folder;
    folder.addChild(std::make_unique<TExperimentFolder>())->Title = "first";
    folder.addChild(std::make_unique<TExperimentFolder>())->Title = "last";
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "copy";
    TCommandStack stack;
    // Insert at index 1, between "first" and "last". The command owns the region until it runs,
    // and after undo it keeps it alive, so the reference from item() stays valid.
    auto command = std::make_unique<TInsertItemCommand>(std::move(region), folder, 1, "Duplicate");
    TExperimentItem& item = command->item();
    stack.execute(std::move(command));
    ASSERT_EQ(folder.childCount(), 3u);
    EXPECT_EQ(folder.child(1), &item);
    EXPECT_EQ(item.parent(), &folder);
    stack.undo();
    EXPECT_EQ(folder.childCount(), 2u);
    EXPECT_EQ(item.parent(), nullptr);
    EXPECT_EQ(item.Title, "copy"); // kept alive by the command
    stack.redo();
    EXPECT_EQ(folder.child(1), &item);
    EXPECT_EQ(events.log, (std::vector<std::string>{"in copy", "out copy", "in copy"}));

    // Another road moved the item: undo refuses and changes nothing.
    auto moved = folder.detachChild(&item);
    EXPECT_THROW(stack.undo(), ERangeError);
    EXPECT_EQ(stack.index(), 1u);
    folder.insertChild(1, std::move(moved));
}

TEST(InsertItemCommand, RegionsOfASpectrumSetAndTopLevelItems) {
    test::SettingsScope settings;
    TXPS set;
    set.Regions.push_back(std::make_unique<TXPSRegion>());
    auto region = std::make_unique<TXPSRegion>();
    TXPSRegion* raw = region.get();
    // Index 99 lies past the end, and the region lands last, at index 1. It goes into the set's
    // region list, not its children.
    TInsertItemCommand intoSet(std::move(region), set, 99, "Split");
    intoSet.execute();
    ASSERT_EQ(set.Regions.size(), 2u);
    EXPECT_EQ(set.Regions[1].get(), raw);
    EXPECT_TRUE(set.children().empty());
    intoSet.undo();
    EXPECT_EQ(set.Regions.size(), 1u);

    ItemList roots;
    roots.push_back(std::make_unique<TExperimentFolder>());
    // Insertion also works on a bare list of top-level items; index 0 puts the new folder first.
    TInsertItemCommand top(std::make_unique<TExperimentFolder>(), roots, 0, "New");
    const TExperimentItem* newItem = &top.item();
    top.execute();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0].get(), newItem);
    top.undo();
    EXPECT_EQ(roots.size(), 1u);
    EXPECT_NE(roots[0].get(), newItem);
    EXPECT_EQ(top.items(), (std::vector<const TExperimentItem*>{nullptr, newItem}));
}

} // namespace
} // namespace ordexa
