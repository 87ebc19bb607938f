// ordexa-cli export and convert from Igor Text and tables: what one writes the other reads back.
#include "cli/Cli.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

using namespace ordexa;

namespace {

using test::CliResult;

CliResult run(const std::vector<std::string>& args) {
    return test::runCliInProcess(args);
}

const std::string kRegion = ORDEXA_FIXTURES "/regions/c1s.xps";

} // namespace

TEST(CliExport, ARegionAsIgorTextConvertsBackToTheSameWave) {
    test::TempFolder dir("cli-export");
    const std::string itx = (dir / "c1s.itx").string();
    const CliResult exported = run({"export", kRegion, "", itx});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, itx + "\n");

    const std::string doc = (dir / "back.exp").string();
    const CliResult converted = run({"convert", itx, doc});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(run({"tree", doc}).out, "ExperimentFile\tC 1s\n  XPSRegion\tC 1s\n");
    const CliResult original = run({"wave", kRegion});
    const CliResult back = run({"wave", doc, "[C 1s]\\C 1s"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, original.out);

    // The pairs form and a table read back the same.
    const std::string pairs = (dir / "pairs.itx").string();
    ASSERT_EQ(run({"export", kRegion, "", pairs, "--format", "itx-pairs", "--names"}).status, 0);
    const StringList lines = readTextFileLines(pairs);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WAVES/T '_waveNames'"), lines.end());
    const std::string table = (dir / "c1s.dat").string();
    ASSERT_EQ(run({"export", kRegion, "", table}).status, 0);
    EXPECT_EQ(readTextFileLines(table)[0], "\tC 1s") << ".dat defaults to the table with an X column";
    const std::string tableDoc = (dir / "table.exp").string();
    ASSERT_EQ(run({"convert", table, tableDoc}).status, 0);
    EXPECT_EQ(run({"wave", tableDoc, "[c1s.dat]\\c1s.dat"}).out, original.out);
}

TEST(CliExport, AFolderOfRegionsAndFilesPerCurve) {
    test::TempFolder dir("cli-export-folder");
    // Three curves in an Igor Text file become a folder of three regions.
    const std::string itx = (dir / "three.itx").string();
    writeFileAtomic(itx, "IGOR\r\nWAVES/D a b 'c d'\r\nBEGIN\r\n1 2 3\r\n5 8 1\r\n2 4 7\r\nEND\r\n"
                         "X SetScale/P x 100,-0.25,\"\",'b'\r\n");
    const std::string doc = (dir / "three.exp").string();
    const CliResult converted = run({"convert", itx, doc});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(run({"tree", doc}).out, "ExperimentFile\tthree.itx\n  XPSRegion\ta\n  XPSRegion\tb\n  XPSRegion\tc d\n");
    EXPECT_EQ(run({"wave", doc, "[three.itx]\\b"}).out, "100\t2\n99.75\t8\n99.5\t4\n");

    const std::string own = (dir / "each.dat").string();
    const CliResult first = run({"export", doc, "[three.itx]", own, "--format", "dat6"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string a = (dir / "a.dat").string(), b = (dir / "b.dat").string(), cd = (dir / "c d.dat").string();
    EXPECT_EQ(first.out, a + "\n" + b + "\n" + cd + "\n");
    EXPECT_EQ(readTextFileLines(b), (StringList{"b", "100\t2", "99.75\t8", "99.5\t4", ""}));

    // The files exist now: not overwritten without --force.
    writeFileAtomic(b, "mine\r\n");
    const CliResult again = run({"export", doc, "[three.itx]", own, "--format", "dat5"});
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("Not overwritten"), std::string::npos) << again.err;
    EXPECT_EQ(readTextFileLines(b), StringList{"mine"});
    ASSERT_EQ(run({"export", doc, "[three.itx]", own, "--format", "dat5", "--force"}).status, 0);
    EXPECT_EQ(readTextFileLines(b), (StringList{"b", "2", "8", "4", ""}));
}

TEST(CliExport, UsageAndFormatErrors) {
    test::TempFolder dir("cli-export-errors");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"export", kRegion, ""}, "usage: ordexa-cli export"},
        {{"export", kRegion, "", (dir / "x.txt").string()}, "Cannot tell the export format from \"x.txt\": use --format"},
        {{"export", kRegion, "", (dir / "x.itx").string(), "--format", "dat7"}, "Unknown export format \"dat7\""},
        {{"export", kRegion, "[C 1s]\\nothing", (dir / "x.itx").string()}, "No item at path"},
    };
    for (const Case& c : cases) {
        const CliResult r = run(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.itx"));
}
