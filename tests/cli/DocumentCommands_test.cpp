// ordexa-cli tree, wave and convert on hand-written documents.
#include "cli/Cli.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"
#include "SavedText.h"

#include <sstream>

using namespace ordexa;

namespace {

using test::CliResult;
using test::run;

// One single-region .xps file and one nested .exp document, read by every test below.
const std::string kRegion = test::fixtures() + "/regions/c1s.xps";
const std::string kDocument = test::fixtures() + "/documents/nested.exp";

} // namespace

TEST(CliDocuments, TreeListsEveryItemDepthFirst) {
    auto r = run({"tree", kDocument});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each line is the item's type, a tab, then its title, indented two spaces per level; the two
    // sibling items titled "T" both appear, in document order.
    EXPECT_EQ(r.out, "ExperimentFile\tSample 12b - Au foil\n"
                     "  ExperimentItem\tSputtering\n"
                     "  ExperimentFolder\tFolder\n"
                     "    ExperimentItem\tT\n"
                     "    ExperimentItem\tT\n"
                     "    ExperimentFolder\tInner [1] folder\n"
                     "  ExperimentChart\tAu 4f overview\n"
                     "  ExperimentLEED\tLEED 65 eV\n"
                     "  ExperimentItem\tAnnealing\n");
    r = run({"tree", kRegion});
    EXPECT_EQ(r.out, "XPSRegion\tC 1s\n  ExperimentItem\tSputtering\n");
}

// What xy reads, tree, wave and convert open too: the table becomes one region.
TEST(CliDocuments, ACsvFileIsADocumentOfOneRegion) {
    const std::string csv = test::fixtures() + "/c1s-counts.csv";
    auto tree = run({"tree", csv});
    ASSERT_EQ(tree.status, 0) << tree.err;
    // A table read as a document is one region titled with its file name.
    EXPECT_EQ(tree.out, "XPSRegion\tc1s-counts.csv\n");
    auto wave = run({"wave", csv});
    ASSERT_EQ(wave.status, 0) << wave.err;
    EXPECT_EQ(wave.out, run({"xy", csv}).out);

    test::TempFolder dir("cli-csv");
    const std::string doc = (dir / "c1s.exp").string();
    ASSERT_EQ(run({"convert", csv, doc}).status, 0);
    // In the path, the bracketed root title "[c1s-counts.csv]" comes first, then the region's
    // title after a single backslash (the C++ literal doubles it).
    const auto inDoc = run({"wave", doc, "[c1s-counts.csv]\\c1s-counts.csv"});
    ASSERT_EQ(inDoc.status, 0) << inDoc.err;
    EXPECT_EQ(inDoc.out, wave.out);
}

// The two tables the command line once read two ways: xy, wave, convert (and so open) agree on each.
TEST(CliDocuments, XyWaveAndConvertReadATableAlike) {
    test::TempFolder dir("cli-tables");
    // Twenty whitespace-separated rows with no header, from "280 100" up to "299 290".
    std::string rising;
    for (int i = 0; i < 20; ++i)
        rising += std::to_string(280 + i) + " " + std::to_string(100 + 10 * i) + "\n";
    struct Case {
        const char* name;
        std::string text;
        std::string firstLines;
    } cases[] = {
        {"rising.txt", rising, "280\t100\n281\t110\n"},
        {"decimal-commas.csv", "Energy;Counts\n530,00;1200\n529,75;1350\n", "530\t1200\n529.75\t1350\n"},
    };
    for (const Case& c : cases) {
        const std::string table = (dir / c.name).string();
        writeFileAtomic(table, c.text);
        const auto xy = run({"xy", table});
        ASSERT_EQ(xy.status, 0) << xy.err;
        // Only the leading rows are compared, since the rising table prints twenty.
        EXPECT_EQ(xy.out.substr(0, c.firstLines.size()), c.firstLines) << c.name;
        const auto wave = run({"wave", table});
        ASSERT_EQ(wave.status, 0) << wave.err;
        EXPECT_EQ(wave.out, xy.out) << c.name;
        // Every case converts into the same converted.exp, so each convert replaces the file the
        // previous case wrote.
        const std::string doc = (dir / "converted.exp").string();
        ASSERT_EQ(run({"convert", table, doc}).status, 0) << c.name;
        const auto converted = run({"wave", doc, std::string("[") + c.name + "]\\" + c.name});
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.out, xy.out) << c.name;
    }
}

// A table of several curves prints each, an empty line apart, as open reads them.
TEST(CliDocuments, XyPrintsEveryCurveOfATable) {
    test::TempFolder dir("cli-curves");
    const std::string table = (dir / "two.dat").string();
    writeFileAtomic(table, "a b c\n1 5 2\n2 3 8\n3 4 1\n");
    const auto xy = run({"xy", table});
    ASSERT_EQ(xy.status, 0) << xy.err;
    // Only columns b and c appear, each printed against 0, 1, 2, with an empty line between the
    // two curves; the values of column a are not in the output.
    EXPECT_EQ(xy.out, "0\t5\n1\t3\n2\t4\n\n0\t2\n1\t8\n2\t1\n");
}

TEST(CliDocuments, WaveOfTheRootAndOfAPathInADocument) {
    auto region = run({"wave", kRegion});
    ASSERT_EQ(region.status, 0) << region.err;
    // The first 24 characters cover the first two points and the start of the third: 7 for
    // "283\t10\n", 11 for "283.5\t20.5\n" and 6 for "284\t40".
    EXPECT_EQ(region.out.substr(0, 24), "283\t10\n283.5\t20.5\n284\t40");

    test::TempFolder dir("cli-doc");
    const std::string doc = (dir / "doc.exp").string();
    ASSERT_EQ(run({"convert", kRegion, doc}).status, 0);
    // Converted into an .exp, the region sits under a document root titled after the region, hence
    // the path [C 1s]\C 1s.
    auto inDoc = run({"wave", doc, "[C 1s]\\C 1s"});
    ASSERT_EQ(inDoc.status, 0) << inDoc.err;
    EXPECT_EQ(inDoc.out, region.out);

    auto missing = run({"wave", doc, "[C 1s]\\O 1s"});
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.err, "error: No item at path [C 1s]\\O 1s\n");
    auto notRegion = run({"wave", doc});
    // Without a path wave takes the root, which in the converted document is the file item "C 1s",
    // not the region.
    EXPECT_EQ(notRegion.err, "error: \"C 1s\" is not a region\n");
}

TEST(CliDocuments, ConvertKeepsTheTextFormAndReadsBackBinaryForms) {
    test::TempFolder dir("cli-convert");
    const std::string region = (dir / "r.xps").string();
    const std::string doc = (dir / "d.exp").string();
    ASSERT_EQ(run({"convert", kRegion, region}).status, 0);
    ASSERT_EQ(run({"convert", kDocument, doc}).status, 0);
    // versionMaskedFile compares the files with their version text masked, so the text forms
    // written back must match the fixtures in everything else.
    EXPECT_EQ(test::versionMaskedFile(region), test::versionMaskedFile(kRegion));
    EXPECT_EQ(test::versionMaskedFile(doc), test::versionMaskedFile(kDocument));

    const std::string binDoc = (dir / "b.exp").string();
    const std::string binSet = (dir / "b.xps").string();
    // --lossy is needed because the binary forms drop data; the first six bytes identify the
    // binary experiment container.
    ASSERT_EQ(run({"convert", doc, binDoc, "--binary", "--lossy"}).status, 0);
    EXPECT_EQ(readFileBytes(binDoc).substr(0, 6), "BINEXP");
    // The binary container has no chart or LEED block: those come back as plain items.
    EXPECT_EQ(run({"tree", binDoc}).out, "ExperimentFile\tSample 12b - Au foil\n"
                                         "  ExperimentItem\tSputtering\n"
                                         "  ExperimentFolder\tFolder\n"
                                         "    ExperimentItem\tT\n"
                                         "    ExperimentItem\tT\n"
                                         "    ExperimentFolder\tInner [1] folder\n"
                                         "  ExperimentItem\tAu 4f overview\n"
                                         "  ExperimentItem\tLEED 65 eV\n"
                                         "  ExperimentItem\tAnnealing\n");
    ASSERT_EQ(run({"convert", kRegion, binSet, "--binary", "--lossy"}).status, 0);
    EXPECT_EQ(readFileBytes(binSet).substr(0, 6), "BINXPS");
    // Read back, the binary region file has an extra "XPS" level above the region.
    EXPECT_EQ(run({"tree", binSet}).out, "XPS\tC 1s\n  XPSRegion\tC 1s\n    ExperimentItem\tSputtering\n");
}

TEST(CliDocuments, AFailedConvertWritesNothing) {
    test::TempFolder dir("cli-fail");
    const std::string target = (dir / "out.xps").string();
    // A document cannot become a .xps file, which holds one region, and the refused target must
    // not exist afterwards.
    auto r = run({"convert", kDocument, target});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "error: \"Sample 12b - Au foil\" is not a region: a .xps file holds one region\n");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_NE(run({"convert", kRegion, (dir / "out.txt").string()}).status, 0);
    EXPECT_NE(run({"tree", test::fixtures() + "/no-numbers.txt"}).status, 0);
    // An empty folder shows that none of the three failed runs left any file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}
