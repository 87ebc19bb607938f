// Accepting and clearing a scan's set-up: the clamps, the grid taken from the set-up values, the
// check of the grid against the instruments' limits and the memory, and undo of both.
#include "data/ScanGridCheck.h"
#include "data/ScanSetup.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "WideScanLimits.h"

namespace ordexa {
namespace {

// Each scan starts with one region from 100 to 110 in steps of 0.1, so every spectrum of the grid
// has a known length of 101 points.
std::unique_ptr<TXPD> newScan(TXPDTyp kind) {
    auto scan = TXPD::createNew(kind);
    TXPSRegion& region = *scan->getRegion(0);
    region.EStart = 100;
    region.EEnd = 110;
    region.EStep = 0.1; // 101 points
    return scan;
}

// Writes straight into the set-up values, as the set-up view would leave them, with no clamp on
// the way, so that accepting the scan is what must clamp them.
void set(TXPD& scan, int field, TFrmValue value) {
    scan.frmData[std::size_t(field)] = std::move(value);
}

// Reads a set-up value back as text, the form in which the twelve kept digits and the clamped ends
// show.
std::string text(const TXPD& scan, int field) {
    return scan.getFrmVar(field).toText();
}

TEST(ScanSetup, TheClampKeepsTwelveDigitsAndTakesTheMiddleForWhatIsNoNumber) {
    struct Case {
        TFrmValue value;
        double min, max;
        const char* expected;
    };
    // Traced: 123.456789012345678 keeps twelve significant digits, 123.456789012; "abc" and "" are
    // no numbers and take the middle, (0 + 10) / 2 = 5 and (-4 + 0) / 2 = -2; -5 rises to 0 and
    // "2000" falls to 100; 0 rises to 0.01; 98765432109876.5 rounded to twelve digits is
    // 98765432110000.
    const Case cases[] = {
        {TFrmValue(123.456789012345678), -1000, 1000, "123.456789012"},
        {TFrmValue("abc"), 0, 10, "5"},
        {TFrmValue(""), -4, 0, "-2"},
        {TFrmValue(-5), 0, 10, "0"},
        {TFrmValue(0.0), 0.01, 1000, "0.01"},
        {TFrmValue("2000"), -100, 100, "100"},
        {TFrmValue(-0.000123456789012345), -1, 1, "-0.000123456789012"},
        {TFrmValue(98765432109876.5), 0, 1e15, "98765432110000"},
    };
    // The value's own text goes with each failure so the failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(clampSetupValue(c.value, c.min, c.max).toText(), c.expected) << c.value.toText();
    // A result of 0 is the integer 0.
    EXPECT_EQ(clampSetupValue(TFrmValue(-3.5), 0, 1).kind(), TFrmValue::Kind::Integer);
}

TEST(ScanSetup, TheAdaptiveSwitchReadsAsTheDocumentsWriteIt) {
    struct Case {
        TFrmValue value;
        bool expected;
    };
    // Written by the set-up view as a truth value, by other documents as text or as a number.
    const Case cases[] = {
        {TFrmValue(true), true},  {TFrmValue(false), false}, {TFrmValue("TRUE"), true}, {TFrmValue("false"), false},
        {TFrmValue("1"), true},   {TFrmValue(0.0), false},   {TFrmValue(2), true},      {TFrmValue(0), false},
    };
    // Any nonzero number reads as true (2 does), 0 and 0.0 as false, and the words are read in
    // either case, "TRUE" as well as "false".
    for (const Case& c : cases)
        EXPECT_EQ(frmBool(c.value), c.expected) << c.value.toText();
    // What is no truth value is the default.
    EXPECT_TRUE(frmBool(TFrmValue("maybe"), true));
    // An empty value is no truth value either, so it gives back the default passed in.
    EXPECT_FALSE(frmBool(TFrmValue(), false));
}

TEST(ScanSetup, AcceptingAnAngleMapClampsTakesTheGridAndMakesRoomForItsSpectra) {
    test::SettingsScope settings;
    auto scan = newScan(rtAcq);
    set(*scan, frAzFrom, TFrmValue("10"));
    set(*scan, frAzTo, TFrmValue("4"));   // below From: raised to From
    set(*scan, frAzStep, TFrmValue("0")); // zero: the smallest step
    set(*scan, frAzB, TFrmValue("20"));   // above From: lowered to From
    set(*scan, frPolFrom, TFrmValue("0"));
    set(*scan, frPolTo, TFrmValue("4"));
    set(*scan, frPolStep, TFrmValue("2"));
    set(*scan, frPolB, TFrmValue("-5"));
    // Making the command already checks the grid, and a refused grid throws there (see the refusal
    // test below); the scan's values and spectra change only when the command executes.
    auto accept = makeAcceptScanCommand(*scan, test::wideScanLimits());
    accept->execute();
    EXPECT_TRUE(scan->valid);
    EXPECT_EQ(text(*scan, frAzTo), "10");
    // The zero step rises to 0.01 and To 4 rises to From 10, so the azimuth has the single point
    // 10.
    EXPECT_EQ(text(*scan, frAzStep), "0.01");
    EXPECT_EQ(text(*scan, frAzB), "10");
    EXPECT_EQ(scan->azStart, 10);
    EXPECT_EQ(scan->azEnd, 10);
    EXPECT_EQ(scan->azStep, 0.01);
    EXPECT_EQ(scan->azB, 10);
    EXPECT_EQ(scan->polEnd, 4);
    EXPECT_EQ(scan->polB, -5);
    // Polar 0 to 4 in steps of 2 gives rows at 0, 2 and 4, three rows, each holding the one
    // azimuth point.
    ASSERT_EQ(scan->getWaveCount(), 3);
    EXPECT_EQ(scan->getWaveCount(0), 1);

    // Undo gives back the values as typed, not as clamped, and removes the grid, so executing
    // again must clamp them anew.
    accept->undo();
    EXPECT_FALSE(scan->valid);
    EXPECT_EQ(text(*scan, frAzTo), "4");
    EXPECT_EQ(text(*scan, frAzStep), "0");
    EXPECT_EQ(scan->getWaveCount(), 0);
    accept->execute();
    // Redone from the typed values, the same three rows come back.
    EXPECT_EQ(scan->getWaveCount(), 3);

    // Accepted once, it is not accepted again over its data.
    EXPECT_THROW(makeAcceptScanCommand(*scan, test::wideScanLimits()), EOrdexaError);
}

TEST(ScanSetup, AcceptReadsTheLimitsFromTheSettingsAndSwitchesTheAdaptiveStepOffForTheMotorProgram) {
    test::SettingsScope settings;
    setDefault("Manipulator", "Az_Max", 50.0);
    setDefault("Manipulator", "PolStep_Min", 0.5);
    auto scan = newScan(rtAcq);
    set(*scan, frAzFrom, TFrmValue(0));
    set(*scan, frAzTo, TFrmValue(80));
    set(*scan, frPolStep, TFrmValue(0.1));
    set(*scan, frPrm4, TFrmValue(true));
    // The limits handed over are wide, yet the azimuth ends at 50 and the polar step rises to 0.5:
    // the settings written above narrow them.
    TScanLimits limits = test::wideScanLimits();
    // With a manual axis the adaptive switch in frPrm4, typed as true, comes back off after
    // accepting.
    limits.manualAxis = true;
    makeAcceptScanCommand(*scan, limits)->execute();
    EXPECT_EQ(scan->azEnd, 50);
    EXPECT_EQ(scan->polStep, 0.5);
    EXPECT_FALSE(frmBool(scan->getFrmVar(frPrm4)));
}

TEST(ScanSetup, AcceptingAPhotonEnergyScanGivesTheStepTheRangesDirection) {
    test::SettingsScope settings;
    struct Case {
        double from, to, step;
        int quantity;
        const char* fromText;
        const char* toText;
        const char* stepText;
    };
    // 600 to 400 falls, so step 5 becomes -5; equal ends leave no direction and step 0; 10 to 2000
    // is clamped into 20 .. 1000 and step -2 turns positive with the rising range; quantity 3 in
    // frPolB clamps 1 to 5 into 2 .. 3.
    const Case cases[] = {
        {600, 400, 5, 0, "600", "400", "-5"},
        {450, 450, 5, 0, "450", "450", "0"},
        {10, 2000, -2, 0, "20", "1000", "2"}, // energy limits 20 .. 1000
        {1, 5, 1, 3, "2", "3", "1"},          // Cff limits 2 .. 3
    };
    for (const Case& c : cases) {
        auto scan = newScan(rtCIS);
        set(*scan, frAzFrom, TFrmValue(c.from));
        set(*scan, frAzTo, TFrmValue(c.to));
        set(*scan, frAzStep, TFrmValue(c.step));
        set(*scan, frPolB, TFrmValue(c.quantity));
        set(*scan, frPrm1, TFrmValue(1));
        makeAcceptScanCommand(*scan, test::wideScanLimits())->execute();
        // The typed From tags each failure so the failing case shows.
        EXPECT_EQ(text(*scan, frAzFrom), c.fromText) << c.from;
        EXPECT_EQ(text(*scan, frAzTo), c.toText) << c.from;
        EXPECT_EQ(text(*scan, frAzStep), c.stepText) << c.from;
        // frPrm1 was typed as 1 and is switched to the linear axis by accepting.
        EXPECT_EQ(scan->getFrmFloat(frPrm1), 0); // the linear energy axis
        EXPECT_TRUE(scan->valid);
    }
}

TEST(ScanSetup, AGridTheInstrumentsCannotReachIsRefusedNamingTheLimitAndNothingChanges) {
    test::SettingsScope settings;
    struct Case {
        const char* name;
        std::function<void(TXPD&, TScanLimits&)> setUp;
        const char* message;
    };
    // Each case narrows one of the wide limits and types a value past it; the message gives the
    // value, the setting's key and its limit.
    const Case cases[] = {
        {"polar beyond the manipulator",
         [](TXPD& s, TScanLimits& l) {
             l.polar.max = 60;
             set(s, frPolTo, TFrmValue(70));
         },
         "The scan's polar angle 70 is above [Manipulator] Pol_Max = 60"},
        {"azimuth approach below the manipulator",
         [](TXPD& s, TScanLimits& l) {
             l.azimuth.min = -5;
             set(s, frAzFrom, TFrmValue(0));
             set(s, frAzB, TFrmValue(-10));
         },
         "The scan's azimuth approach angle -10 is below [Manipulator] Az_Min = -5"},
        {"spectra beyond the memory allowed",
         [](TXPD& s, TScanLimits& l) {
             // 1024 * 1024 bytes shows in the message as 1.0 MB.
             l.maxSpectraBytes = 1024 * 1024;
             set(s, frAzTo, TFrmValue(100));
             set(s, frPolTo, TFrmValue(70));
         },
         "The scan's spectra would need 3.3 MB (1836 points x 1 regions); [Acquisition] MaxScanMemory allows 1.0 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scan = newScan(rtAcq);
        TScanLimits limits = test::wideScanLimits();
        c.setUp(*scan, limits);
        // A copy of the set-up values before the attempt: afterwards it shows that the refused
        // command left them, clamps included, as typed.
        const auto before = scan->frmData;
        try {
            // The refusal comes from making the command, before any execute.
            makeAcceptScanCommand(*scan, limits);
            ADD_FAILURE() << "accepted";
        } catch (const EOrdexaError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // A refused scan stays not valid.
        EXPECT_FALSE(scan->valid);
        EXPECT_TRUE(scan->frmData == before);
    }
}

TEST(ScanSetup, APhotonEnergyScanIsCheckedAgainstTheAxisItMoves) {
    test::SettingsScope settings;
    TScanLimits limits = test::wideScanLimits();
    // PM may reach 500; energy limits of 0 .. 0 refuse any energy the monochromator must reach.
    limits.monoPM = {0, 500, "[Monochromator] PM_Min", "[Monochromator] PM_Max"};
    limits.monoEnergy = {0, 0, "[Monochromator] E_Min", "[Monochromator] E_Max"};
    auto scan = newScan(rtCIS);
    scan->azStart = 100;
    scan->azEnd = 600;
    scan->azStep = 100;
    // polB 1 makes the scan move PM, so its end 600 is checked against PM_Max 500.
    scan->polB = 1;
    EXPECT_THROW(
        try { checkScanGrid(*scan, limits); } catch (const EOrdexaError& e) {
            EXPECT_EQ(e.message(), "The scan's PM 600 is above [Monochromator] PM_Max = 500");
            throw;
        },
        EOrdexaError);
    // Over the energy the scan moves nothing itself: only regions that use the monochromator do.
    scan->polB = 0;
    // With polB 0 the scan runs over the energy, and no region yet uses the monochromator, so
    // E_Max 0 is not reached.
    EXPECT_NO_THROW(checkScanGrid(*scan, limits));
    scan->getRegion(0)->UseMono = true;
    // Now region 0 uses the monochromator, and energies from 100 on lie above E_Max 0.
    EXPECT_THROW(checkScanGrid(*scan, limits), EOrdexaError);
    // A zero step cannot be counted.
    scan->getRegion(0)->UseMono = false;
    scan->azStep = 0;
    // Step 0 over 100 to 600 gives no count of points, and the check refuses it.
    EXPECT_THROW(checkScanGrid(*scan, limits), EOrdexaError);
}

TEST(ScanSetup, AcceptingTheMonochromatorScansAndTheTimeSequenceClampsIntoTheMonochromatorsOwnLimits) {
    test::SettingsScope settings;
    // Limits unlike the settings' defaults, so that only the ones handed over can give these results.
    TScanLimits limits = test::wideScanLimits();
    limits.monoPM = {-100, 100, "[Monochromator] PM_Min", "[Monochromator] PM_Max"};
    limits.monoPG = {0, 50, "[Monochromator] PG_Min", "[Monochromator] PG_Max"};
    limits.monoEnergy = {20, 900, "[Monochromator] E_Min", "[Monochromator] E_Max"};
    struct Case {
        TXPDTyp kind;
        std::vector<std::pair<int, TFrmValue>> typed;
        std::vector<std::pair<int, const char*>> clamped;
    };
    // Traced for the map: PM -100 .. 100 takes -150, -200 and "300" to -100, -100 and 100; PG 0 ..
    // 50 takes -9, -5 and 60 to 0, 0 and 50. The move-with case: "x" is no number and takes the
    // middle of 0.0001 .. 1000, 500.00005. With To 0 the From 5 rises to 20, E_Min handed over.
    // The time sequence: 2e6 falls to 1000000, and frPrm3, left untyped, comes out as 10.
    const Case cases[] = {
        // The map's points (azimuth fields) are PM positions, its rows (polar fields) PG positions.
        {rtMC,
         {{frAzB, TFrmValue(-150)}, {frAzFrom, TFrmValue(-200)}, {frAzTo, TFrmValue("300")}, {frAzStep, TFrmValue(50)},
          {frPolB, TFrmValue(-9)}, {frPolFrom, TFrmValue(-5)}, {frPolTo, TFrmValue(60)}, {frPolStep, TFrmValue(25)},
          {frPrm1, TFrmValue(20000)}, {frPrm2, TFrmValue(-1)}, {frPrm3, TFrmValue(0)}, {frPrm5, TFrmValue(5000)}},
         {{frAzB, "-100"}, {frAzFrom, "-100"}, {frAzTo, "100"}, {frAzStep, "50"}, {frPolB, "0"}, {frPolFrom, "0"},
          {frPolTo, "50"}, {frPrm1, "10000"}, {frPrm2, "0"}, {frPrm3, "0.0001"}, {frPrm5, "1000"}}},
        // "Move with" PG: its From into PG's limits; the step into +-1000; the length at least 0.
        {rtMC1D,
         {{frAzTo, TFrmValue(2)}, {frAzFrom, TFrmValue(70)}, {frAzStep, TFrmValue(-2000)}, {frPolB, TFrmValue(-3)},
          {frPrm4, TFrmValue("x")}},
         {{frAzFrom, "50"}, {frAzStep, "-1000"}, {frPolB, "0"}, {frPrm4, "500.00005"}, {frAzTo, "2"}}},
        {rtMC1D,
         {{frAzTo, TFrmValue(0)}, {frAzFrom, TFrmValue(5)}, {frAzStep, TFrmValue(1)}, {frPolB, TFrmValue(3)}},
         {{frAzFrom, "20"}, {frPolB, "3"}}},
        {rtTS, {{frPolB, TFrmValue(2e6)}, {frPrm1, TFrmValue(-4)}}, {{frPolB, "1000000"}, {frPrm1, "0"}, {frPrm3, "10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        auto scan = newScan(c.kind);
        for (const auto& [field, value] : c.typed)
            set(*scan, field, value);
        makeAcceptScanCommand(*scan, limits)->execute();
        EXPECT_TRUE(scan->valid);
        for (const auto& [field, expected] : c.clamped)
            EXPECT_EQ(text(*scan, field), expected) << field;
        // The scan's own grid fields read the clamped values, not the typed ones.
        EXPECT_EQ(scan->azStart, scan->getFrmVar(frAzFrom).toReal());
        EXPECT_EQ(scan->polB, scan->getFrmVar(frPolB).toReal());
    }
}

TEST(ScanSetup, AMonochromatorWithoutLimitsTakesNoClampAndTheMapIsRefusedNamingTheKey) {
    test::SettingsScope settings;
    // Before the beamline's limits are set both are 0: clamped, every value would become 0 and the
    // monochromator would be sent there.
    TScanLimits limits = test::wideScanLimits();
    limits.monoPM = {0, 0, "[Monochromator] PM_Min", "[Monochromator] PM_Max"};
    limits.monoPG = {0, 0, "[Monochromator] PG_Min", "[Monochromator] PG_Max"};
    auto scan = newScan(rtMC);
    set(*scan, frAzFrom, TFrmValue(10));
    set(*scan, frAzTo, TFrmValue(20));
    set(*scan, frAzStep, TFrmValue(10));
    // A copy of the set-up values, to show that the refusal changes none of them.
    const auto before = scan->frmData;
    try {
        makeAcceptScanCommand(*scan, limits);
        ADD_FAILURE() << "accepted";
    } catch (const EOrdexaError& e) {
        // The refused value is a PG row, taken from the polar fields that newScan left as they
        // were, not one of the PM values typed above.
        EXPECT_EQ(e.message(), "The scan's PG 70 is above [Monochromator] PG_Max = 0");
    }
    EXPECT_FALSE(scan->valid);
    EXPECT_TRUE(scan->frmData == before);
    // A map of the one position those limits allow passes.
    for (int f : {frAzB, frAzFrom, frAzTo, frPolB, frPolFrom, frPolTo})
        set(*scan, f, TFrmValue(0));
    makeAcceptScanCommand(*scan, limits)->execute();
    EXPECT_TRUE(scan->valid);
}

TEST(ScanSetup, ClearDiscardsTheSpectraMakesTheSetUpEditableAndUndoBringsThemBack) {
    test::SettingsScope settings;
    auto scan = newScan(rtAcq);
    set(*scan, frAzTo, TFrmValue(2));
    set(*scan, frAzStep, TFrmValue(1));
    set(*scan, frPolTo, TFrmValue(0));
    // Azimuth to 2 in steps of 1 and polar to 0; after clearing, row 0 is seen to hold three
    // places.
    makeAcceptScanCommand(*scan, test::wideScanLimits())->execute();
    scan->TimeStart = 45000;
    scan->TimeEnd = 45001;
    // A measured spectrum put by hand at row 0, point 1, region 0 (Waves is indexed by polar row,
    // then azimuth point, then region, while getWaveByIndex takes azimuth first); its raw pointer
    // is kept to check that undo brings back this very object.
    scan->Waves[0][1][0] = std::make_unique<TWave>();
    scan->Waves[0][1][0]->add(1, 2);
    TWave* measured = scan->Waves[0][1][0].get();

    auto clear = makeClearScanCommand(*scan);
    // Clearing discards the times and the spectra and makes the set-up editable, yet the grid
    // keeps its size: row 0 still has three places.
    clear->execute();
    EXPECT_FALSE(scan->valid);
    EXPECT_EQ(scan->TimeStart, 0);
    EXPECT_EQ(scan->getWaveByIndex(1, 0, 0), nullptr);
    EXPECT_EQ(scan->getWaveCount(0), 3);
    // Undo brings back validity, the times and the same spectrum object.
    clear->undo();
    EXPECT_TRUE(scan->valid);
    EXPECT_EQ(scan->TimeEnd, 45001);
    EXPECT_EQ(scan->getWaveByIndex(1, 0, 0), measured);
}

} // namespace
} // namespace ordexa
