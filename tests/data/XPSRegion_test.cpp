// Region creation paths: copies, copies of a range, loading from a wave, the section factory.
#include "data/XPSRegion.h"
#include "fitting/CurveShapes.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "WaveTestHelpers.h"
#include "support/Errors.h"

namespace ordexa {
namespace {

using test::makeWave;

// CreateCopy copies the scalar fields and the wave contents. It makes its own fit peaks and
// acquisition object, with the same coefficient and coefficient expression, and leaves AcqRec
// empty.
TEST(XPSRegion, CopyTakesValuesWavesFitAndCounts) {
    test::SettingsScope settings;
    TXPSRegion src;
    src.Title = "Au 4f";
    src.Notes = {"n"};
    src.EStart = 90;
    src.Mode = "LargeArea:40V";
    src.Level = "Au4f";
    src.AreaMult = 3;
    src.FAT = 0.5;
    src.Channeltrons = {true, false, true};
    src.DispData = makeWave({1, 2}, {3, 4});
    src.SrcData = makeWave({5}, {6});
    src.AcqData = {makeWave({7}, {8})};
    src.fitcurve.addPeak(std::make_unique<TCurveGauss>());
    src.fitcurve.getPeak(0)->coefs[0] = 84;
    src.fitcurve.setCoefCalc(2, "amp1 / 100");
    src.Acq = std::make_unique<TAcqData>();
    src.Acq->setChannelCount(2);
    src.AcqRec = std::make_unique<TAcqRecord>();

    const auto copy = TXPSRegion::CreateCopy(src);
    EXPECT_EQ(copy->Title, "Au 4f");
    EXPECT_EQ(copy->Notes, src.Notes);
    EXPECT_EQ(copy->EStart, 90);
    EXPECT_EQ(copy->Mode, "LargeArea:40V");
    EXPECT_EQ(copy->Level, "Au4f");
    EXPECT_EQ(copy->AreaMult, 3);
    EXPECT_EQ(copy->FAT, 0.5);
    EXPECT_EQ(copy->Channeltrons, src.Channeltrons);
    EXPECT_EQ(copy->DispData.Y, src.DispData.Y);
    EXPECT_EQ(copy->SrcData.X, src.SrcData.X);
    ASSERT_EQ(copy->AcqData.size(), 1u);
    ASSERT_EQ(copy->fitcurve.peakCount(), 1);
    EXPECT_NE(copy->fitcurve.getPeak(0), src.fitcurve.getPeak(0));
    EXPECT_EQ(copy->fitcurve.getPeak(0)->coefs[0], 84);
    EXPECT_EQ(copy->fitcurve.getCoefCalcExp(2), "amp1 / 100");
    ASSERT_TRUE(copy->Acq);
    EXPECT_EQ(copy->Acq->FChannelCount, 2);
    EXPECT_NE(copy->Acq.get(), src.Acq.get());
    // The raw record is not part of a copy.
    EXPECT_FALSE(copy->AcqRec);
    // Changing the copy's wave leaves the source at 3, so the wave data is not shared.
    copy->DispData.Y[0] = 99;
    EXPECT_EQ(src.DispData.Y[0], 3);
}

// The range 2..4 keeps X 2, 3, 4. With a negative EStep the window runs from the high end (EStart
// 4, EEnd 2); with a positive step it runs upward from 2 to 4.
TEST(XPSRegion, CopyOfARangeSetsTheWindow) {
    test::SettingsScope settings;
    TXPSRegion src;
    src.DispData = makeWave({1, 2, 3, 4, 5}, {10, 20, 30, 40, 50});
    src.EStep = -1;
    auto copy = TXPSRegion::CreateCopyFromRange(src, 2, 4);
    EXPECT_EQ(copy->DispData.X, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(copy->EStart, 4);
    EXPECT_EQ(copy->EEnd, 2);
    src.EStep = 0.5;
    copy = TXPSRegion::CreateCopyFromRange(src, 2, 4);
    EXPECT_EQ(copy->EStart, 2);
    EXPECT_EQ(copy->EEnd, 4);
}

// The energy window comes from the first and last X and the step from their spacing: (299 − 300) /
// 2 = -0.5. The title is the note's first line up to the first comma, and Notes splits the note at
// CRLF; DispData's x1 and x2 hold the minimum and maximum X.
TEST(XPSRegion, LoadFromWave) {
    test::SettingsScope settings;
    TXPSRegion region;
    TWave w = makeWave({300, 299.5, 299}, {1, 2, 3});
    w.note = "C1s,sample 3\r\nsecond";
    region.loadFromWave(w);
    EXPECT_EQ(region.EStart, 300);
    EXPECT_EQ(region.EEnd, 299);
    EXPECT_EQ(region.EStep, -0.5);
    EXPECT_EQ(region.EExcit, 0);
    EXPECT_TRUE(region.AxisBind);
    EXPECT_EQ(region.Title, "C1s");
    EXPECT_EQ(region.Notes, (StringList{"C1s,sample 3", "second"}));
    EXPECT_EQ(region.DispData.x1, 299);
    EXPECT_EQ(region.DispData.x2, 300);
    // A single point gives no step, so loading it throws a range error.
    EXPECT_THROW(region.loadFromWave(makeWave({1}, {1})), ERangeError);
}

// Items are created by section name ("[Region]") or by a registered factory key ("xps").
TEST(XPSRegion, SectionFactoryCreatesRegions) {
    test::SettingsScope settings;
    const auto item = TExperimentItem::CreateByType("[Region]");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind(), ItemKind::Region);
    EXPECT_EQ(item->icon, 2);
    ASSERT_TRUE(findItemFactory("xps"));
    EXPECT_EQ(findItemFactory("xps")()->kind(), ItemKind::XPS);
}

} // namespace
} // namespace ordexa
