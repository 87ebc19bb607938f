// ordexa-cli on scans: tree, scan (summary, one point, every value), convert between the scan forms and
// from EDAC output, and paths into scans and spectrum sets.
#include "cli/Cli.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

using namespace ordexa;

namespace {

using test::CliResult;
using test::run;

// Every name is taken from the scans subfolder of the fixtures.
std::string fixture(const std::string& name) {
    return test::fixtures() + "/scans/" + name;
}

TEST(CliScan, TreeListsTheScanWithItsRegions) {
    auto r = run({"tree", fixture("time-seq.xpd")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Tree lines are kind, tab, title, with two spaces of indent per level.
    EXPECT_EQ(r.out, "XPD\tAnneal series\n  XPSRegion\tO 1s\n  XPSRegion\tC 1s\n");
}

// In every case, the last number on the polar line times the last on the azimuth line times
// regions gives points, e.g. map-acq 3 × 3 × 1 = 9 and edac-map 2 × 3 × 2 = 12.
TEST(CliScan, SummaryGivesKindAxesRegionsAndPoints) {
    const struct {
        const char* file;
        const char* expected;
    } cases[] = {
        {"map-acq.xpd", "kind\trtAcq\npolar\t0\t4\t2\t3\nazimuth\t0\t20\t10\t3\nregions\t1\npoints\t9\n"},
        {"edac-map.xpd",
         "kind\trtEdac\npolar\t0\t10\t10\t2\nazimuth\t0\t90\t45\t3\nregions\t2\npoints\t12\n"},
        {"cis.xpd", "kind\trtCIS\npolar\t0\t2\t1\t1\nazimuth\t100\t110\t5\t3\nregions\t1\npoints\t3\n"},
        {"mc-map.xpd",
         "kind\trtMC\npolar\t1200\t1201\t1\t2\nazimuth\t88.5\t89.5\t0.5\t3\nregions\t1\npoints\t6\n"},
        {"mc-seq.xpd", "kind\trtMC1D\npolar\t0\t0\t1\t1\nazimuth\t50\t2\t1\t3\nregions\t1\npoints\t3\n"},
        {"time-seq.xpd", "kind\trtTS\npolar\t0\t0\t1\t1\nazimuth\t0\t0\t1\t2\nregions\t2\npoints\t4\n"},
    };
    for (const auto& c : cases) {
        auto r = run({"scan", fixture(c.file), ""});
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        EXPECT_EQ(r.out, c.expected) << c.file;
    }
}

TEST(CliScan, PointPrintsOneSpectrumAndAMissingPointIsAnError) {
    // --point takes the polar index, then the azimuth index; --region picks which region's
    // spectrum prints as x, tab, y.
    auto r = run({"scan", fixture("time-seq.xpd"), "", "--point", "0", "1", "--region", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "290\t102\n289\t202\n288\t152\n");
    // The map's polar axis has 3 entries, so index 5 does not exist; the message names the indices
    // and region 0, which is taken when --region is absent.
    auto missing = run({"scan", fixture("map-acq.xpd"), "", "--point", "5", "0"});
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "error: The scan \"Au(111) map\" has no spectrum at polar index 5, azimuth index 0, "
              "region 0\n");
}

TEST(CliScan, ValuesFollowTheScansSettingsOrAnExpression) {
    // The map's form chooses peak 1, coefficient 2 (amp): points with coefficients give theirs.
    auto r = run({"scan", fixture("map-acq.xpd"), "", "--values"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows are polar, azimuth, value; the six points without coefficients print NAN.
    EXPECT_EQ(r.out, "0\t0\t120\n0\t10\t120\n0\t20\t140\n"
                     "2\t0\tNAN\n2\t10\tNAN\n2\t20\tNAN\n"
                     "4\t0\tNAN\n4\t10\tNAN\n4\t20\tNAN\n");
    auto e = run({"scan", fixture("map-acq.xpd"), "", "--values", "--expr", "P*100 + A"});
    ASSERT_EQ(e.status, 0) << e.err;
    // P and A are the point's polar and azimuth: at polar 2, azimuth 10, 2 × 100 + 10 = 210.
    EXPECT_EQ(e.out, "0\t0\t0\n0\t10\t10\n0\t20\t20\n"
                     "2\t0\t200\n2\t10\t210\n2\t20\t220\n"
                     "4\t0\t400\n4\t10\t410\n4\t20\t420\n");
    // A time sequence has no spectrum where nothing was measured.
    auto t = run({"scan", fixture("time-seq.xpd"), "", "--values", "--region", "1", "--expr", "A*1000"});
    ASSERT_EQ(t.status, 0) << t.err;
    // Only azimuths 1 and 2 print, 1000 and 2000, because region 1 has no spectrum at azimuth 0.
    EXPECT_EQ(t.out, "0\t1\t1000\n0\t2\t2000\n");
    // Region 3 of a one-region map, an unfinished expression and --point with one index each fail.
    EXPECT_NE(run({"scan", fixture("map-acq.xpd"), "", "--values", "--region", "3"}).status, 0);
    EXPECT_NE(run({"scan", fixture("map-acq.xpd"), "", "--values", "--expr", "("}).status, 0);
    EXPECT_NE(run({"scan", fixture("map-acq.xpd"), "", "--point", "0"}).status, 0);
}

TEST(CliScan, PathsReachScansInDocumentsAndRegionsInsideThem) {
    test::TempFolder dir("cli-scan");
    const std::string doc = (dir / "doc.exp").string();
    // Converting to .exp wraps the scan in a document of the same title, one level above it in the
    // tree.
    ASSERT_EQ(run({"convert", fixture("mc-map.xpd"), doc}).status, 0);
    auto tree = run({"tree", doc});
    EXPECT_EQ(tree.out, "ExperimentFile\tPG/PM map\n  XPD\tPG/PM map\n    XPSRegion\tMesh\n");
    // The path goes through the document title in brackets to the scan's title.
    auto summary = run({"scan", doc, "[PG/PM map]\\PG/PM map"});
    ASSERT_EQ(summary.status, 0) << summary.err;
    EXPECT_EQ(summary.out.substr(0, 10), "kind\trtMC\n");
    // A region of a scan, as any region.
    auto wave = run({"wave", fixture("map-acq.xpd"), "[Au(111) map]\\Au 4f"});
    ASSERT_EQ(wave.status, 0) << wave.err;
    EXPECT_EQ(wave.out, "90\t13\n89.5\t23\n89\t33\n88.5\t43\n");
    // A path naming only the document does not reach a scan.
    EXPECT_NE(run({"scan", doc, "[PG/PM map]"}).status, 0); // the document, not a scan
}

TEST(CliScan, RegionsOfASpectrumSetHaveAPath) {
    test::TempFolder dir("cli-set");
    const std::string set = (dir / "set.xps").string();
    // The binary set keeps no colours, which the fixture has: --lossy says that is meant.
    ASSERT_EQ(run({"convert", test::fixtures() + "/regions/c1s.xps", set, "--binary", "--lossy"}).status, 0);
    auto tree = run({"tree", set});
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_EQ(tree.out.rfind("XPS\tC 1s\n  XPSRegion\tC 1s\n", 0), 0u) << tree.out;
    // Inside the binary set, the region is reached as "[set title]\region title".
    auto wave = run({"wave", set, "[C 1s]\\C 1s"});
    ASSERT_EQ(wave.status, 0) << wave.err;
    // Through the set, the wave equals that of the original fixture opened without a path.
    EXPECT_EQ(wave.out, run({"wave", test::fixtures() + "/regions/c1s.xps"}).out);
}

TEST(CliScan, ConvertBetweenTextAndBinaryAndFromEdac) {
    test::TempFolder dir("cli-convert");
    const std::string bin = (dir / "map.xpd").string();
    const std::string text = (dir / "map-text.xpd").string();
    // The binary form keeps the map's values but not the fits three of its points carry: only with
    // --lossy.
    ASSERT_NE(run({"convert", fixture("map-acq.xpd"), bin, "--binary"}).status, 0);
    ASSERT_EQ(run({"convert", fixture("map-acq.xpd"), bin, "--binary", "--lossy"}).status, 0);
    EXPECT_EQ(readFileBytes(bin).substr(0, 6), "BINXPD");
    ASSERT_EQ(run({"convert", bin, text}).status, 0);
    // After text → binary → text, the summary matches the original's line for line.
    EXPECT_EQ(run({"scan", text, ""}).out, run({"scan", fixture("map-acq.xpd"), ""}).out);
    EXPECT_EQ(run({"scan", text, "", "--point", "1", "2"}).out, "90\t13\n89.5\t23\n89\t33\n88.5\t43\n");

    const std::string edac = (dir / "edac.xpd").string();
    // With no --order, the EDAC point (1, 2) reads 2.5; --order 2 gives 22, and --normalize
    // changes the value again while x stays 0.
    ASSERT_EQ(run({"convert", fixture("cu-angles.pd"), edac}).status, 0);
    auto first = run({"scan", edac, "", "--point", "1", "2"});
    EXPECT_EQ(first.out, "0\t2.5\n");
    ASSERT_EQ(run({"convert", fixture("cu-angles.pd"), edac, "--order", "2"}).status, 0);
    EXPECT_EQ(run({"scan", edac, "", "--point", "1", "2"}).out, "0\t22\n");
    ASSERT_EQ(run({"convert", fixture("cu-angles.pd"), edac, "--order", "2", "--normalize"}).status, 0);
    auto normalised = run({"scan", edac, "", "--point", "1", "2"});
    EXPECT_NE(normalised.out, "0\t22\n");
    EXPECT_EQ(normalised.out.substr(0, 2), "0\t");
    // The chosen order shows in the scan's title.
    EXPECT_NE(run({"tree", edac}).out.find("XPD\tcu-angles.pd (order 2)"), std::string::npos);

    // A region is no scan; nothing is written then.
    const std::string wrong = (dir / "wrong.xpd").string();
    auto r = run({"convert", test::fixtures() + "/regions/c1s.xps", wrong});
    EXPECT_NE(r.status, 0);
    // A failed conversion writes nothing at the target path.
    EXPECT_FALSE(std::filesystem::exists(wrong));
    // --order without a value is refused.
    EXPECT_NE(run({"convert", fixture("cu-angles.pd"), edac, "--order"}).status, 0);
}

} // namespace
