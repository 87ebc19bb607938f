// Spectra of the tree laid out on a parameter grid: the common energy range, the hints text, where
// each input lands, and the kinds of scan the axis types make.
#include "formats/FolderToPreConversion.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"

#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"

namespace ordexa {
namespace {

// Points from `from` to `to` (either direction) every `step`, Y = `level` + X.
TWave ramp(double from, double to, double step, double level) {
    TWave w;
    // The count includes both ends and is rounded, so 0 to 10 by 0.5 gives 21 points; a falling
    // range such as ramp(10, 0, 1, 0) runs 10, 9, ..., 0 through dir.
    const int n = int(std::lround(std::fabs(to - from) / step)) + 1;
    const double dir = to >= from ? 1 : -1;
    for (int i = 0; i < n; ++i) {
        const double x = from + dir * step * i;
        w.add(x, level + x);
    }
    return w;
}

// Returns every direct child in order; handed to addFromItems, it lets the conversion reach the
// regions inside a sub-folder.
std::vector<TExperimentItem*> noChildren(TExperimentItem* item) {
    std::vector<TExperimentItem*> out;
    for (std::size_t i = 0; i < item->childCount(); ++i)
        out.push_back(item->child(i));
    return out;
}

TEST(FolderToPreConversion, TheCommonRangeOfTheInputs) {
    struct Case {
        const char* what;
        std::vector<TWave> waves;
        bool found;
        double start, step, end;
        bool allSame;
    };
    // In these cases the result is the overlap of all inputs with the finest step. For example,
    // 0..10 by 1 and 2..12 by 0.5 give 2..10 by 0.5, and a falling first input keeps its
    // direction, 10 down to 2 by -1. Ranges that only touch give the single point 5..5, while
    // disjoint ranges, or an input of one point, give none.
    const Case cases[] = {
        {"overlap", {ramp(0, 10, 1, 0), ramp(2, 12, 0.5, 0)}, true, 2, 0.5, 10, false},
        {"same axis", {ramp(0, 4, 1, 0), ramp(0, 4, 1, 7)}, true, 0, 1, 4, true},
        {"first one falls: from the high end", {ramp(10, 0, 1, 0), ramp(2, 12, 2, 0)}, true, 10, -1, 2, false},
        {"one common point", {ramp(0, 5, 1, 0), ramp(5, 9, 1, 0)}, true, 5, 1, 5, false},
        {"apart", {ramp(0, 5, 1, 0), ramp(6, 9, 1, 0)}, false, 0, 0, 0, false},
        {"a single point has no range", {ramp(0, 5, 1, 0), ramp(3, 3, 1, 0)}, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFolderToPreConversion conv;
        for (const TWave& w : c.waves)
            conv.addFromWave(w);
        conv.analyzeInput();
        EXPECT_EQ(conv.enCommonRangeFound, c.found);
        // With no common range, the start, step and end are not checked.
        if (!c.found)
            continue;
        EXPECT_DOUBLE_EQ(conv.enStart, c.start);
        EXPECT_DOUBLE_EQ(conv.enStep, c.step);
        EXPECT_DOUBLE_EQ(conv.enEnd, c.end);
        // enAllSame holds only when every input has the same X values, whatever their Y, as in the
        // "same axis" case.
        EXPECT_EQ(conv.enAllSame, c.allSame);
    }
}

TEST(FolderToPreConversion, TheHintsSayWhatIsWrong) {
    TFolderToPreConversion none;
    none.analyzeInput();
    std::string hints;
    EXPECT_FALSE(none.validate(hints));
    // With nothing added every check reports: no inputs, no common range, a refused axis selection
    // with the default axes, and an output count of 1 that does not match the 0 inputs. Lines end
    // with CRLF.
    EXPECT_EQ(hints, "Input sequence length = 0\r\nError: No suitable input data\r\n"
                     "Error: Common energy range do not exist !!!\r\nError: Bad axis type selection !!!\r\n"
                     "Output points count = 1, WARNING: do not match with input sequence length\r\n");

    TFolderToPreConversion conv;
    for (int k = 0; k < 6; ++k)
        conv.addFromWave(ramp(0, 10, 1, k));
    conv.analyzeInput();
    // Three by two loops give 6 output points, matching the 6 inputs, so no warning is added.
    conv.axis1 = {atArbitrary, "T", 3, 100, 10};
    conv.axis2 = {atPolar, "Polar", 2, 0, 5};
    EXPECT_TRUE(conv.validate(hints));
    EXPECT_EQ(hints, "Input sequence length = 6\r\nCommon energy range: from 0 to 10, step 1, input waves have same x "
                     "axis\r\nOutput points count = 6\r\n");

    struct Case {
        const char* what;
        TAxisInfo inner, outer;
        const char* line;
    };
    // Each case breaks one rule. Energy may not be the inner loop, two polar loops are refused,
    // and a zero step is refused even when the other axis is of type none.
    const Case cases[] = {
        {"energy as the inner loop", {atEnergy, "E", 3, 0, 1}, {atPolar, "P", 2, 0, 1}, "Error: Bad axis type selection !!!"},
        {"two polar loops", {atPolar, "P", 3, 0, 1}, {atPolar, "P", 2, 0, 1}, "Error: Bad axis type selection !!!"},
        {"a zero step", {atPolar, "P", 3, 0, 0}, {atNone, "", 1, 0, 1}, "Error: Step must be non-zero !!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conv.axis1 = c.inner;
        conv.axis2 = c.outer;
        EXPECT_FALSE(conv.validate(hints));
        EXPECT_NE(hints.find(c.line), std::string::npos) << hints;
    }
    // Two arbitrary loops are fine; a count that differs from the inputs only warns.
    conv.axis1 = {atArbitrary, "a", 4, 0, 1};
    conv.axis2 = {atArbitrary, "b", 2, 0, 1};
    EXPECT_TRUE(conv.validate(hints));
    EXPECT_NE(hints.find("Output points count = 8, WARNING: do not match with input sequence length"), std::string::npos);
    // A step typed far too fine for the range is refused, not allocated.
    conv.enStep = 1e-9;
    EXPECT_FALSE(conv.validate(hints));
    EXPECT_EQ(conv.makeResult(hints), nullptr);
}

TEST(FolderToPreConversion, SixSpectraOnThreeByTwoLandInnerIndexFirst) {
    test::SettingsScope settings;
    TFolderToPreConversion conv;
    // Ranges 0-10 and 2-12 alternate: the common axis is 2-10.
    for (int k = 0; k < 6; ++k)
        conv.addFromWave(k % 2 ? ramp(2, 12, 1, 100 * k) : ramp(0, 10, 1, 100 * k));
    conv.analyzeInput();
    conv.axis1 = {atPolar, "Theta", 3, 10, 5};
    conv.axis2 = {atArbitrary, "Dose", 2, 0, 0.5};
    std::string hints;
    std::unique_ptr<TXPD> scan = conv.makeResult(hints);
    ASSERT_NE(scan, nullptr) << hints;
    EXPECT_EQ(scan->typ, rtAcq);
    EXPECT_TRUE(scan->valid);
    // Azimuth is the inner loop here, polar the outer one.
    EXPECT_EQ(scan->AzTitle, "Theta");
    EXPECT_EQ(scan->PolTitle, "Dose");
    // azEnd = 10 + 5 × (3 − 1) = 20 and polEnd = 0 + 0.5 × (2 − 1) = 0.5.
    EXPECT_DOUBLE_EQ(scan->azEnd, 20);
    EXPECT_DOUBLE_EQ(scan->polEnd, 0.5);
    EXPECT_DOUBLE_EQ(scan->getFrmFloat(frAzTo), 20);
    ASSERT_EQ(scan->regionCount(), 1);
    const TXPSRegion* region = scan->getRegion(0);
    EXPECT_EQ(region->Title, "Region");
    EXPECT_DOUBLE_EQ(region->EExcit, 0);
    EXPECT_DOUBLE_EQ(region->EStart, 2);
    EXPECT_DOUBLE_EQ(region->EEnd, 10);
    // The common axis 2..10 by 1 holds 9 points.
    ASSERT_EQ(region->DispData.N(), 9);
    // Spectrum 4 (0-based) is at inner index 1, outer index 1, resampled onto 2..10.
    const TWave* w = scan->getWaveByIndex(1, 1, 0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->N(), 9);
    EXPECT_DOUBLE_EQ(w->X[0], 2);
    // Input 4 runs 0..10 by 1 with level 400. Its points coincide with the common grid, so Y stays
    // 400 + X.
    EXPECT_DOUBLE_EQ(w->Y[0], 400 + 2);
    EXPECT_DOUBLE_EQ(w->Y[8], 400 + 10);
    EXPECT_DOUBLE_EQ(w->Az, 15);
    EXPECT_DOUBLE_EQ(w->Pol, 0.5);
    // Input 2 sits at inner index 2, outer index 0, with level 200.
    EXPECT_DOUBLE_EQ(scan->getWaveByIndex(2, 0, 0)->Y[0], 200 + 2);

    // An azimuthal outer loop turns the roles round; a seventh grid point stays empty.
    TFolderToPreConversion rot;
    // Five inputs fill a 3 × 2 grid. The point at polar 2, azimuth 1 would be input 5, which does
    // not exist, so that wave is null.
    for (int k = 0; k < 5; ++k)
        rot.addFromWave(ramp(0, 4, 1, 10 * k));
    rot.analyzeInput();
    rot.axis1 = {atPolar, "Polar", 3, 0, 2};
    rot.axis2 = {atAzimuthal, "Azimuth", 2, 0, 90};
    scan = rot.makeResult(hints);
    ASSERT_NE(scan, nullptr) << hints;
    EXPECT_DOUBLE_EQ(scan->getWaveByIndex(1, 1, 0)->Y[0], 40); // input 4: polar 1, azimuth 1
    EXPECT_EQ(scan->getWaveByIndex(1, 2, 0), nullptr);
}

TEST(FolderToPreConversion, ALoneLoopOfPhotonEnergyOrTimeMakesItsOwnKindAndTheFirstRegionIsTheTemplate) {
    test::SettingsScope settings;
    TExperimentFolder folder;
    TExperimentFolder* sub = nullptr;
    // Regions 0 and 1 go straight into the folder, and 2 and 3 into a sub-folder made on first
    // need. Each falls from 290 to 280 by 0.5 with level k and EExcit 400 + k.
    for (int k = 0; k < 4; ++k) {
        auto r = std::make_unique<TXPSRegion>();
        r->Title = "C 1s #" + std::to_string(k);
        r->EExcit = 400 + k;
        r->DispData = ramp(290, 280, 0.5, k);
        if (k < 2) {
            folder.addChild(std::move(r));
        } else {
            if (!sub) {
                // addChild returns the item it added, so the new sub-folder can be cast back and
                // filled.
                sub = static_cast<TExperimentFolder*>(folder.addChild(std::make_unique<TExperimentFolder>()));
            }
            sub->addChild(std::move(r));
        }
    }
    struct Case {
        TAxisType typ;
        TXPDTyp kind;
        int icon;
    };
    // A lone photon-energy loop makes a CIS scan and a lone sequence loop a TS scan, each with its
    // own icon.
    for (const Case& c : {Case{atPhoton, rtCIS, 10}, Case{atSequence, rtTS, 5}}) {
        TFolderToPreConversion conv;
        conv.addFromItems({&folder}, noChildren);
        ASSERT_EQ(conv.inWaves.size(), 4u); // the sub-folder's regions too
        ASSERT_NE(conv.region, nullptr);
        EXPECT_EQ(conv.region->Title, "C 1s #0");
        conv.analyzeInput();
        EXPECT_DOUBLE_EQ(conv.enStart, 290);
        EXPECT_DOUBLE_EQ(conv.enStep, -0.5);
        conv.axis1 = {c.typ, defaultAxisTitle(c.typ), 4, 400, 1};
        std::string hints;
        std::unique_ptr<TXPD> scan = conv.makeResult(hints);
        ASSERT_NE(scan, nullptr) << hints;
        EXPECT_EQ(scan->typ, c.kind);
        EXPECT_EQ(scan->icon, c.icon);
        // A single loop of 4 is laid out as one polar row of 4 azimuths.
        EXPECT_EQ(scan->polCount(), 1);
        EXPECT_EQ(scan->azCount(), 4);
        EXPECT_EQ(scan->getRegion(0)->Title, "C 1s #0");
        EXPECT_DOUBLE_EQ(scan->getRegion(0)->EExcit, 400);
        // The step comes from the common range, which falls from 290, so it is negative.
        EXPECT_DOUBLE_EQ(scan->getRegion(0)->EStep, -0.5);
        ASSERT_NE(scan->getWaveByIndex(3, 0, 0), nullptr);
        // Index 3 holds region #3 from the sub-folder, so the regions keep their order. Its first
        // point is X 290 with level 3.
        EXPECT_DOUBLE_EQ(scan->getWaveByIndex(3, 0, 0)->Y[0], 3 + 290);
    }
}

} // namespace
} // namespace ordexa
