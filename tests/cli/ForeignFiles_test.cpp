// ordexa-cli tree, wave and convert on files of other programs: they open as any document does.
#include "cli/Cli.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

using namespace ordexa;

namespace {

using test::CliResult;
using test::run;

// Ends in a slash so that each case's relative file name can be appended directly.
const std::string kFormats = test::fixtures() + "/formats/";

} // namespace

TEST(CliForeignFiles, TreeAndWaveOfASpecsXyFile) {
    const std::string xy = kFormats + "specs-xy/two-groups.xy";
    auto tree = run({"tree", xy});
    ASSERT_EQ(tree.status, 0) << tree.err;
    // Each level indents two spaces; each line is the item's type, a tab, then its title.
    EXPECT_EQ(tree.out, "ExperimentFile\ttwo-groups.xy\n"
                        "  ExperimentFolder\tSurvey group\n"
                        "    XPSRegion\tC 1s\n"
                        "      XPSRegion\tC 1s (1)\n"
                        "      XPSRegion\tC 1s (2)\n"
                        "      XPSRegion\tC 1s (3)\n"
                        "  ExperimentFolder\tValence\n"
                        "    XPSRegion\tVB\n");
    // Folders on the path are in brackets, the region at the end is not; wave prints one x, tab, y
    // line per point.
    auto wave = run({"wave", xy, "[two-groups.xy]\\[Survey group]\\C 1s"});
    ASSERT_EQ(wave.status, 0) << wave.err;
    EXPECT_EQ(wave.out, "1200\t20\n1201\t40\n1202\t60\n1203\t80\n");
}

TEST(CliForeignFiles, ConvertedForeignFilesReadBackWithTheSameWaves) {
    test::TempFolder dir("cli-foreign");
    struct Case {
        const char* file;
        const char* path; // of a region in the converted document
    };
    // The .ibw case has no path: the original is read without one, and the converted document
    // holds its wave at [Au4f_scan]\Au4f_scan.
    const Case cases[] = {
        {"spe/unix-32.spe", "[unix-32.spe]\\VB"},
        {"ibw/binding.ibw", ""},
        {"spring8/three-sweeps.txt", "[three-sweeps.txt]\\[C 1s (avg)]\\C 1s (sweep 2)"},
        {"specs-xml/two-regions.xml", "[two-regions.xml]\\[Au foil]\\Au 4f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string in = kFormats + c.file;
        // Every case converts to the same file name in the one folder.
        const std::string out = (dir / "converted.exp").string();
        const CliResult converted = run({"convert", in, out});
        ASSERT_EQ(converted.status, 0) << converted.err;
        std::vector<std::string> original{"wave", in}, back{"wave", out};
        // An empty path string has a zero first character and takes the no-path branch.
        if (*c.path) {
            original.push_back(c.path);
            back.push_back(c.path);
        } else {
            back.push_back("[Au4f_scan]\\Au4f_scan");
        }
        const CliResult a = run(original), b = run(back);
        ASSERT_EQ(a.status, 0) << a.err;
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_FALSE(a.out.empty());
        // The wave read from the converted document must match the foreign file's text exactly,
        // not only approximately.
        EXPECT_EQ(a.out, b.out);
    }
}

TEST(CliForeignFiles, AreExperimentsAsFolderSequenceAndAngleScan) {
    test::TempFolder dir("cli-are");
    const std::string seq = kFormats + "are/sequence.are";
    const std::string ang = kFormats + "are/angles.are";

    // tree and wave: a folder of regions, as the import dialog's default.
    const CliResult tree = run({"tree", seq});
    ASSERT_EQ(tree.status, 0) << tree.err;
    // Titles repeat: three C 1s and three O 1s regions in one folder.
    EXPECT_EQ(tree.out, "ExperimentFolder\tsequence.are\n  XPSRegion\tC 1s\n  XPSRegion\tO 1s\n  XPSRegion\tC 1s\n"
                        "  XPSRegion\tO 1s\n  XPSRegion\tC 1s\n  XPSRegion\tO 1s\n");
    // A bracketed number after a title picks one of the regions that share that title.
    const CliResult wave = run({"wave", seq, "[sequence.are]\\O 1s[2]"});
    ASSERT_EQ(wave.status, 0) << wave.err;
    EXPECT_EQ(wave.out, "535\t110\n534\t111\n533\t112\n");

    // The two scans, chosen on the command line.
    const std::string scanFile = (dir / "seq.xpd").string();
    const CliResult sequence = run({"convert", seq, scanFile, "--are", "sequence"});
    ASSERT_EQ(sequence.status, 0) << sequence.err;
    // The converted sequence read as a scan: one point picked by two indices, and region 1 of it;
    // the missing last value prints as NAN.
    const CliResult point = run({"scan", scanFile, "[sequence.are]", "--point", "0", "2", "--region", "1"});
    ASSERT_EQ(point.status, 0) << point.err;
    EXPECT_EQ(point.out, "535\t120\n534\t121\n533\tNAN\n");
    const std::string angleFile = (dir / "ang.xpd").string();
    const CliResult angles = run({"convert", ang, angleFile, "--are", "angles"});
    ASSERT_EQ(angles.status, 0) << angles.err;
    const CliResult grid = run({"scan", angleFile, "[angles.are]"});
    ASSERT_EQ(grid.status, 0) << grid.err;
    // The angle scan's listing names rtAcq.
    EXPECT_NE(grid.out.find("rtAcq"), std::string::npos) << grid.out;

    // A conversion the dialog would disable says why, and writes nothing.
    const std::string refused = (dir / "refused.xpd").string();
    const CliResult flat = run({"convert", kFormats + "are/flat.are", refused, "--are", "angles"});
    EXPECT_NE(flat.status, 0);
    // The angle import needs spectra that differ in PolE or AzM; this file has none that differ.
    EXPECT_EQ(flat.err, "error: Import as angle resolved experiment is not possible: every spectrum has the same "
                        "PolE and AzM\n");
    // The refused conversion leaves no output file.
    EXPECT_FALSE(std::filesystem::exists(refused));
    // An --are value other than the two accepted above also fails.
    EXPECT_NE(run({"convert", seq, refused, "--are", "grid"}).status, 0);

    // ARE to ARE: the experiment written back, which reads as the original does.
    const std::string again = (dir / "again.are").string();
    // Converting to an .are name without --are writes the experiment back as ARE.
    const CliResult back = run({"convert", seq, again});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(run({"wave", again, "[again.are]\\C 1s[1]"}).out, run({"wave", seq, "[sequence.are]\\C 1s[1]"}).out);
    const CliResult notAre = run({"convert", kFormats + "specs-xy/two-groups.xy", (dir / "x.are").string()});
    EXPECT_NE(notAre.status, 0);
    // Writing ARE from a source that is not an ARE experiment is refused.
    EXPECT_EQ(notAre.err, "error: Not ARE file\n");
}
