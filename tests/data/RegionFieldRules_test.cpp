// The rules of a region's typed settings (the region view's fields and ordexa-cli measure --set): what
// each field stores and refuses, and why; the texts the fields show; the excitation list.
#include "data/RegionFieldRules.h"
#include "data/XPSRegion.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"

namespace ordexa {

// Each call passes 4000 as the last argument, which is the upper bound for the detector voltage
// (see the refusal text in ARefusedValueSaysWhy). Setting Start to 600 while End is also 600 gives
// equal borders: the value is marked not accepted, yet it is still written to the region.
TEST(RegionFieldRules, StartEndAndStepKeepTheDirectionTogether) {
    test::SettingsScope settings;
    TXPSRegion r;
    r.EStart = 500;
    r.EEnd = 600;
    r.EStep = 0.1;
    FieldOutcome o = applyRegionField(r, RegionField::Start, "600", 4000);
    EXPECT_FALSE(o.accepted); // equal borders: yellow, yet stored
    EXPECT_TRUE(o.stored);
    EXPECT_EQ(r.EStart, 600);
    // Typing End=500 makes the borders run from 600 to 500. The pair now differs, so
    // otherBorderAccepted reports the Start field, refused before, as fine now. The step's sign
    // flips to follow the falling energies.
    o = applyRegionField(r, RegionField::End, "500", 4000);
    EXPECT_TRUE(o.accepted);
    EXPECT_EQ(o.otherBorderAccepted, true);
    EXPECT_TRUE(o.refillOthers);
    EXPECT_EQ(r.EStep, -0.1); // the step takes the direction

    r.EStart = 500;
    r.EEnd = 600;
    r.EStep = 0.1;
    // A positive step already agrees with Start 500 < End 600, so nothing is swapped. A negative
    // step on 500..600 swaps the borders to 600..500 so that the direction agrees, and
    // refillOthers tells the caller to show the other fields again.
    o = applyRegionField(r, RegionField::Step, "0.1", 4000);
    EXPECT_FALSE(o.refillOthers); // nothing to swap
    EXPECT_EQ(r.EStart, 500);
    o = applyRegionField(r, RegionField::Step, "-0.1", 4000);
    EXPECT_TRUE(o.refillOthers);
    EXPECT_EQ(r.EStart, 600);
    EXPECT_EQ(r.EEnd, 500);
    EXPECT_EQ(r.EStep, -0.1);

    // Zero is refused and not stored, so the step of -0.1 from before remains.
    o = applyRegionField(r, RegionField::Step, "0", 4000);
    EXPECT_FALSE(o.accepted);
    EXPECT_FALSE(o.stored); // a zero step is never stored
    EXPECT_EQ(r.EStep, -0.1);
    o = applyRegionField(r, RegionField::Start, "612,5", 4000);
    EXPECT_EQ(r.EStart, 612.5); // a typed comma is a point in the borders
}

// Each row starts from a fresh region with WF 0, UDet 1000, EPass 20 and Sweeps 1. For a refused
// value the checked field must still hold that start value, or the region's default (1 for
// AreaMult and Cross), which shows nothing was written.
TEST(RegionFieldRules, TypedTextsTable) {
    struct Case {
        RegionField field;
        const char* text;
        bool accepted;
        double (*get)(const TXPSRegion&);
        double expected; // the value after; the default region's when refused
    };
    auto udet = [](const TXPSRegion& r) { return r.UDet; };
    auto wf = [](const TXPSRegion& r) { return r.WF; };
    auto area = [](const TXPSRegion& r) { return r.AreaMult; };
    auto pass = [](const TXPSRegion& r) { return r.EPass; };
    auto sweeps = [](const TXPSRegion& r) { return double(r.Sweeps); };
    auto cross = [](const TXPSRegion& r) { return r.Cross; };
    auto dwell = [](const TXPSRegion& r) { return r.Dwell; };
    // The ranges checked here are: detector voltage 0..4000 with both ends allowed, work function
    // 2..8, area coefficient a number or 1/n with n not zero, and sweeps a whole number. "20."
    // counts as an unfinished number and is refused.
    const Case cases[] = {
        {RegionField::DetectorVoltage, "4001", false, udet, 1000},
        {RegionField::DetectorVoltage, "4000", true, udet, 4000},
        {RegionField::DetectorVoltage, "-1", false, udet, 1000},
        {RegionField::WorkFunction, "1.9", false, wf, 0},
        {RegionField::WorkFunction, "4.5", true, wf, 4.5},
        {RegionField::WorkFunction, "8.01", false, wf, 0},
        {RegionField::AreaCoef, "1/4", true, area, 0.25},
        {RegionField::AreaCoef, "3", true, area, 3},
        {RegionField::AreaCoef, "1/0", false, area, 1},
        {RegionField::AreaCoef, "1/", false, area, 1},
        {RegionField::Pass, "20.", false, pass, 20}, // incomplete
        {RegionField::Pass, "abc", false, pass, 20},
        {RegionField::Pass, "50", true, pass, 50},
        {RegionField::Sweeps, "3", true, sweeps, 3},
        {RegionField::Sweeps, "2.5", false, sweeps, 1},
        {RegionField::Cross, "x", false, cross, 1},
        {RegionField::Cross, "0.34", true, cross, 0.34},
        {RegionField::Dwell, "250", true, dwell, 250},
    };
    for (const Case& c : cases) {
        test::SettingsScope settings;
        TXPSRegion r;
        r.WF = 0;
        r.UDet = 1000;
        r.EPass = 20;
        r.Sweeps = 1;
        const FieldOutcome o = applyRegionField(r, c.field, c.text, 4000);
        EXPECT_EQ(o.accepted, c.accepted) << c.text;
        // Unlike the equal-borders case above, these fields never store a refused value, so stored
        // always matches accepted.
        EXPECT_EQ(o.stored, c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(c.get(r), c.expected) << c.text;
    }
}

// The fifth argument is the cross-section text now shown. Empty text, or " 1 " (1 after trimming),
// asks the caller to look the value up in a table; any other value is kept. The new level is
// stored either way.
TEST(RegionFieldRules, CoreLevelLooksUpTheCrossSectionOnlyWhenItIsNotSet) {
    test::SettingsScope settings;
    TXPSRegion r;
    EXPECT_TRUE(applyRegionField(r, RegionField::CoreLevel, "C1s", 4000, "").lookupCross);
    EXPECT_TRUE(applyRegionField(r, RegionField::CoreLevel, "C1s", 4000, " 1 ").lookupCross);
    EXPECT_FALSE(applyRegionField(r, RegionField::CoreLevel, "O1s", 4000, "0.63").lookupCross);
    EXPECT_EQ(r.Level, "O1s");
}

// 1486.6 - 284.123456789 = 1202.476543211, shown with four decimals. Whole and half values are
// shown without padding zeros.
TEST(RegionFieldRules, FieldTextsUseTheirFormats) {
    test::SettingsScope settings;
    TXPSRegion r;
    r.EStart = 1486.6 - 284.123456789;
    r.Sweeps = 12;
    r.UDet = 1850.5;
    r.Level = "C1s";
    EXPECT_EQ(regionFieldText(r, RegionField::Start), "1202.4765");
    EXPECT_EQ(regionFieldText(r, RegionField::Sweeps), "12");
    EXPECT_EQ(regionFieldText(r, RegionField::DetectorVoltage), "1850.5");
    EXPECT_EQ(regionFieldText(r, RegionField::CoreLevel), "C1s");
}

TEST(RegionFieldRules, ExcitationTextsAndChoices) {
    struct Case {
        const char* text;
        std::optional<ExcitationChoice> choice;
    };
    auto same = [](const std::optional<ExcitationChoice>& a, const std::optional<ExcitationChoice>& b) {
        return a.has_value() == b.has_value() && (!a || (a->useMono == b->useMono && a->value == b->value));
    };
    // Parsing ignores case and maps the names Mg and Al to 1253.6 and 1486.6. "<number> eV" is
    // read as a monochromator energy, a bare number as an energy without the monochromator, and
    // text with the unit first is refused.
    const Case cases[] = {
        {"Monochromator", ExcitationChoice{true, 0}},
        {"MONO", ExcitationChoice{true, 0}},
        {"1253.6 eV Mg Ka", ExcitationChoice{false, 1253.6}},
        {"Al Ka", ExcitationChoice{false, 1486.6}},
        {"mg", ExcitationChoice{false, 1253.6}},
        {"600 eV", ExcitationChoice{true, 600}},
        {"1486.55", ExcitationChoice{false, 1486.55}},
        {"eV 600", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(parseExcitation(c.text), c.choice)) << c.text;

    test::SettingsScope settings;
    TXPSRegion r;
    r.UseMono = true;
    r.EExcit = 0;
    EXPECT_EQ(excitationText(r), "Monochromator");
    // 1253.65 is shown as the Mg line, so a value close to a known line takes that line's text.
    // 650 matches no line and is shown as a plain energy.
    r.EExcit = 1253.65;
    EXPECT_EQ(excitationText(r), "1253.6 eV Mg Ka");
    r.EExcit = 1486.6;
    EXPECT_EQ(excitationText(r), "1486.6 eV Al Ka");
    r.EExcit = 650;
    EXPECT_EQ(excitationText(r), "650 eV");
}


// The refusal text is empty exactly when the value is accepted. Start 510 against End 600 is
// valid, so it gives no text.
TEST(RegionFieldRules, ARefusedValueSaysWhy) {
    struct Case {
        RegionField field;
        const char* text;
        const char* refusal;
    };
    const Case cases[] = {
        {RegionField::End, "500", "Start and End must differ"},
        {RegionField::Step, "0", "The step must not be 0"},
        {RegionField::Pass, "abc", "\"abc\" is not a number"},
        {RegionField::Sweeps, "2.5", "\"2.5\" is not a whole number"},
        {RegionField::WorkFunction, "9", "The work function must lie between 2 and 8"},
        {RegionField::DetectorVoltage, "4001", "The detector voltage must lie between 0 and 4000"},
        {RegionField::Start, "510", ""},
    };
    for (const Case& c : cases) {
        test::SettingsScope settings;
        TXPSRegion r;
        r.EStart = 500;
        r.EEnd = 600;
        const FieldOutcome o = applyRegionField(r, c.field, c.text, 4000);
        EXPECT_EQ(o.refusal, c.refusal) << c.text;
        EXPECT_EQ(o.accepted, o.refusal.empty()) << c.text;
    }
}

} // namespace ordexa
