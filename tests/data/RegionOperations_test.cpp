// The data operations of a region as pure functions, with their note texts, the coefficients typed
// for them, the new regions of duplicate and split, the detector correction and command groups.
#include "data/AcqData.h"
#include "data/RawCountRegion.h"
#include "data/CommandGroup.h"
#include "data/CommandStack.h"
#include "support/Config.h"
#include "data/DetectorNLCorrection.h"
#include "data/RegionCommands.h"
#include "data/RegionOperations.h"
#include "data/XPSRegion.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "support/Errors.h"
#include "support/FileUtils.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "WaveTestHelpers.h"

#include <cmath>
#include <fstream>

namespace ordexa {
namespace {

using test::makeWave;

// Besides plain numbers, only the form 1/n is accepted. "2/4" is refused although it equals 0.5, a
// comma is not read as a decimal point here, and nan, inf and values beyond the double range are
// refused.
TEST(RegionOperations, TypedCoefficientsAreNumbersOrReciprocalsAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"2", 2},    {" -1.5 ", -1.5}, {"1/4", 0.25}, {" 1/8", 0.125},  {"1e-3", 0.001}, {"abc", {}},
        {"", {}},    {"1/0", {}},      {"1/", {}},    {"1/abc", {}},    {"1,5", {}},     {"nan", {}},
        {"inf", {}}, {"1e400", {}},    {"2/4", {}},   {"1/1e-320", {}}, // its reciprocal overflows
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCoefficient(c.text), c.value) << "'" << c.text << "'";
    // parseNumber has no reciprocal form, so it refuses "1/4".
    EXPECT_EQ(parseNumber("1/4"), std::nullopt);
}

// Each operation returns new data, a note for the region's notes, and the input wave as its single
// reference.
TEST(RegionOperations, ArithmeticResultsAndNotesKeepTheOriginalAsReference) {
    const TWave data = makeWave({10, 11, 12}, {1, 2, -4});
    struct Case {
        TRegionOpResult result;
        std::vector<double> x, y;
        const char* note;
    };
    // opAddWave interpolates the added wave onto the data's X. At 11 it gives 3, times 0.5 is 1.5,
    // so 2 + 1.5 = 3.5. At 10 and 12 the sums are 1 + 1 and -4 + 2.
    const Case cases[] = {
        {opMultiply(data, 0.25), {10, 11, 12}, {0.25, 0.5, -1}, "Multiplied by 0.25"},
        {opOffset(data, -1.5), {10, 11, 12}, {-0.5, 0.5, -5.5}, "Offset by -1.5"},
        {opXShift(data, 0.1), {10.1, 11.1, 12.1}, {1, 2, -4}, "X-Shifted by 0.1"},
        {opAddWave(data, makeWave({10, 12}, {2, 4}), 0.5, "[Exp]\\C 1s"),
         {10, 11, 12},
         {2, 3.5, -2},
         "Added 0.5 * [Exp]\\C 1s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.note, c.note);
        ASSERT_EQ(c.result.data.N(), 3) << c.note;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(c.result.data.X[i], c.x[i], 1e-12) << c.note;
            EXPECT_NEAR(c.result.data.Y[i], c.y[i], 1e-12) << c.note;
        }
        ASSERT_EQ(c.result.references.size(), 1u) << c.note;
        EXPECT_TRUE(sameWave(c.result.references[0], data)) << c.note;
    }
    // Shifting by -2 moves the working range 10.5..11.5 to 8.5..9.5 along with the points.
    TWave ranged = data;
    ranged.x1 = 10.5;
    ranged.x2 = 11.5;
    const TRegionOpResult shifted = opXShift(ranged, -2);
    EXPECT_EQ(shifted.data.x1, 8.5); // the working range moves along
    EXPECT_EQ(shifted.data.x2, 9.5);
}

TEST(RegionOperations, SmoothingCorrectionsAndResampling) {
    TWave flat;
    for (int i = 0; i < 50; ++i)
        flat.add(100 + 0.1 * i, 7);
    // A flat line of 7 must stay 7 out to both ends, so the smoothing does not pull the edge
    // points toward zero.
    const TRegionOpResult smooth = opGaussSmooth(flat, 0.5);
    EXPECT_EQ(smooth.note, "Gauss-smoothed by 0.5 eV");
    for (double y : smooth.data.Y)
        EXPECT_NEAR(y, 7, 1e-9);

    // The note prints both constants with six decimals. A count of 1000 becomes 1000 /
    // (1000/13957)^(1/2.1145), while zero and negative counts are left as they are.
    const TRegionOpResult formula = opFormulaCorrection(makeWave({1, 2, 3}, {1000, 0, -5}), 13957, 2.1145);
    EXPECT_EQ(formula.note, "Intensity was corrected: y = y / (y/13957.000000)^(1/2.114500) ");
    EXPECT_NEAR(formula.data.Y[0], 1000 / std::pow(1000 / 13957.0, 1 / 2.1145), 1e-9);
    EXPECT_EQ(formula.data.Y[1], 0);
    EXPECT_EQ(formula.data.Y[2], -5); // only positive counts change

    // Factors come from linear interpolation over the calibration points. 500 lies halfway between
    // (0,1) and (1000,2), giving 1.5. 3000 extends the last segment from (1000,2) to (2000,4),
    // slope 0.002, giving 4 + 2 = 6.
    TWave calibration = makeWave({0, 1000, 2000}, {1, 2, 4});
    calibration.setFullRange();
    EXPECT_EQ(calibrationFactor(calibration, 500), 1.5);
    EXPECT_EQ(calibrationFactor(calibration, 3000), 6); // beyond the end: extrapolated
    // Each count is divided by the factor at its own value: 500 becomes 500/1.5, and 3000 becomes
    // 3000/6 = 500. The note names only the file, not its folder.
    const TRegionOpResult corrected =
        opCalibrationCorrection(makeWave({1, 2}, {500, 3000}), calibration, "/data/calib/dld.txt");
    EXPECT_EQ(corrected.note, "Detector non-linearity corrected by calibration file \"dld.txt\"");
    EXPECT_EQ(corrected.data.Y, (std::vector<double>{500 / 1.5, 500}));

    // The points at 0, 0.25 and 1 are resampled on a 0.5 grid from the first X to the last. A
    // single point or a zero step gives no result.
    const auto equid = opEquidistant(makeWave({0, 0.25, 1}, {0, 1, 4}), 0.5, 0);
    ASSERT_TRUE(equid);
    EXPECT_EQ(equid->note, "Maked x-step equidistant (0.5 eV)");
    EXPECT_EQ(equid->data.X, (std::vector<double>{0, 0.5, 1}));
    EXPECT_FALSE(opEquidistant(makeWave({1}, {1}), 0.1, 0));
    EXPECT_FALSE(opEquidistant(makeWave({0, 1}, {1, 2}), 0, 0));
}

// The data are a rising line plus a Gauss peak at 285.
TEST(RegionOperations, BackgroundSubtractionNeedsAModel) {
    test::SettingsScope settings;
    TWave data;
    for (int i = 0; i <= 40; ++i) {
        const double x = 280 + 0.25 * i;
        data.add(x, 100 + 2 * i + 500 * std::exp(-std::pow((x - 285) / 1.0, 2)));
    }
    data.setFullRange();
    TMultiPeakCurve model;
    EXPECT_FALSE(opSubtractBackground(data, model)); // no model: nothing to do
    auto line = std::make_unique<TCurveVar>(curvekind::linear);
    line->coefs[0] = 100; // left and right offsets of the line
    line->coefs[1] = 180;
    model.addPeak(std::move(line));
    model.addPeak(std::make_unique<TCurveGauss>());
    // With a linear component and a Gauss in the model, the second reference is the background,
    // and the result equals the data minus that background point by point.
    const auto result = opSubtractBackground(data, model);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->note, "Background subtracted");
    ASSERT_EQ(result->references.size(), 2u);
    const TWave& background = result->references[1];
    bool backgroundNonZero = false;
    for (int i = 0; i < data.N(); ++i) {
        EXPECT_DOUBLE_EQ(result->data.Y[i], data.Y[i] - background.Y[i]);
        backgroundNonZero = backgroundNonZero || background.Y[i] != 0;
    }
    EXPECT_TRUE(backgroundNonZero);
}

// The sample has nine points falling from 288 to 284 in steps of 0.5, with a working range of 285
// to 286.
TXPSRegion& sampleRegion(TXPSRegion& r) {
    r.Title = "C 1s";
    r.icon = 3;
    r.Notes = {"measured"};
    r.EStep = -0.5;
    for (int i = 0; i <= 8; ++i)
        r.DispData.add(288 - 0.5 * i, i);
    r.DispData.x1 = 285;
    r.DispData.x2 = 286;
    return r;
}

TEST(RegionOperations, DuplicatesCarryTitleSuffixNoteAndIcon) {
    test::SettingsScope settings;
    TXPSRegion r;
    sampleRegion(r);
    // The full copy adds " (copy)" to the title and puts the source path in a note ahead of the
    // old notes. It keeps the icon and every point.
    const auto full = duplicateFull(r, "[Exp]\\C 1s");
    EXPECT_EQ(full->Title, "C 1s (copy)");
    EXPECT_EQ(full->icon, 3);
    EXPECT_EQ(full->Notes, (StringList{"Duplicated from [Exp]\\C 1s", "measured"}));
    EXPECT_EQ(full->DispData.N(), 9);

    // The range copy takes only the points within 285..286, in rising order even though the source
    // runs downward, and writes the range into both title and note.
    const auto part = duplicateRange(r, "[Exp]\\C 1s");
    EXPECT_EQ(part->Title, "C 1s (285 - 286)");
    EXPECT_EQ(part->Notes.front(), "Duplicated from [Exp]\\C 1s (285 - 286)");
    EXPECT_EQ(part->DispData.X, (std::vector<double>{285, 285.5, 286}));
}

TEST(RegionOperations, SplitOffersTheMiddleForAValueOutsideAndRefusesTheEnds) {
    test::SettingsScope settings;
    TXPSRegion r;
    sampleRegion(r);
    // The limits are the lowest and highest X. A remembered value strictly inside them is offered
    // as typed. Anything else (outside, on an end, unreadable or empty) gives the middle, 286,
    // printed with six decimals.
    EXPECT_EQ(splitLimits(r), (std::pair<double, double>{284, 288}));
    struct Case {
        const char* last;
        const char* offered;
    };
    const Case cases[] = {{"286.5", "286.5"},
                          {"290", "286.000000"},
                          {"284", "286.000000"},
                          {"abc", "286.000000"},
                          {"", "286.000000"}};
    for (const Case& c : cases)
        EXPECT_EQ(splitPrefill(r, c.last), c.offered) << c.last;

    // A split point on an end, beyond one, or NaN throws ERangeError.
    for (double bad : {284.0, 288.0, 283.0, 300.0, std::nan("")})
        EXPECT_THROW(splitRegion(r, bad, "p"), ERangeError) << bad;
    // Splitting at 286.2 puts 284..286 (five points) in the low part and 286.5..288 (four points)
    // in the high part, so no point is lost or doubled.
    const auto [low, high] = splitRegion(r, 286.2, "[Exp]\\C 1s");
    EXPECT_EQ(low->Title, "C 1s (284 - 286)");
    EXPECT_EQ(high->Title, "C 1s (286.5 - 288)");
    EXPECT_EQ(low->DispData.N() + high->DispData.N(), 9);
    EXPECT_EQ(high->Notes.front(), "Duplicated from [Exp]\\C 1s (286.5 - 288)");
}

TEST(SweepSelection, SelectedChannelsAndSweepsInCountsPerSecondOnTheRegionsAxis) {
    TXPSRegion region;
    region.EExcit = 1486.6;
    region.AxisBind = false;
    EXPECT_FALSE(sweepSelectionResult(region, {true}, {true})); // no acquisition data
    test::fillRawCounts(region);
    TAcqData& acq = *region.Acq;

    struct Case {
        std::vector<bool> channels, sweeps;
        std::vector<double> y; // empty: no result
    };
    // The channel and sweep flags must match the data's two channels and two sweeps in size, and
    // at least one of each must be set.
    const Case cases[] = {
        {{true, true}, {true, true}, {2024, 2424, 2824}}, // both sweeps: divided by 2 and by the dwell
        {{true, false}, {false, true}, {2002, 2202, 2402}},
        {{false, true}, {true, false}, {22, 222, 422}},
        {{false, false}, {true, true}, {}}, // nothing selected gives no spectrum
        {{true, true}, {false, false}, {}},
        {{true}, {true, true}, {}}, // a selection that does not fit the data
    };
    for (const Case& c : cases) {
        const std::optional<TWave> w = sweepSelectionResult(region, c.channels, c.sweeps);
        ASSERT_EQ(w.has_value(), !c.y.empty());
        if (w) {
            EXPECT_EQ(w->X, (std::vector<double>{100, 101, 102}));
            EXPECT_EQ(w->Y, c.y);
        }
    }
    // The region's own selection is left as it was; storing it is a step of its own.
    EXPECT_EQ(acq.useSweep, (std::vector<bool>{true, true}));
    // storeSweepSelection writes both selections into the acquisition data: channel 1 is turned
    // off and only sweep 1 stays in use.
    storeSweepSelection(acq, {true, false}, {false, true});
    EXPECT_FALSE(acq.channel[1].enabled);
    EXPECT_EQ(acq.useSweep, (std::vector<bool>{false, true}));

    // Binding energies: the spectrum turns to the region's axis.
    region.AxisBind = true;
    // On the binding axis X is 1486.6 minus the kinetic energy. The first point is therefore the
    // last kinetic one, 102, and carries its value 2824.
    const std::optional<TWave> bound = sweepSelectionResult(region, {true, true}, {true, true});
    ASSERT_TRUE(bound);
    EXPECT_NEAR(bound->X.front(), 1486.6 - 102, 1e-9);
    EXPECT_EQ(bound->Y.front(), 2824);
}

// The calibration table has a header line and the points (0,1), (1000,2) and (2000,4), so the
// factors are the same as in SmoothingCorrectionsAndResampling.
TEST(DetectorNLCorrection, FileChecksAndOneUndoableCommandForAllRegions) {
    test::SettingsScope settings;
    test::TempFolder folder("nl");
    const auto calib = folder / "dld.txt";
    {
        std::ofstream out(calib);
        out << "rate factor\r\n0 1\r\n1000 2\r\n2000 4\r\n";
    }
    const auto broken = folder / "broken.txt";
    {
        std::ofstream out(broken);
        out << "no numbers here\r\n";
    }
    // The file path goes into the settings before the correction object is made, since the object
    // reads that setting when it is created.
    setDefault("Spring8TxtImport", "CorrectionFile", calib.string());
    TDetectorNLCorrection correction;
    EXPECT_TRUE(correction.loaded()); // from the settings at creation
    // A failed check drops the loaded curve, so process has nothing to return afterwards.
    EXPECT_EQ(correction.checkFile(""), "No file selected.");
    EXPECT_FALSE(correction.loaded());
    EXPECT_EQ(correction.checkFile((folder / "missing.txt").string()), "File not found.");
    EXPECT_EQ(correction.checkFile(broken.string()).rfind("Error loading calibration file: ", 0), 0u);
    EXPECT_FALSE(correction.process()); // no curve
    EXPECT_EQ(correction.checkFile(calib.string()), "");

    TXPSRegion a, b;
    a.Title = "a";
    b.Title = "b";
    a.DispData = makeWave({1, 2}, {500, 1500});
    b.DispData = makeWave({1}, {3000});
    // A null entry among the regions does not stop the others. a's 1500 counts lie between 1000
    // and 2000, giving factor 3; b's 3000 give factor 6.
    correction.addRegion(&a);
    correction.addRegion(nullptr);
    correction.addRegion(&b);
    TCommandStack stack;
    stack.execute(correction.process());
    EXPECT_EQ(a.DispData.Y, (std::vector<double>{500 / 1.5, 1500 / 3.0}));
    EXPECT_EQ(b.DispData.Y, (std::vector<double>{3000 / 6.0}));
    EXPECT_EQ(a.Notes.front(), "Detector non-linearity corrected by calibration file \"dld.txt\"");
    // process returns a single command, so one undo restores the data and notes of every region.
    stack.undo();
    EXPECT_EQ(a.DispData.Y, (std::vector<double>{500, 1500}));
    EXPECT_EQ(b.DispData.Y, (std::vector<double>{3000}));
    EXPECT_TRUE(b.Notes.empty());
}

// A command whose execute always throws, used to test how a group handles a failing member.
class Failing : public TCommand {
public:
    std::string text() const override { return "fail"; }
    void execute() override { throw EOrdexaError("no"); }
    void undo() override {}
    std::vector<const TExperimentItem*> items() const override { return {}; }
};

TEST(CommandGroup, AFailingMemberTakesBackThoseBefore) {
    test::SettingsScope settings;
    TXPSRegion r;
    r.DispData = makeWave({1}, {1});
    auto group = std::make_unique<TCommandGroup>("both");
    group->add(TRegionCommand::dataChange(r, makeWave({1}, {2}), "first"));
    group->add(std::make_unique<Failing>());
    TCommandStack stack;
    // The group runs the data change, then the failing member. The change is taken back, the error
    // passes on, and the stack records nothing.
    EXPECT_THROW(stack.execute(std::move(group)), EOrdexaError);
    EXPECT_EQ(r.DispData.Y, std::vector<double>{1});
    EXPECT_TRUE(r.Notes.empty());
    EXPECT_EQ(stack.count(), 0u);
}

} // namespace
} // namespace ordexa
