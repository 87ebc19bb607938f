// The scan model: kinds and their defaults, the grid and its counting rules, axis values, the form
// parameters with per-region lists, and the scan's rules in the tree.
#include "data/TreeObserver.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"

#include <cmath>

namespace ordexa {
namespace {

// A default-constructed item starts as an acquisition with unit polar and azimuth steps and is
// already marked modified; its form table has 70 entries, and the loop below reads each listed
// entry back as text.
TEST(XPDModel, NewItemHasTheDocumentedDefaults) {
    TXPD x;
    EXPECT_EQ(x.typ, rtAcq);
    EXPECT_EQ(x.icon, 3);
    EXPECT_EQ(x.polStep, 1);
    EXPECT_EQ(x.azStep, 1);
    EXPECT_EQ(x.polStart, 0);
    EXPECT_EQ(x.AzTitle, "Azimuth");
    EXPECT_EQ(x.PolTitle, "Polar");
    EXPECT_TRUE(x.modified);
    // ASSERT rather than EXPECT: a table of another size stops the test here, before the loop
    // reads fields by their constants.
    ASSERT_EQ(x.frmData.size(), 70u);
    // Texts as the text form writes them: integers, the two decimal reals, the empty expression.
    const std::pair<int, const char*> expected[] = {
        {frReg, "0"},    {frFitExp, ""},  {frPlot, "0"},   {frRMax, "100"},   {frAz2, "60"},
        {frRW, "60"},    {frMirror, "1"}, {frExpand, "1"}, {frInterpol, "1"}, {frFEwid, "0.1"},
        {frYHPw, "20"},  {frXSw, "3"},    {frYSw, "3"},    {frkmax, "2"},     {frWF, "5.22"},
        {frAzTo, "100"}, {frAzStep, "2"}, {frPolTo, "70"}, {frPolStep, "2"},  {frPrm9, "0"},
        {frEdacH, "0"},
    };
    // Each failure names the parameter constant, so a wrong default points straight at its field.
    for (const auto& [field, text] : expected)
        EXPECT_EQ(x.getFrmVar(field).toText(), text) << "parameter " << field;
}

TEST(XPDModel, CreationDefaultsByKind) {
    // The settings scope stays alive for the whole test, so every createNew call below runs under
    // it.
    test::SettingsScope settings;
    const auto acq = TXPD::createNew(rtAcq);
    EXPECT_EQ(acq->Title, "Untitled");
    EXPECT_FALSE(acq->valid);
    EXPECT_EQ(acq->regionCount(), 1);
    EXPECT_EQ(acq->icon, 3);

    // Through createNew a CIS item gets the caption "Energy", while setType on a default item
    // (next test) writes "Excitation energy (eV)".
    const auto cis = TXPD::createNew(rtCIS);
    EXPECT_EQ(cis->AzTitle, "Energy");
    EXPECT_EQ(cis->getFrmInt(frAzFrom), 50);
    EXPECT_EQ(cis->getFrmInt(frAzB), 5);
    EXPECT_EQ(cis->icon, 10);

    const auto mc = TXPD::createNew(rtMC);
    EXPECT_EQ(mc->icon, 10);
    EXPECT_EQ(mc->getFrmInt(frPrm1), 5000);
    EXPECT_EQ(mc->getFrmInt(frPrm2), 5);
    EXPECT_EQ(mc->getFrmInt(frPrm3), 10);
    EXPECT_EQ(mc->getFrmInt(frPrm4), 1);
    EXPECT_EQ(mc->getFrmInt(frPrm5), 1);
    // Rows are PG positions, points PM positions: the captions say so.
    EXPECT_EQ(mc->PolTitle, "PG");
    EXPECT_EQ(mc->AzTitle, "PM");
    EXPECT_EQ(mc->getFrmInt(frAzFrom), 0);

    // The one-dimensional MC kind starts its azimuth range at 50 and sets its end to 0.
    const auto mc1 = TXPD::createNew(rtMC1D);
    EXPECT_EQ(mc1->getFrmInt(frPrm1), 5000);
    EXPECT_EQ(mc1->getFrmInt(frAzFrom), 50);
    EXPECT_EQ(mc1->getFrmInt(frAzStep), 1);
    EXPECT_EQ(mc1->getFrmInt(frAzTo), 0);

    const auto ts = TXPD::createNew(rtTS);
    EXPECT_EQ(ts->icon, 5);
    EXPECT_EQ(ts->AzTitle, "Sequence position");
    EXPECT_EQ(ts->getFrmInt(frPrm1), 0);
    // The peak search is off, with the factors it takes when switched on.
    EXPECT_EQ(ts->getFrmInt(frPrm2), 0);
    EXPECT_EQ(ts->getFrmInt(frPrm3), 10);
    EXPECT_EQ(ts->getFrmInt(frPrm4), 1);
    EXPECT_EQ(ts->getFrmInt(frPrm5), 1);
}

// setType swaps the default caption "Azimuth" for the kind's own, but a caption already set by the
// user ("hv") is kept.
TEST(XPDModel, SetTypeGivesIconsAndCaptionsAndRefusesUnknownKinds) {
    TXPD cis;
    cis.setType(rtCIS);
    EXPECT_EQ(cis.AzTitle, "Excitation energy (eV)");
    TXPD named;
    named.AzTitle = "hv";
    named.setType(rtCIS);
    EXPECT_EQ(named.AzTitle, "hv");
    TXPD mc;
    mc.setType(rtMC);
    EXPECT_EQ(mc.PolTitle, "PG");
    EXPECT_EQ(mc.AzTitle, "PM");
    TXPD seq;
    seq.setType(rtMC1D);
    EXPECT_EQ(seq.AzTitle, "[peak info]");
    EXPECT_EQ(seq.icon, 10);
    // An out-of-range kind throws, and typ stays rtAcq, so a failed setType leaves the item
    // unchanged.
    TXPD bad;
    EXPECT_THROW(bad.setType(TXPDTyp(6)), EOrdexaError);
    EXPECT_EQ(bad.typ, rtAcq);
}

// One axis as start, end and step, with the point count axisCount must give.
struct CountCase {
    double start, end, step;
    int count;
};

// The count is the rounded number of steps plus one, whatever sign the step has: 0..70 by 2 gives
// 35 + 1 = 36. Halves round to even: 0..5 by 2 is 2.5, so 2 + 1 = 3, and 0..3 by 2 is 1.5, so 2 +
// 1 = 3, while 0..1 by 2 is 0.5, so 0 + 1 = 1. A zero span with a zero step is a single point.
TEST(XPDModel, AxisCountRoundsHalfToEvenAndIgnoresTheStepSign) {
    const CountCase cases[] = {
        {0, 70, 2, 36}, {70, 0, -2, 36}, {0, 70, -2, 36},  {5, 5, 0, 1},       {0, 5, 2, 3},
        {0, 3, 2, 3},   {0, 1, 2, 1},    {0, 359, 1, 360}, {-10, 10, 0.5, 41},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TXPD::axisCount(c.start, c.end, c.step, "polar"), c.count)
            << c.start << " .. " << c.end << " step " << c.step;
}

TEST(XPDModel, UncountableOrHugeAxesAreRefused) {
    // A zero step is accepted only when the span is also zero (5..5 above); over a span of 10 it
    // throws.
    EXPECT_THROW(TXPD::axisCount(0, 10, 0, "polar"), EOrdexaError);
    EXPECT_THROW(TXPD::axisCount(0, NAN, 1, "polar"), EOrdexaError);
    EXPECT_THROW(TXPD::axisCount(0, 1e12, 1, "azimuth"), EOrdexaError);
    // With both ends at 3000 and steps of 1, the polar axis alone has 3001 rows; CreateDataSpace
    // refuses the grid rather than allocating it.
    TXPD x;
    x.polEnd = 3000;
    x.azEnd = 3000;
    EXPECT_THROW(x.CreateDataSpace(), EOrdexaError);
    EXPECT_THROW(x.sizeGrid(1, 1, TXPD::maxRegions + 1), EOrdexaError);
}

// Waves is indexed [polar row][azimuth point][region] and CalibWaves [row][region]. The polar axis
// runs 10 down to 0 by -5, giving 3 rows, and the azimuth axis runs 0..90 by 30, giving 4 points;
// the two added regions give 2 slots per cell.
TEST(XPDModel, CreateDataSpaceSizesEveryArray) {
    test::SettingsScope settings;
    TXPD x;
    x.addChild(std::make_unique<TXPSRegion>());
    x.addChild(std::make_unique<TXPSRegion>());
    x.polStart = 10;
    x.polEnd = 0;
    x.polStep = -5;
    x.azStart = 0;
    x.azEnd = 90;
    x.azStep = 30;
    x.CreateDataSpace();
    // With no argument getWaveCount gives the number of rows; with a row index it gives that row's
    // points, and 0 past the last row (3).
    EXPECT_EQ(x.getWaveCount(), 3);
    EXPECT_EQ(x.getWaveCount(2), 4);
    EXPECT_EQ(x.getWaveCount(3), 0);
    EXPECT_EQ(x.getMaxAzCount(), 4);
    ASSERT_EQ(x.CalibWaves.size(), 3u);
    EXPECT_EQ(x.CalibWaves[0].size(), 2u);
    EXPECT_EQ(x.Waves[1][3].size(), 2u);
    // getWaveByIndex takes (azimuth, polar, region) and returns null for a slot in range that
    // holds no wave.
    EXPECT_EQ(x.getWaveByIndex(3, 2, 1), nullptr);

    x.Waves[1][2][1] = std::make_unique<TWave>(3);
    x.CalibWaves[0][0] = std::make_unique<TWave>(3);
    EXPECT_EQ(x.getWaveByIndex(2, 1, 1), x.Waves[1][2][1].get());
    // Azimuth 4 is past the last point (3), region 2 is past the two regions, and -1 is negative:
    // each gives null rather than an out-of-range access.
    EXPECT_EQ(x.getWaveByIndex(4, 1, 1), nullptr);
    EXPECT_EQ(x.getWaveByIndex(2, 1, 2), nullptr);
    EXPECT_EQ(x.getWaveByIndex(-1, 1, 1), nullptr);
    EXPECT_EQ(x.getCalibWave(0, 0), x.CalibWaves[0][0].get());
    EXPECT_EQ(x.getCalibWave(0, 5), nullptr);
    // By angle: (60 - 0) / 30 = 2 and (5 - 10) / -5 = 1.
    EXPECT_EQ(x.getWave(60, 5, 1), x.Waves[1][2][1].get());
    // An azimuth angle far outside the axis gives null instead of an index out of range.
    EXPECT_EQ(x.getWave(1e300, 5, 1), nullptr);

    // ClearData drops the waves and empties the calibration lists but keeps the grid shape: there
    // are still 3 rows.
    x.ClearData();
    EXPECT_EQ(x.getWaveByIndex(2, 1, 1), nullptr);
    EXPECT_EQ(x.getWaveCount(), 3);
    EXPECT_TRUE(x.CalibWaves[0].empty());
}

// Polar 0..4 by 2 gives 3 rows and azimuth 100..110 by 2 gives 6 points. A CIS scan has a single
// row whatever the polar bounds, and a TS scan also has one row, with SeqN points instead of the
// azimuth count.
TEST(XPDModel, KindsCountTheirGridsDifferently) {
    TXPD x;
    x.polStart = 0;
    x.polEnd = 4;
    x.polStep = 2;
    x.azStart = 100;
    x.azEnd = 110;
    x.azStep = 2;
    x.SeqN = 7;
    EXPECT_EQ(x.polCount(), 3);
    EXPECT_EQ(x.azCount(), 6);
    x.typ = rtCIS;
    EXPECT_EQ(x.polCount(), 1);
    EXPECT_EQ(x.azCount(), 6);
    x.typ = rtTS;
    EXPECT_EQ(x.polCount(), 1);
    EXPECT_EQ(x.azCount(), 7);
}

// Angles are linear in the index: azimuth 10 + 3·5 = 25, polar -20 + 2·4 = -12. For TS and MC1D
// the azimuth value is the 1-based sequence position instead: index 0 gives 1 and index 4 gives 5.
TEST(XPDModel, AxisValuesByKind) {
    TXPD x;
    x.azStart = 10;
    x.azStep = 5;
    x.polStart = -20;
    x.polStep = 4;
    EXPECT_EQ(x.getAzAngle(3), 25);
    EXPECT_EQ(x.getPolAngle(2), -12);
    x.typ = rtTS;
    EXPECT_EQ(x.getAzAngle(0), 1);
    EXPECT_EQ(x.getAzAngle(4), 5);
    x.typ = rtMC1D;
    EXPECT_EQ(x.getAzAngle(0), 1);
    // The linear axis holds for indexToAngle whatever the kind.
    double a = 0, p = 0;
    // Azimuth 10 + 2·5 = 20 and polar -20 + 3·4 = -8.
    x.indexToAngle(2, 3, a, p);
    EXPECT_EQ(a, 20);
    EXPECT_EQ(p, -8);
    // Radius 2 at 90 degrees gives x near 0 (the cosine of 90° is not exactly 0 in double
    // precision) and y 2.
    x.polToXY(2, 90, a, p);
    EXPECT_NEAR(a, 0, 1e-15);
    EXPECT_DOUBLE_EQ(p, 2);
}

// The azimuth axis runs 100..200 by 10, which is 11 points; the middle point is at frPrm2 = 5 with
// value frPrm3 = 140. Once frPrm1 selects the quadratic axis, the values pass through 100 at index
// 0, 140 at index 5 and 200 at the last index, 10.
TEST(XPDModel, QuadraticPhotonEnergyAxisRunsThroughItsThreePoints) {
    TXPD x;
    x.typ = rtCIS;
    x.polStart = 0;
    x.polEnd = 10;
    x.polStep = 1;
    x.azStart = 100;
    x.azEnd = 200;
    x.azStep = 10;
    x.setFrmVar(frPrm2, TFrmValue(5));
    x.setFrmVar(frPrm3, TFrmValue(140));
    // While the axis is linear, the result is 100 + 5·10 = 150.
    EXPECT_EQ(x.getAzAngle(5), 150); // linear until the quadratic axis is chosen
    x.setFrmVar(frPrm1, TFrmValue("1"));
    ASSERT_TRUE(x.usesQuadraticAxis());
    EXPECT_DOUBLE_EQ(x.getAzAngle(0), 100);
    EXPECT_DOUBLE_EQ(x.getAzAngle(5), 140);
    EXPECT_DOUBLE_EQ(x.getAzAngle(x.azCount() - 1), 200);
    // Index 3 lies between the first two points, so its value is above the start value.
    EXPECT_GT(x.getAzAngle(3), 100);

    // The middle point on the start or the end line defines no parabola: no value, never a division
    // by zero passed on as data.
    for (double middle : {0.0, 10.0}) {
        x.setFrmVar(frPrm2, TFrmValue(middle));
        EXPECT_TRUE(std::isnan(x.getAzAngle(2))) << middle;
    }
    x.setFrmVar(frPrm2, TFrmValue(5));
    // With polEnd equal to polStart, the start and end lines coincide, so again no parabola is
    // defined.
    x.polEnd = 0;
    EXPECT_TRUE(std::isnan(x.getAzAngle(2)));
}

// Indices round to the nearest point: azimuth 90 / 3 = 30 and polar 70 / 2 = 35, both exactly at
// the ends, are accepted. For (4, 3), 4 / 3 = 1.33 rounds to 1.
TEST(XPDModel, AngleToIndexAcceptsTheEndsAndNothingBeyond) {
    TXPD x;
    x.azStart = 0;
    x.azEnd = 90;
    x.azStep = 3;
    x.polStart = 0;
    x.polEnd = 70;
    x.polStep = 2;
    int a = -1, p = -1;
    ASSERT_TRUE(x.angleToIndex(90, 70, a, p));
    EXPECT_EQ(a, 30);
    EXPECT_EQ(p, 35);
    ASSERT_TRUE(x.angleToIndex(4, 3, a, p));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(p, 2); // 1.5 rounds to even
    // Azimuth 93 maps to 31, past the last point 30; polar 72 maps to 36, past 35; -3 maps to -1.
    // Each of these, like NaN, returns false.
    EXPECT_FALSE(x.angleToIndex(93, 70, a, p));
    EXPECT_FALSE(x.angleToIndex(90, 72, a, p));
    EXPECT_FALSE(x.angleToIndex(-3, 0, a, p));
    EXPECT_FALSE(x.angleToIndex(NAN, 0, a, p));
    x.azStep = 0;
    // A zero step cannot be inverted, so even angle 0 is refused.
    EXPECT_FALSE(x.angleToIndex(0, 0, a, p));
}

// A value that does not convert falls back to the default argument, which is 0 when omitted. A
// real is not a whole number, so getFrmInt returns its default, and a boolean is written as "True"
// and does not read as a float.
TEST(XPDModel, FormParametersConvertTheirText) {
    TXPD x;
    x.setFrmVar(frPolComp, TFrmValue("-10.5"));
    EXPECT_EQ(x.getFrmFloat(frPolComp), -10.5);
    EXPECT_EQ(x.getFrmInt(frPolComp, 7), 7); // not a whole number
    x.setFrmVar(frPrm1, TFrmValue("abc"));
    EXPECT_EQ(x.getFrmFloat(frPrm1, 3), 3);
    EXPECT_EQ(x.getFrmFloat(frPrm1), 0);
    x.setFrmVar(frPrm2, TFrmValue(true));
    EXPECT_EQ(x.getFrmVar(frPrm2).toText(), "True");
    EXPECT_EQ(x.getFrmFloat(frPrm2, -1), -1);
    x.setFrmVar(frPrm3, TFrmValue(2.5));
    EXPECT_EQ(x.getFrmVar(frPrm3).toText(), "2.5");
    // Index 200 is past the 70 entries: the value is empty and the float getter returns its
    // default.
    EXPECT_TRUE(x.getFrmVar(200).isEmpty());
    EXPECT_EQ(x.getFrmFloat(200, 4), 4);

    x.azB = -10;
    x.azStart = 1;
    x.azEnd = 2;
    x.azStep = 0.5;
    x.polB = -5;
    x.polStart = 3;
    x.polEnd = 4;
    x.polStep = 0.25;
    // setFrmData writes the eight axis fields to the consecutive parameters starting at frAzB, in
    // the order azB, azStart, azEnd, azStep, polB, polStart, polEnd, polStep, which the loop
    // relies on.
    x.setFrmData();
    const double expected[] = {-10, 1, 2, 0.5, -5, 3, 4, 0.25};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(x.getFrmFloat(frAzB + i), expected[i]) << i;
}

// In a per-region list, item 1 is the default and region r reads item r + 2: region 0 reads 50 and
// region 1 reads 70. Region 4 would read item 6, which is past the four items, so the default 100
// is used.
TEST(XPDModel, PerRegionListsFollowTheCurrentRegion) {
    TXPD x;
    x.frmData[frRMax] =
        TFrmValue::makeList({TFrmValue("0"), TFrmValue("100"), TFrmValue("50"), TFrmValue("70")});
    x.reg = 0;
    EXPECT_EQ(x.getFrmFloat(frRMax), 50);
    x.reg = 1;
    EXPECT_EQ(x.getFrmFloat(frRMax), 70);
    x.reg = 4; // beyond the list: its default
    EXPECT_EQ(x.getFrmFloat(frRMax), 100);
    // Writing for region 4 grows the list to 7 items: the gap for regions 2 and 3 is filled with
    // the default, and the new value goes into item 6. Other regions keep their values.
    x.setFrmVar(frRMax, TFrmValue(90));
    const auto& items = x.frmData[frRMax].items();
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[5].toText(), "100"); // filled from the default
    EXPECT_EQ(items[6].toText(), "90");
    EXPECT_EQ(x.getFrmFloat(frRMax), 90);
    x.reg = 1;
    EXPECT_EQ(x.getFrmFloat(frRMax), 70);
}

// Answers the questions in order, Yes once the script is used up.
class ScriptedAnswers : public IPrompter {
public:
    // The scripted answers are consumed one per question, in order.
    explicit ScriptedAnswers(std::vector<bool> answers) : answers_(std::move(answers)) {}
    bool askYesNo(const std::string& text, PromptKind) override {
        // Every question text is recorded, so a test can check both the number of prompts and
        // their wording.
        asked.push_back(text);
        // After the push, asked.size() is the 1-based number of this question; past the end of the
        // script the answer is true.
        return asked.size() <= answers_.size() ? answers_[asked.size() - 1] : true;
    }
    void showMessage(const std::string&, PromptKind) override {}
    std::vector<std::string> asked;

private:
    std::vector<bool> answers_;
};

// Regions are accepted as children only while the item is not valid; any other item kind is
// refused. createNew gives one region and addChild a second, so child(1) is the added one. polEnd
// 2 gives three rows, so Waves[1][0][0] exists.
TEST(XPDModel, RegionsAreAcceptedOnlyBeforeMeasurementAndDeletingOneClearsTheData) {
    test::SettingsScope settings;
    auto x = TXPD::createNew(rtAcq);
    TXPSRegion region;
    TExperimentItem plain;
    EXPECT_TRUE(x->acceptAsChild(region));
    EXPECT_FALSE(x->acceptAsChild(plain));
    x->addChild(std::make_unique<TXPSRegion>());
    x->valid = true;
    EXPECT_FALSE(x->acceptAsChild(region));
    x->polEnd = 2;
    x->CreateDataSpace();
    x->Waves[1][0][0] = std::make_unique<TWave>(2);

    // Yes to the delete question and no to the data warning: Delete returns false, both regions
    // stay, and the wave is kept.
    ScriptedAnswers no({true, false});
    treeHooks().prompter = &no;
    EXPECT_FALSE(x->child(1)->Delete(true));
    EXPECT_EQ(x->regionCount(), 2);
    ASSERT_EQ(no.asked.size(), 2u); // the delete question, then the data question
    EXPECT_EQ(no.asked[1], "This will clear all data! Continue?");
    EXPECT_NE(x->getWaveByIndex(0, 1, 0), nullptr);

    // An empty script answers yes to everything, so the region is deleted and the data cleared.
    ScriptedAnswers yes({});
    treeHooks().prompter = &yes;
    EXPECT_TRUE(x->child(1)->Delete(true));
    // The hook is global, so it is reset before the local prompter objects go out of scope.
    treeHooks().prompter = nullptr;
    EXPECT_EQ(x->regionCount(), 1);
    EXPECT_FALSE(x->valid);
    EXPECT_EQ(x->getWaveByIndex(0, 1, 0), nullptr);
    EXPECT_EQ(x->reg, 0);
    // Deleting the last region without asking leaves no current region, so reg becomes -1.
    EXPECT_TRUE(x->child(0)->Delete(false));
    EXPECT_EQ(x->reg, -1);
}

} // namespace
} // namespace ordexa
