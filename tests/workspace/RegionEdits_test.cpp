// The edits the region and fit views make, run through the workspace without a window: the fit
// window's model actions (copy values, copy fit, delete fit, load settings), typed edits taken back
// and made again by the history, a point edited in the table and the MCD/Sweeps selection. Each is
// one step per region that undo takes back bit for bit; a locked region refuses them untouched.
#include "workspace/WorkspaceTestSupport.h"

#include "data/AcqData.h"
#include "data/RawCountRegion.h"
#include "data/CommandStack.h"
#include "data/HandMadeMaps.h"
#include "data/RegionCommands.h"
#include "data/TreeCommands.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace ordexa {
namespace {

using test::kRegionFixture;

const std::filesystem::path kFitRegion = std::filesystem::path(test::fixtures()) / "regions" / "ag3d-fit.xps";
const std::filesystem::path kFitSettings = std::filesystem::path(test::fixtures()) / "fit" / "doublet.fit";

class RegionEdits : public test::WorkspaceFixture {
protected:
    TXPSRegion& openRegion(const std::filesystem::path& file) { return static_cast<TXPSRegion&>(ws().open(file)); }
};

// The fitted values the data carry are the model's, bit for bit (a PRM component's value may be NaN).
bool carriesModelValues(const TXPSRegion& r) {
    std::vector<double> values;
    r.fitcurve.saveCoefs(values);
    if (values.size() != r.DispData.fitCoefs.size())
        return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::bit_cast<std::uint64_t>(values[i]) != std::bit_cast<std::uint64_t>(r.DispData.fitCoefs[i]))
            return false;
    return true;
}

int coefNamed(TMultiPeakCurve& model, const std::string& name) {
    for (int g = 0; g < model.coefCount; ++g)
        if (model.getCoefExp(g) == name)
            return g;
    return -1;
}

TEST_F(RegionEdits, FitWindowModelActionsAreOneStepPerRegionAndUndoneBitForBit) {
    TXPSRegion& a = openRegion(kFitRegion);
    TXPSRegion& b = openRegion(kFitRegion);
    TXPSRegion& c = openRegion(kRegionFixture);
    ASSERT_GT(a.fitcurve.peakCount(), 1);
    const int g = coefNamed(a.fitcurve, "pos2");
    ASSERT_GE(g, 0);
    const TRegionState bOriginal = TRegionState::capture(b, rpFit);
    const TRegionState cOriginal = TRegionState::capture(c, rpFit);

    // The shown model differs from b's in one value and one flag; only the value is chosen.
    *a.fitcurve.getCoef(g) += 0.5;
    *a.fitcurve.getCoefFix(g) = !*b.fitcurve.getCoefFix(g);
    std::vector<bool> coefs(std::size_t(a.fitcurve.coefCount), false);
    coefs[std::size_t(g)] = true;
    // The shown region itself is no destination.
    EXPECT_EQ(ws().copyFitValues(a.fitcurve, coefs, fitValue, {&a, &b}), 1);
    EXPECT_EQ(*b.fitcurve.getCoef(g), *a.fitcurve.getCoef(g));
    EXPECT_NE(*b.fitcurve.getCoefFix(g), *a.fitcurve.getCoefFix(g));
    EXPECT_TRUE(carriesModelValues(b)); // the fitted values travel with the data
    EXPECT_EQ(ws().historyOf(b).count(), 1u);
    EXPECT_EQ(ws().historyOf(b).undoText(), "Fit: copy values");
    EXPECT_EQ(ws().historyOf(a).count(), 0u);
    // The same values again change nothing and make no step.
    EXPECT_EQ(ws().copyFitValues(a.fitcurve, coefs, fitValue, {&b}), 0);
    EXPECT_EQ(ws().historyOf(b).count(), 1u);
    ws().undo(b);
    EXPECT_TRUE(TRegionState::capture(b, rpFit).sameAs(bOriginal));

    EXPECT_EQ(ws().copyFit(a.fitcurve, {&c}), 1);
    EXPECT_EQ(c.fitcurve.peakCount(), a.fitcurve.peakCount());
    EXPECT_EQ(c.fitcurve.getCoefExp(g), "pos2");
    EXPECT_EQ(ws().historyOf(c).undoText(), "Fit: copy fit");
    const TRegionState cCopied = TRegionState::capture(c, rpFit);
    ws().undo(c);
    EXPECT_TRUE(TRegionState::capture(c, rpFit).sameAs(cOriginal));
    ws().redo(c);
    EXPECT_TRUE(TRegionState::capture(c, rpFit).sameAs(cCopied));

    // One step in each region's own document; a region without a fit makes none.
    EXPECT_EQ(ws().deleteFits({&b, &c}), 2);
    EXPECT_EQ(b.fitcurve.peakCount(), 0);
    EXPECT_TRUE(c.DispData.fitCoefs.empty());
    EXPECT_EQ(ws().historyOf(b).undoText(), "Fit: delete fit");
    EXPECT_EQ(ws().deleteFits({&b}), 0);
    EXPECT_EQ(ws().historyOf(b).count(), 1u); // the undone copy of values gave way to the deletion
    ws().undo(b);
    EXPECT_TRUE(TRegionState::capture(b, rpFit).sameAs(bOriginal));
    ws().undo(c);
    EXPECT_TRUE(TRegionState::capture(c, rpFit).sameAs(cCopied));
}

TEST_F(RegionEdits, LoadingFitSettingsIsOneStepWithItsNoteAndAnythingElseChangesNothing) {
    struct Case {
        bool merge;
        const char* step;
        const char* note;
    };
    const Case cases[] = {
        {false, "Fit: load settings", "Fit loaded from file \""},
        {true, "Fit: merge settings", "Fit merged with settings in file \""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.step);
        TXPSRegion& r = openRegion(kRegionFixture);
        const TRegionState before = TRegionState::capture(r, rpFit | rpNotes | rpData);
        const int peaksBefore = r.fitcurve.peakCount();
        ws().loadFitSettings(r, r.DispData, kFitSettings, k.merge);
        EXPECT_EQ(ws().historyOf(r).undoText(), k.step);
        ASSERT_FALSE(r.Notes.empty());
        EXPECT_EQ(r.Notes.front(), k.note + kFitSettings.string() + "\"");
        // Merging adds the file's components to those there; loading replaces them.
        if (k.merge) {
            EXPECT_GT(r.fitcurve.peakCount(), peaksBefore);
        }
        EXPECT_TRUE(carriesModelValues(r));
        const TRegionState loaded = TRegionState::capture(r, rpFit | rpNotes | rpData);
        ws().undo(r);
        EXPECT_TRUE(TRegionState::capture(r, rpFit | rpNotes | rpData).sameAs(before));
        ws().redo(r);
        EXPECT_TRUE(TRegionState::capture(r, rpFit | rpNotes | rpData).sameAs(loaded));

        writeFileAtomic(file("none.fit"), "PeakType Gauss\r\npos\t1\tFalse\t-INF\tINF\t\r\n");
        try {
            ws().loadFitSettings(r, r.DispData, file("none.fit"), k.merge);
            ADD_FAILURE() << "a file without the header was read";
        } catch (const EOrdexaError& e) {
            EXPECT_EQ(e.message(), "Not a fit settings file");
        }
        EXPECT_TRUE(TRegionState::capture(r, rpFit | rpNotes | rpData).sameAs(loaded));
        EXPECT_EQ(ws().historyOf(r).count(), 1u);
    }
}

TEST_F(RegionEdits, TypedEditsAreMadeAgainByTheHistoryAndALockedRegionRefusesThemUntouched) {
    TXPSRegion& r = openRegion(kRegionFixture);
    const double start = r.EStart;
    TRegionState before = TRegionState::capture(r, rpSettings);
    r.EStart = start + 1; // as typed into the field
    EXPECT_TRUE(ws().commitRegionEdit(r, "Edit Start", before));
    EXPECT_EQ(r.EStart, start + 1);
    EXPECT_EQ(ws().historyOf(r).undoText(), "Edit Start");
    EXPECT_FALSE(ws().commitRegionEdit(r, "Edit Start", TRegionState::capture(r, rpSettings)));
    EXPECT_EQ(ws().historyOf(r).count(), 1u);
    ws().undo(r);
    EXPECT_EQ(r.EStart, start);

    // A new title with the core level it filled in: one step named as the title's edit.
    const TItemTexts texts = TItemTexts::capture(r);
    const TRegionState settings = TRegionState::capture(r, rpSettings);
    r.Title = "Au 4f";
    r.Level = "Au 4f";
    ws().commitEditWith(std::make_unique<TItemTextsCommand>(r, "Edit Au 4f", texts, TItemTexts::capture(r)), r,
                        settings);
    EXPECT_EQ(ws().historyOf(r).count(), 1u);
    EXPECT_EQ(ws().historyOf(r).undoText(), "Edit Au 4f");
    ws().undo(r);
    EXPECT_EQ(TItemTexts::capture(r), texts);
    EXPECT_TRUE(TRegionState::capture(r, rpSettings).sameAs(settings));

    ws().setLockTest([&](const TExperimentItem& item) { return &item == &r; });
    const TRegionState all = TRegionState::capture(r, rpSettings | rpFit | rpNotes | rpData);
    before = TRegionState::capture(r, rpSettings);
    r.EStart = start + 2;
    EXPECT_THROW(ws().commitRegionEdit(r, "Edit Start", before), ECommandRefused);
    EXPECT_EQ(r.EStart, start); // taken back
    EXPECT_THROW(ws().loadFitSettings(r, r.DispData, kFitSettings, false), ECommandRefused);
    EXPECT_THROW(ws().deleteFits({&r}), ECommandRefused);
    TXPSRegion& other = openRegion(kFitRegion);
    EXPECT_THROW(ws().copyFit(other.fitcurve, {&r}), ECommandRefused);
    TWave edited = r.DispData;
    edited.Y.at(3) += 1;
    EXPECT_THROW(ws().setData(r, edited, "Point 3 Y"), ECommandRefused);
    EXPECT_TRUE(TRegionState::capture(r, rpSettings | rpFit | rpNotes | rpData).sameAs(all));
    ws().setLockTest({});
    EXPECT_EQ(ws().historyOf(r).count(), 1u);
}

TEST_F(RegionEdits, APointEditAndTheSweepSelectionAreStepsOfTheData) {
    auto made = std::make_unique<TXPSRegion>();
    made->Title = "Raw";
    test::fillRawCounts(*made);
    TAcqData& acq = *made->Acq;
    auto& r = static_cast<TXPSRegion&>(ws().addDocument(std::move(made)));

    const TRegionState original = TRegionState::capture(r, rpData | rpSweepSelection);
    EXPECT_FALSE(ws().selectSweeps(r, {false, false}, {true, true})); // nothing chosen
    EXPECT_FALSE(ws().selectSweeps(r, {true}, {true, true}));         // does not fit the counts
    EXPECT_EQ(ws().historyOf(r).count(), 0u);
    ASSERT_TRUE(ws().selectSweeps(r, {true, false}, {false, true}));
    EXPECT_EQ(r.DispData.Y, (std::vector<double>{2002, 2202, 2402}));
    EXPECT_FALSE(acq.channel[1].enabled);
    EXPECT_EQ(acq.useSweep, (std::vector<bool>{false, true}));
    EXPECT_EQ(ws().historyOf(r).undoText(), "MCD/Sweeps selection");
    EXPECT_FALSE(ws().selectSweeps(r, {true, false}, {false, true})); // the same choice again
    EXPECT_EQ(ws().historyOf(r).count(), 1u);

    TWave edited = r.DispData;
    edited.Y[1] = 7;
    EXPECT_TRUE(ws().setData(r, edited, "Point 1 Y"));
    EXPECT_EQ(r.DispData.Y[1], 7);
    EXPECT_FALSE(ws().setData(r, edited, "Point 1 Y"));
    EXPECT_EQ(ws().historyOf(r).undoText(), "Point 1 Y");
    ws().undo(r);
    EXPECT_EQ(r.DispData.Y[1], 2202);
    ws().undo(r);
    EXPECT_TRUE(TRegionState::capture(r, rpData | rpSweepSelection).sameAs(original));
    EXPECT_TRUE(acq.channel[1].enabled);
}


TEST_F(RegionEdits, AScansFitCoefficientFileIsReadBackAsOneStep) {
    auto& scan = static_cast<TXPD&>(ws().addDocument(test::threeByFourMap()));
    const std::filesystem::path fits = file("map.fits");
    scan.reg = 0;
    scan.saveFitsToFile(fits);
    std::vector<std::vector<double>> saved;
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a) {
            saved.push_back(scan.getWaveByIndex(a, p, 0)->fitCoefs);
            scan.getWaveByIndex(a, p, 0)->fitCoefs.clear();
        }
    scan.getRegion(0)->fitcurve.deleteAllPeaks();

    ASSERT_TRUE(ws().loadScanFits(scan, 0, fits));
    EXPECT_EQ(ws().historyOf(scan).count(), 1u);
    EXPECT_EQ(ws().historyOf(scan).undoText(), "Load fit coefs");
    EXPECT_GT(scan.getRegion(0)->fitcurve.peakCount(), 0);
    std::size_t k = 0;
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a) {
            const auto& coefs = scan.getWaveByIndex(a, p, 0)->fitCoefs;
            ASSERT_EQ(coefs.size(), saved[k].size());
            for (std::size_t c = 0; c < coefs.size(); ++c)
                EXPECT_NEAR(coefs[c], saved[k][c], 1e-12 * (1 + std::abs(saved[k][c])));
            ++k;
        }

    ws().undo(scan);
    EXPECT_EQ(scan.getRegion(0)->fitcurve.peakCount(), 0);
    EXPECT_TRUE(scan.getWaveByIndex(3, 2, 0)->fitCoefs.empty());

    // A file without either section changes nothing and is no step; a region the scan lacks is refused.
    const std::filesystem::path other = file("other.fits");
    writeFileAtomic(other, "[Something]\r\nelse\r\n");
    EXPECT_FALSE(ws().loadScanFits(scan, 0, other));
    EXPECT_EQ(ws().historyOf(scan).count(), 1u);
    EXPECT_THROW(ws().loadScanFits(scan, 3, fits), ERangeError);
}

} // namespace
} // namespace ordexa
