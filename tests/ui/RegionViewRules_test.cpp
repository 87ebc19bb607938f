// The region view's rules without widgets: typed fields, arrow and drag steps, the excitation list,
// the chart's curve, marks and snapshot pattern, the status texts and the point table.
#include "data/XPSRegion.h"
#include "ui/logic/PointTable.h"
#include "fitting/MultiPeakCurve.h"
#include "ui/logic/FitComponents.h"
#include "ui/logic/RegionChartLogic.h"
#include "ui/logic/RegionFields.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "WaveTestHelpers.h"

using namespace ordexa;
using test::makeWave;

TEST(RegionFields, ArrowStepsByFieldAndModifier) {
    struct Case {
        RegionField field;
        const char* text;
        bool up, shift, ctrl;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {RegionField::Dwell, "100", true, true, false, "200"}, // Shift: 100 ms
        {RegionField::Dwell, "100", true, false, false, "110"},
        {RegionField::Start, "284", true, false, true, "284.01"}, // Ctrl: 0.01 eV
        {RegionField::Start, "0.1", false, false, false, "0"},    // within 1e-10 of 0
        {RegionField::Start, "0", false, false, false, "-0.1"},   // borders may go negative
        {RegionField::Step, "0.1", false, false, false, "0"},     // the field rule then refuses it
        {RegionField::Pass, "1", false, false, false, std::nullopt},
        {RegionField::Pass, "20", true, true, true, "21"}, // both modifiers: the plain step
        {RegionField::Sweeps, "1", true, false, true, "2"},
        {RegionField::DetectorVoltage, "3999.5", true, false, false, "4000.5"},
        {RegionField::CoreLevel, "C1s", true, false, false, std::nullopt},
        {RegionField::Pass, "abc", true, false, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepFieldText(c.field, c.text, c.up, c.shift, c.ctrl), c.result) << c.text;

    // The detector voltage goes through its one validator whichever way it is changed.
    test::SettingsScope settings;
    TXPSRegion r;
    r.UDet = 3999.5;
    const auto stepped = stepFieldText(RegionField::DetectorVoltage, "3999.5", true, false, false);
    EXPECT_FALSE(applyRegionField(r, RegionField::DetectorVoltage, *stepped, 4000).stored);
    EXPECT_EQ(r.UDet, 3999.5);
    EXPECT_EQ(pickedValueText(284.26), "284.3");
    EXPECT_EQ(pickedValueText(-0.04), "0");
}

TEST(RegionFields, DragStepsVerticallyOnly) {
    FieldDragStepper drag;
    drag.start(100, 100);
    EXPECT_EQ(drag.moveTo(100, 96), 0); // 4 px: not yet
    EXPECT_EQ(drag.moveTo(101, 93), 1); // 7 px up
    EXPECT_EQ(drag.moveTo(101, 99), 0); // 6 px down from the new anchor: not more than 6
    EXPECT_EQ(drag.moveTo(101, 100), -1);
    EXPECT_EQ(drag.moveTo(110, 108), 0); // mostly sideways: the anchor moves
    EXPECT_EQ(drag.moveTo(110, 114), 0); // 6 px from the moved anchor
    EXPECT_EQ(drag.moveTo(110, 115), -1);
}

TEST(RegionChart, LongSpectraAreThinnedAndEmptyRegionsShowTheirWindow) {
    test::SettingsScope settings;
    struct Case {
        int points, drawn;
    };
    for (const Case c : {Case{999, 999}, Case{1000, 1000}, Case{2500, 1250}, Case{10, 10}}) {
        TXPSRegion r;
        for (int i = 0; i < c.points; ++i)
            r.DispData.add(i, i);
        EXPECT_EQ(spectrumCurve(r).N(), c.drawn) << c.points;
    }
    EXPECT_EQ(drawStride(2500), 2);
    TXPSRegion empty;
    empty.EStart = 535;
    empty.EEnd = 527;
    const TWave flat = spectrumCurve(empty);
    EXPECT_EQ(flat.X, (std::vector<double>{535, 527}));
    EXPECT_EQ(flat.Y, (std::vector<double>{0, 0}));
    EXPECT_EQ(borderMarks(empty, flat).size(), 2u);

    TXPSRegion far;
    far.DispData = makeWave({100, 101}, {1, 3});
    far.EStart = 100.5;
    far.EEnd = 110; // 9.5 from the middle: more than twice the span (2)
    const auto marks = borderMarks(far, spectrumCurve(far));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], (std::pair<double, double>{100.5, 2}));
}

TEST(RegionChart, SnapshotPatternRowsAndHeights) {
    test::SettingsScope settings;
    TXPSRegion r;
    r.NSets = 3;
    r.AcqStart = 500;
    r.AcqStep = 0.5;
    r.AcqCh = {0, 0.1};
    r.Channeltrons = {true, false};
    const auto squares = snapshotPattern(r, 2, 400);
    ASSERT_EQ(squares.size(), 3u); // channel 1 is off
    EXPECT_EQ(squares[0], (SnapshotSquare{500, 10, 0}));
    EXPECT_EQ(squares[2], (SnapshotSquare{501, 18, 2}));
    r.NSets = 100; // 400 px > 0.9 * 300: rows squeezed
    const auto squeezed = snapshotPattern(r, 2, 300);
    EXPECT_EQ(squeezed[1].pixelsAboveBottom, 10 + 3); // round(270 / 100)
    EXPECT_TRUE(snapshotPattern(r, 0, 300).empty());
}

TEST(RegionChart, StatusTextsAndRangeMenu) {
    TWave w = makeWave({0, 1, 2, 3, 4}, {0, 1, 2, 1, 0});
    w.x1 = 1;
    w.x2 = 3;
    // Range 1..3 holds 1, 2, 1; the background averages 3 end points (4/3) on each side.
    EXPECT_EQ(areaText(w), " Area = 0.33333 (int lin.bck.)");
    EXPECT_EQ(rangeText(w), " Range = <1, 3>");
    // A model's peaks drawn over the data: their area is named beside the data's; a range that
    // holds no point says so rather than showing 0.
    TMultiPeakCurve model;
    model.update(&w, -1);
    model.addPeak(createFitComponent(4, model, false)); // a Gaussian at the largest residual
    model.update(&w, -1);
    ASSERT_EQ(model.peakCount(), 1);
    const std::string withFit = areaText(w, &model);
    EXPECT_EQ(withFit.rfind(" Area = 0.33333 (int lin.bck.), ", 0), 0u) << withFit;
    EXPECT_EQ(withFit.substr(withFit.size() - 6), " (fit)") << withFit;
    TWave empty = w;
    empty.x1 = 10;
    empty.x2 = 11;
    EXPECT_EQ(areaText(empty), " Area = none (no points in the range)");
    const auto menu = setRangeMenuTexts(w, -0.5, 4.25);
    EXPECT_EQ(menu,
              (std::vector<std::string>{"Set to full range (<0, 4>)", "Set by zoomed area (<-0.5, 4.25>)",
                                        "Type 1st range border (1) ...", "Type 2nd range border (3) ..."}));
    EXPECT_EQ(rangeBorderPrompt(w, 2), "Type 2nd range border (3)");
}

TEST(RegionChart, DraggingRangeBorders) {
    EXPECT_EQ(RangeDragger::borderNear(1.05, 1, 1.1, 0.1), 2); // both near: the second
    EXPECT_EQ(RangeDragger::borderNear(0.95, 1, 2, 0.1), 1);
    EXPECT_EQ(RangeDragger::borderNear(1.5, 1, 2, 0.1), 0);
    RangeDragger d;
    d.begin(1, 1, 2);
    EXPECT_EQ(d.moveTo(1.5, false), (std::pair<double, double>{1.5, 2}));
    EXPECT_EQ(d.moveTo(2.5, false), (std::pair<double, double>{1.5, 2})); // not past the second
    EXPECT_EQ(d.moveTo(0.5, true), (std::pair<double, double>{0.5, 1}));  // Shift keeps the width
    d.begin(2, 1, 2);
    EXPECT_EQ(d.moveTo(0.5, false), (std::pair<double, double>{1, 2}));
    EXPECT_EQ(d.moveTo(3, false), (std::pair<double, double>{1, 3}));
}

TEST(PointTable, CellsHeaderEditsAndCopy) {
    const TWave empty;
    EXPECT_EQ(PointTable::rowCount(empty), 1);
    EXPECT_EQ(PointTable::cellText(empty, 0, 0), "#0");
    EXPECT_EQ(PointTable::cellText(empty, 0, 2), "<empty>");
    EXPECT_FALSE(PointTable::editedWave(empty, 0, 1, "5"));

    TWave w;
    for (int i = 0; i < 120; ++i)
        w.add(284 + 0.05 * i, 1000.0 / 3 + i);
    EXPECT_EQ(PointTable::indexHeader(w), "#120");
    EXPECT_EQ(PointTable::indexColumnWidth(w), 6 * 3 + 15);
    EXPECT_EQ(PointTable::cellText(w, 1, 1), "284.0500");
    EXPECT_EQ(PointTable::cellText(w, 1, 2), "334.33");
    const auto edited = PointTable::editedWave(w, 1, 2, "12.5");
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Y[1], 12.5);
    EXPECT_EQ(edited->X[1], w.X[1]);
    EXPECT_FALSE(PointTable::editedWave(w, 1, 2, "12,5"));
    EXPECT_FALSE(PointTable::editedWave(w, 1, 0, "3"));
    EXPECT_EQ(PointTable::copyText(w, 0, 1, 1, 2), "284.0000\t333.33\r\n284.0500\t334.33");
}
