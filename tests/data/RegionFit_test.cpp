// A region owns its fit model: the [Fit] sub-section of a hand-written region file is read into the
// model and written back byte for byte, reloads to the same curve, survives a copy, and takes the
// region's energy axis for components whose names carry none.
#include "SettingsScope.h"
#include "SavedText.h"
#include "data/XPSRegion.h"
#include "fitting/CurveVar.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace ordexa {
namespace {

const std::filesystem::path fixture = std::filesystem::path(test::fixtures()) / "regions" / "ag3d-fit.xps";

StringList fitText(const TXPSRegion& region) {
    StringList sl;
    region.fitcurve.saveToStringList(sl);
    return sl;
}

TWave silverData() {
    TWave w;
    for (int i = 0; i <= 300; ++i)
        w.add(362 + 0.05 * i, 50 + (i * 37) % 11);
    return w;
}

TEST(RegionFit, SavedAndReloadedRegionKeepsModelTextAndCurve) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.loadFromTxtFile(fixture);
    ASSERT_EQ(region.fitcurve.peakCount(), 5);
    EXPECT_EQ(region.fitcurve.getPeak(2)->name, "D-S\u00b0G_B");
    // Every tie of the stored model compiles.
    EXPECT_EQ(region.fitcurve.compileExpressions(), "");

    const auto out = settings.folder() / "out.xps";
    region.saveToTxtFile(out);
    const std::string written = readFileBytes(out);
    EXPECT_EQ(test::versionMaskedText(written), test::versionMaskedFile(fixture));

    TXPSRegion back;
    back.loadFromTxtFile(out);
    EXPECT_EQ(fitText(back), fitText(region));
    const TWave data = silverData();
    region.fitcurve.assignWave(&data);
    back.fitcurve.assignWave(&data);
    for (int i = 0; i < data.N(); ++i)
        ASSERT_EQ(back.fitcurve.getYbyIndex(i), region.fitcurve.getYbyIndex(i)) << i;

    // A copy carries the model through its text form: same text, its own components.
    const auto copy = TXPSRegion::CreateCopy(region);
    EXPECT_EQ(fitText(*copy), fitText(region));
    EXPECT_NE(copy->fitcurve.getPeak(0), region.fitcurve.getPeak(0));
}

TEST(RegionFit, AnUnreadableNumberInTheModelNamesItsLine) {
    test::SettingsScope settings;
    StringList lines = readTextFileLines(fixture);
    const auto fit = std::find(lines.begin(), lines.end(), "[Fit]");
    ASSERT_NE(fit, lines.end());
    fit[3] = "amp\t0,02\tFalse\t0\tINF\t";
    const int expectedLine = int(fit - lines.begin()) + 4;
    TXPSRegion region;
    int line = 0;
    try {
        region.loadFromStringList(lines, line);
        FAIL() << "no error";
    } catch (const EOrdexaError& e) {
        const std::string message = e.what();
        EXPECT_EQ(
            message.rfind("Error loading region \"Ag 3d\" near line " + std::to_string(expectedLine), 0), 0u)
            << message;
        EXPECT_NE(message.find("0,02"), std::string::npos) << message;
    }
}

TEST(RegionFit, ComponentsWithoutAxisInTheirNameTakeTheRegionsAxis) {
    test::SettingsScope settings;
    for (bool bind : {true, false}) {
        SCOPED_TRACE(bind);
        StringList lines = readTextFileLines(fixture);
        std::replace(lines.begin(), lines.end(), std::string("AxisBindingEn=-1"),
                     std::string(bind ? "AxisBindingEn=-1" : "AxisBindingEn=0"));
        lines.insert(std::find(lines.begin(), lines.end(), "[Data]"), {"PeakType CompBck", "ofs\t1"});
        TXPSRegion region;
        int line = 0;
        region.loadFromStringList(lines, line);
        ASSERT_EQ(region.fitcurve.peakCount(), 6);
        const TAxis expected = bind ? axisBind : axisKin;
        for (int p : {1, 5}) {
            const auto* var = dynamic_cast<const TCurveVar*>(region.fitcurve.getPeak(p));
            ASSERT_TRUE(var);
            EXPECT_EQ(var->axis, expected) << var->name;
        }
        // Names with an axis keep theirs.
        EXPECT_EQ(dynamic_cast<const TCurveVar*>(region.fitcurve.getPeak(2))->axis, axisBind);
    }
}

} // namespace
} // namespace ordexa
