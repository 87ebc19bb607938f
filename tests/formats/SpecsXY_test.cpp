// SPECS XY files: groups, regions, several curves per scan, and the files that once broke the reader.
#include "ForeignTestHelpers.h"

#include "support/Config.h"
#include "support/Errors.h"

#include <algorithm>
#include <cmath>

namespace ordexa::test {
namespace {

using SpecsXYTest = ForeignReaderTest;

TEST_F(SpecsXYTest, GroupsBecomeFoldersAndCurvesBecomeChildrenOfTheirMean) {
    const auto doc = loadFromFile(fixture("specs-xy/two-groups.xy"));
    ASSERT_EQ(doc->kind(), ItemKind::File);
    EXPECT_EQ(doc->Title, "two-groups.xy");
    EXPECT_EQ(doc->Notes.size(), 3u); // the lines before the first group
    EXPECT_EQ(titles(*doc), (StringList{"Survey group", "Valence"}));

    const TXPSRegion& c1s = regionOf(doc->child(0)->child(0));
    EXPECT_EQ(c1s.Title, "C 1s");
    EXPECT_EQ(c1s.Notes.front(), "This region is SUM of all imported sub-regions");
    EXPECT_EQ(xs(c1s), (std::vector<double>{1200, 1201, 1202, 1203}));
    EXPECT_EQ(ys(c1s), (std::vector<double>{20, 40, 60, 80})); // (A + B + C) / 3
    EXPECT_EQ(titles(c1s), (StringList{"C 1s (1)", "C 1s (2)", "C 1s (3)"}));
    EXPECT_EQ(ys(regionOf(c1s.child(0))), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(ys(regionOf(c1s.child(2))), (std::vector<double>{30, 60, 90, 120}));
    EXPECT_DOUBLE_EQ(c1s.EStart, 1200);
    EXPECT_DOUBLE_EQ(c1s.EEnd, 1203);
    EXPECT_DOUBLE_EQ(c1s.EStep, 1);
    EXPECT_DOUBLE_EQ(c1s.Dwell, 100);
    EXPECT_DOUBLE_EQ(c1s.DwellSmart, 100);
    EXPECT_DOUBLE_EQ(c1s.EExcit, 1486.6);
    EXPECT_DOUBLE_EQ(c1s.EPass, 20);
    EXPECT_DOUBLE_EQ(c1s.UDet, 1850);
    EXPECT_DOUBLE_EQ(c1s.WF, 4.5);
    EXPECT_DOUBLE_EQ(c1s.FAT, 1);
    EXPECT_EQ(c1s.Sweeps, 2);
    EXPECT_EQ(c1s.Mode, "MediumArea:1.5kV");
    EXPECT_EQ(c1s.Level, "C1s");
    EXPECT_FALSE(c1s.AxisBind);
    const auto has = [&](const std::string& note) {
        return std::find(c1s.Notes.begin(), c1s.Notes.end(), note) != c1s.Notes.end();
    };
    EXPECT_TRUE(has("comment: clean sample"));
    EXPECT_TRUE(has("columnlabels: energy counts/s"));
    EXPECT_FALSE(has("cycle: 0, curve: 0")); // cycle and curve lines leave no note

    // A header saying the values are binding energies puts the region on that axis.
    const TXPSRegion& vb = regionOf(doc->child(1)->child(0));
    EXPECT_TRUE(vb.AxisBind);
    EXPECT_EQ(xs(vb), (std::vector<double>{10, 8, 6}));
    EXPECT_EQ(vb.childCount(), 0u);
}

TEST_F(SpecsXYTest, TheIndependentReaderSeesTheSameCurves) {
    const auto blocks = xyconvBlocks("specsxy", fixture("specs-xy/two-groups.xy"));
    if (blocks.empty())
        GTEST_SKIP() << "xyconv (libxy-bin) is not installed";
    const auto doc = loadFromFile(fixture("specs-xy/two-groups.xy"));
    const TXPSRegion& c1s = regionOf(doc->child(0)->child(0));
    ASSERT_EQ(blocks.size(), 4u);
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_EQ(ys(regionOf(c1s.child(c))), blocks[c]) << "curve " << c;
    EXPECT_EQ(ys(regionOf(doc->child(1)->child(0))), blocks[3]);
}

TEST_F(SpecsXYTest, ConvertToBindingMovesTheRegionAndItsCurvesAlike) {
    setDefault("Ordexa", "ConvertToBinding", true);
    const auto doc = loadFromFile(fixture("specs-xy/two-groups.xy"));
    const TXPSRegion& c1s = regionOf(doc->child(0)->child(0));
    EXPECT_TRUE(c1s.AxisBind);
    EXPECT_NEAR(xs(c1s).front(), 1486.6 - 1203, 1e-9);
    EXPECT_NEAR(ys(c1s).front(), 80, 1e-9); // sorted with its X
    EXPECT_NEAR(xs(regionOf(c1s.child(1))).front(), 1486.6 - 1203, 1e-9);
    EXPECT_NEAR(ys(regionOf(c1s.child(1))).front(), 80, 1e-9);
    // Already on the binding axis: left as it is.
    EXPECT_EQ(xs(regionOf(doc->child(1)->child(0))), (std::vector<double>{10, 8, 6}));
}

// Files the reader used to get wrong: a region with fewer curves than its header declares must not
// take in the next region; one point or none must not divide by zero.
TEST_F(SpecsXYTest, ShortRegionsNeitherSwallowTheNextNorDivideByZero) {
    const auto file = write("short.xy", "# Created by: test\n"
                                        "# Region: A\n# Curves/Scan: 2\n1 10\n2 20\n\n"
                                        "# Region: B\n# Curves/Scan: 1\n5 50\n"
                                        "# Region: C\n# Curves/Scan: 1\n"
                                        "# Region: D\n# Region: E\n# Curves/Scan: 1\n7 70\n8 80\n");
    const auto doc = loadFromFile(file);
    ASSERT_EQ(titles(*doc), (StringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(xs(regionOf(doc->child(0))), (std::vector<double>{1, 2}));
    const TXPSRegion& b = regionOf(doc->child(1));
    EXPECT_EQ(ys(b), (std::vector<double>{50}));
    EXPECT_DOUBLE_EQ(b.EStep, 0);
    EXPECT_DOUBLE_EQ(b.EStart, 5);
    const TXPSRegion& c = regionOf(doc->child(2));
    EXPECT_EQ(c.DispData.N(), 0);
    EXPECT_TRUE(std::isfinite(c.EStep));
    EXPECT_EQ(regionOf(doc->child(3)).DispData.N(), 0); // no curves/scan line: no data
    EXPECT_EQ(ys(regionOf(doc->child(4))), (std::vector<double>{70, 80}));
}

TEST_F(SpecsXYTest, ADataTokenThatIsNoNumberIsAnError) {
    const auto file = write("bad.xy", "# Group: g\n# Region: A\n# Curves/Scan: 1\n1 10\n2 twenty\n");
    EXPECT_THROW(loadFromFile(file), EOrdexaError);
}

} // namespace
} // namespace ordexa::test
