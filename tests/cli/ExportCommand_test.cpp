// ordexa-cli export and convert from Igor Text and tables: what one writes the other reads back.
#include "cli/Cli.h"
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

using namespace ordexa;

namespace {

using test::CliResult;
using test::run;

const std::string kRegion = test::fixtures() + "/regions/c1s.xps";

} // namespace

TEST(CliExport, ARegionAsIgorTextConvertsBackToTheSameWave) {
    test::TempFolder dir("cli-export");
    const std::string itx = (dir / "c1s.itx").string();
    // The empty path selects the document's root, here the region itself; on success export prints
    // the name of each file it wrote.
    const CliResult exported = run({"export", kRegion, "", itx});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, itx + "\n");

    const std::string doc = (dir / "back.exp").string();
    const CliResult converted = run({"convert", itx, doc});
    ASSERT_EQ(converted.status, 0) << converted.err;
    // Converted back, the Igor Text file becomes a document titled after the wave, holding one
    // region of the same title.
    EXPECT_EQ(run({"tree", doc}).out, "ExperimentFile\tC 1s\n  XPSRegion\tC 1s\n");
    const CliResult original = run({"wave", kRegion});
    const CliResult back = run({"wave", doc, "[C 1s]\\C 1s"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.out, original.out);

    // The pairs form and a table read back the same.
    const std::string pairs = (dir / "pairs.itx").string();
    ASSERT_EQ(run({"export", kRegion, "", pairs, "--format", "itx-pairs", "--names"}).status, 0);
    const StringList lines = readTextFileLines(pairs);
    // itx-pairs with --names writes a text wave declared as '_waveNames', so the file holds that
    // declaration line.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WAVES/T '_waveNames'"), lines.end());
    const std::string table = (dir / "c1s.dat").string();
    ASSERT_EQ(run({"export", kRegion, "", table}).status, 0);
    // The first line of the table is a header with an empty X column name, a tab, then the
    // region's title.
    EXPECT_EQ(readTextFileLines(table)[0], "\tC 1s") << ".dat defaults to the table with an X column";
    const std::string tableDoc = (dir / "table.exp").string();
    ASSERT_EQ(run({"convert", table, tableDoc}).status, 0);
    // The region read from the table is titled c1s.dat, after the file, so its path differs from
    // the Igor Text one while the points stay the same.
    EXPECT_EQ(run({"wave", tableDoc, "[c1s.dat]\\c1s.dat"}).out, original.out);
}

TEST(CliExport, AFolderOfRegionsAndFilesPerCurve) {
    test::TempFolder dir("cli-export-folder");
    // Three curves in an Igor Text file become a folder of three regions.
    const std::string itx = (dir / "three.itx").string();
    // Three waves, a, b and 'c d' (quoted because of its space), each with three values; only b
    // gets a scale, starting at 100 with a step of -0.25.
    writeFileAtomic(itx, "IGOR\r\nWAVES/D a b 'c d'\r\nBEGIN\r\n1 2 3\r\n5 8 1\r\n2 4 7\r\nEND\r\n"
                         "X SetScale/P x 100,-0.25,\"\",'b'\r\n");
    const std::string doc = (dir / "three.exp").string();
    const CliResult converted = run({"convert", itx, doc});
    ASSERT_EQ(converted.status, 0) << converted.err;
    // The quotes around 'c d' are gone in the region titles, and each wave becomes a region of a
    // folder named after the file.
    EXPECT_EQ(run({"tree", doc}).out, "ExperimentFile\tthree.itx\n  XPSRegion\ta\n  XPSRegion\tb\n  XPSRegion\tc d\n");
    // b's points are 100, 99.75 and 99.5 from its scale, against its values 2, 8 and 4.
    EXPECT_EQ(run({"wave", doc, "[three.itx]\\b"}).out, "100\t2\n99.75\t8\n99.5\t4\n");

    const std::string own = (dir / "each.dat").string();
    // Exporting a folder writes one file per region, named after the region's title in the folder
    // of `own`, and prints the names in region order.
    const CliResult first = run({"export", doc, "[three.itx]", own, "--format", "dat6"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string a = (dir / "a.dat").string(), b = (dir / "b.dat").string(), cd = (dir / "c d.dat").string();
    EXPECT_EQ(first.out, a + "\n" + b + "\n" + cd + "\n");
    EXPECT_EQ(readTextFileLines(b), (StringList{"b", "100\t2", "99.75\t8", "99.5\t4", ""}));

    // The files exist now: not overwritten without --force.
    writeFileAtomic(b, "mine\r\n");
    // The files from the first export exist, so this export is refused and b.dat keeps the text
    // written over it.
    const CliResult again = run({"export", doc, "[three.itx]", own, "--format", "dat5"});
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.err.find("Not overwritten"), std::string::npos) << again.err;
    EXPECT_EQ(readTextFileLines(b), StringList{"mine"});
    ASSERT_EQ(run({"export", doc, "[three.itx]", own, "--format", "dat5", "--force"}).status, 0);
    // With --force the files are replaced; dat5 writes the title line and then the Y values only,
    // with no X column.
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
    // None of the failing cases left an x.itx file behind, neither the unknown format nor the
    // missing path.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.itx"));
}

TEST(CliExport, AScanRegionIsTheCubeOfItsSpectraOverTheGrid) {
    test::TempFolder dir("cli-export-scan");
    const std::string scan = test::fixtures() + "/scans/map-acq.xpd";
    const std::string itx = (dir / "au4f cube.itx").string();
    const CliResult exported = run({"export", scan, "[Au(111) map]\\Au 4f", itx});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, itx + "\n");
    const StringList lines = splitLines(readFileBytes(itx));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "IGOR");
    // 4 energies (90 .. 88.5 eV), 3 polar rows, 3 azimuths; the name from the file, quoted.
    EXPECT_EQ(lines[1], "WAVES/D/N=(4,3,3)\t'au4f cube'");
    EXPECT_EQ(lines[2], "BEGIN");
    // 3 header lines, 4 energies times 3 azimuths data rows, END, and 3 SetScale lines: 19 lines,
    // so END is at index 15 and the scales follow at 16 to 18.
    ASSERT_EQ(lines.size(), 3u + 4 * 3 + 1 + 3);
    EXPECT_EQ(lines[15], "END");
    // Energies run 90, 89.5, 89, 88.5 from the start 90 and step -0.5; polar angles start at 0 in
    // steps of 2, azimuths at 0 in steps of 10.
    EXPECT_EQ(lines[16], "X SetScale/P x 90,-0.5,\"Binding Energy\", 'au4f cube'");
    EXPECT_EQ(lines[17], "X SetScale/P y 0,2,\"Polar\", 'au4f cube'");
    EXPECT_EQ(lines[18], "X SetScale/P z 0,10,\"Azimuth\", 'au4f cube'");
    // Each column is the spectrum the scan command prints for that point, NAN where none was measured.
    for (int a = 0; a < 3; ++a)
        for (int p = 0; p < 3; ++p) {
            const CliResult point =
                run({"scan", scan, "", "--point", std::to_string(p), std::to_string(a)});
            const StringList spectrum = splitLines(point.out);
            for (int i = 0; i < 4; ++i) {
                // The rows come in one block of 4 energies per azimuth, so azimuth 1 and energy 2
                // is lines[3 + 4 + 2], lines[9]; within a row, the cells are the polar points.
                const std::string& row = lines[std::size_t(3 + a * 4 + i)];
                std::vector<std::string> cells;
                std::size_t at = 0;
                // The row starts with a tab, so each cell is the text after a tab up to the next
                // one or to the row's end, and the three polar values are collected.
                while ((at = row.find('\t', at)) != std::string::npos) {
                    const std::size_t end = row.find('\t', at + 1);
                    cells.push_back(row.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
                    at = at + 1;
                }
                ASSERT_EQ(cells.size(), 3u) << row;
                // The scan command fails for a point that was never measured, and the cube holds
                // NAN in its place.
                if (point.status != 0) {
                    EXPECT_EQ(cells[std::size_t(p)], "NAN") << "p " << p << " a " << a;
                } else {
                    ASSERT_EQ(spectrum.size(), 4u);
                    // The Y value is the text after the tab in the scan command's line, compared
                    // as text with the cube's cell.
                    const std::string y = spectrum[std::size_t(i)].substr(spectrum[std::size_t(i)].find('\t') + 1);
                    EXPECT_EQ(cells[std::size_t(p)], y) << "p " << p << " a " << a << " i " << i;
                }
            }
        }
    // A table cannot hold the cube.
    const CliResult table = run({"export", scan, "[Au(111) map]\\Au 4f", (dir / "cube.dat").string()});
    EXPECT_NE(table.status, 0);
    // The scan region's cube has no table form, so a .dat target is refused.
    EXPECT_EQ(table.err, "error: The spectra of a scan region are written as Igor Text only\n");
}
