// A region of a scan as one three-dimensional Igor Text wave.
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "TestHelpers.h"

namespace ordexa {
namespace {

// Builds a test spectrum whose X starts at 10 and rises by 0.5 per point, so three points sit at
// 10, 10.5 and 11. The export's x scale below is checked against these two numbers.
std::unique_ptr<TWave> spectrum(std::vector<double> y) {
    auto w = std::make_unique<TWave>(int(y.size()));
    for (std::size_t i = 0; i < y.size(); ++i)
        w->X[i] = 10 + 0.5 * double(i);
    w->Y = std::move(y);
    return w;
}

TEST(XPDItx, TheBlockRunsAzimuthEnergyPolarWithNanForGaps) {
    TXPD scan;
    auto region = std::make_unique<TXPSRegion>();
    region->DispData = *spectrum({0, 0, 0});
    region->AxisBind = true;
    scan.addChild(std::move(region));
    scan.sizeGrid(2, 2, 1);
    scan.polStart = -5;
    scan.polStep = 2.5;
    scan.azStart = 0;
    scan.azStep = 120;
    scan.PolTitle = "Polar \"theta\"";
    scan.Waves[0][0][0] = spectrum({1, 2, 3});
    // The 16 significant digits here come out as 5.12345678901235 in the expected text, so the
    // export writes 15 significant digits.
    scan.Waves[1][0][0] = spectrum({4, 5.123456789012345, 6});
    scan.Waves[0][1][0] = spectrum({7}); // shorter than the region's spectrum
    // [1][1] was never measured.

    test::TempFolder dir("xpd-itx");
    // The expected wave name 'scan 1' shows that the name is taken from this file name up to its
    // first dot and wrapped in single quotes.
    const auto file = dir / "scan 1.v2.itx";
    scan.saveRegionToItx3D(0, file);
    // Each row is one energy, with one column for each value of the first Waves index. The second
    // block of three rows is second index 1, where the one-point spectrum and the unmeasured point
    // are padded with NAN.
    EXPECT_EQ(readTextFileLines(file),
              (StringList{"IGOR", "WAVES/D/N=(3,2,2)\t'scan 1'", "BEGIN", "\t1\t4", "\t2\t5.12345678901235", "\t3\t6",
                          "\t7\tNAN", "\tNAN\tNAN", "\tNAN\tNAN", "END",
                          "X SetScale/P x 10,0.5,\"Binding Energy\", 'scan 1'",
                          "X SetScale/P y -5,2.5,\"Polar \\\"theta\\\"\", 'scan 1'",
                          "X SetScale/P z 0,120,\"Azimuth\", 'scan 1'"}));
    // The scan has only region 0, so asking for region 1 throws.
    EXPECT_THROW(scan.saveRegionToItx3D(1, file), ERangeError);
}

} // namespace
} // namespace ordexa
