// Fit-coefficient files of scans.
#include "XPDTestHelpers.h"

#include "fitting/CurveShapes.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include "SettingsScope.h"

#include <cmath>

namespace ordexa {
namespace {

using test::openScan;
using test::scanFixture;

// --- fit-coefficient files -----------------------------------------------------------------------------

TEST(ScanFits, SaveAndLoadTheCoefficientsOfEveryPoint) {
    test::SettingsScope settings;
    test::TempFolder dir("xpd-fits");
    auto x = openScan(scanFixture("map-acq.xpd"));
    x->saveFitsToFile(dir / "map.fits");
    const StringList lines = splitLines(readFileBytes(dir / "map.fits"));
    // The file holds region 0's model under [Fit], then one line per point: polar index, azimuth
    // index and its coefficients, here for the three points (0, 0), (0, 1) and (0, 2).
    const StringList expected = {"[Fit]",
                                 "PeakType Gauss",
                                 "pos\t89.2\tFalse\t88\t91\t",
                                 "amp\t100\tFalse\t0\tINF\t",
                                 "wid\t0.8\tFalse\t0.1\t5\t",
                                 "[Fits]",
                                 "//polIndex azIndex coef1 coef2 ...",
                                 "0 0 89.2 120 0.8",
                                 "0 1 89.2 120 0.8",
                                 "0 2 89.1 140 0.75"};
    EXPECT_EQ(lines, expected);

    auto y = openScan(scanFixture("map-acq.xpd"));
    y->getRegion(0)->fitcurve.deleteAllPeaks();
    // A stored list of five shows how a shorter file line merges in: "0 0 7 8" replaces only the
    // first two values, giving 7 8 3 4 5.
    y->getWaveByIndex(0, 0, 0)->fitCoefs = {1, 2, 3, 4, 5};
    // The lines with a negative index, indices beyond the grid or a non-numeric index must be
    // passed over without the load throwing.
    writeTextFileLines(dir / "edited.fits", {"[fits]", "0 0 7 8", "1 2 9 x 11 12", "-1 0 5", "5 5 1", "a 0 1",
                                             "[FIT]", "PeakType Gauss", "pos\t1\tTrue\t0\t2\t",
                                             "amp\t2\tFalse\t0\tINF\t", "wid\t3\tFalse\t0\t5\t"});
    y->loadFitsFromFile(dir / "edited.fits");
    // Longer lists are kept, shorter ones lengthened; a field that is no number reads 0.
    EXPECT_EQ(y->getWaveByIndex(0, 0, 0)->fitCoefs, (std::vector<double>{7, 8, 3, 4, 5}));
    // "1 2 9 x 11 12" is polar index 1, azimuth index 2, so it lands at getWaveByIndex(2, 1, 0),
    // with "x" read as 0.
    EXPECT_EQ(y->getWaveByIndex(2, 1, 0)->fitCoefs, (std::vector<double>{9, 0, 11, 12}));
    ASSERT_EQ(y->getRegion(0)->fitcurve.peakCount(), 1);
    EXPECT_EQ(y->getRegion(0)->fitcurve.getPeak(0)->coefs[2], 3);
}

TEST(ScanFits, ARegionWithoutPeaksSavesNothingAndLeavesTheFileAlone) {
    test::SettingsScope settings;
    test::TempFolder dir("xpd-nofits");
    const auto x = openScan(scanFixture("cis.xpd"));
    writeTextFileLines(dir / "old.fits", {"[Fits]", "0 0 1"});
    // The region in cis.xpd has no peaks, so saving must throw.
    try {
        x->saveFitsToFile(dir / "old.fits");
        FAIL() << "fits of a region without a model were written";
    } catch (const EOrdexaError& e) {
        EXPECT_NE(e.message().find("has no fit model"), std::string::npos);
    }
    // The old file keeps its exact bytes, CRLF line ends included.
    EXPECT_EQ(readFileBytes(dir / "old.fits"), "[Fits]\r\n0 0 1\r\n");
    EXPECT_THROW(x->saveFitsToFile(dir / "new.fits"), EOrdexaError);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.fits"));
}

} // namespace
} // namespace ordexa
