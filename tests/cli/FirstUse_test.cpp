// What a new user meets first in ordexa-cli, run as the real executable: a binary save that would
// drop data is refused unless asked for, an empty region is an error, the help of each command and
// the item paths, xy on a file that is no table, the warning of a fit that cannot be trusted.
#include "support/NumberText.h"
#include "support/TextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

#include <cmath>

using namespace ordexa;
using test::CliResult;
using test::quoted;

namespace {

const std::string kRegion = test::fixtures() + "/regions/c1s.xps";
const std::string kDocument = test::fixtures() + "/documents/nested.exp";

// A home for one program run, with no custom curves (the demo catalogue's "gauss" would stand in for
// the built-in Gauss peak).
struct Home {
    test::TempFolder dir{"cli-first"};
    Home() {
        std::filesystem::create_directories(dir / "Brindle" / "Ordexa");
        writeFileAtomic(dir / "Brindle" / "Ordexa" / "CustomCurves.ini", "' no custom curves\r\n");
    }
    CliResult run(const std::string& args) const { return test::runExecutableIn(dir.path(), args); }
    std::string file(const char* name) const { return (dir / name).string(); }
};

} // namespace

TEST(CliFirstUse, ABinarySaveThatDropsDataIsRefusedUnlessLossy) {
    Home home;
    const std::string doc = home.file("m.exp");
    ASSERT_EQ(home.run("convert " + quoted(kRegion) + " " + quoted(doc)).status, 0);

    struct Case {
        std::string in, out, lost;
    } cases[] = {
        // A measured region in a document: its points would be gone.
        {doc, home.file("b.exp"), "The binary experiment form would drop the points of 1 region (\"C 1s\")"},
        // Charts, LEED sets and colours come back as plain black items.
        {kDocument, home.file("n.exp"),
         "would drop the curves of 1 chart, the files of 1 LEED set and the colours of 3 items"},
        // The binary region file keeps the points, but no colours.
        {kRegion, home.file("b.xps"), "The binary region form would drop the colours of 2 items of [C 1s]"},
        // A scan's points come back with their region's fit coefficients, not their own.
        {test::fixtures() + "/scans/map-acq.xpd", home.file("b.xpd"), "The binary scan form would drop the fits of 3 points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const CliResult refused = home.run("convert " + quoted(c.in) + " " + quoted(c.out) + " --binary");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_THAT(refused.err, testing::StartsWith("error: Not written: "));
        EXPECT_THAT(refused.err, testing::HasSubstr(c.lost));
        // The window asks with the same sentence.
        EXPECT_THAT(refused.err, testing::HasSubstr("; the text form keeps everything. Add --lossy to write the "
                                                    "binary form anyway."));
        EXPECT_FALSE(std::filesystem::exists(c.out));

        const CliResult lossy = home.run("convert " + quoted(c.in) + " " + quoted(c.out) + " --binary --lossy");
        EXPECT_EQ(lossy.status, 0) << lossy.err;
        EXPECT_TRUE(std::filesystem::exists(c.out));
    }
    // Nothing to lose: a plain document goes to the binary form without being asked twice.
    const std::string plain = home.file("plain.exp");
    writeFileAtomic(plain, "[Folder]\r\nTitle=Plain\r\n[Item]\r\nTitle=Note\r\n[EndItem]\r\n[EndFolder]\r\n");
    EXPECT_EQ(home.run("convert " + quoted(plain) + " " + quoted(home.file("plain-b.exp")) + " --binary").status,
              0);
}

TEST(CliFirstUse, ARegionWithoutPointsIsAnErrorNotAnEmptyAnswer) {
    Home home;
    const std::string doc = home.file("m.exp");
    const std::string bin = home.file("b.exp");
    ASSERT_EQ(home.run("convert " + quoted(kRegion) + " " + quoted(doc)).status, 0);
    ASSERT_EQ(home.run("convert " + quoted(doc) + " " + quoted(bin) + " --binary --lossy").status, 0);
    const CliResult r = home.run("wave " + quoted(bin) + " '[C 1s]\\C 1s'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: \"C 1s\" holds no points\n");
    // The text document still has them.
    EXPECT_EQ(home.run("wave " + quoted(doc) + " '[C 1s]\\C 1s'").status, 0);
}

TEST(CliFirstUse, EachCommandHasItsHelpAndTheHelpIsAligned) {
    Home home;
    const CliResult top = home.run("--help");
    ASSERT_EQ(top.status, 0);
    // Every description starts in the same column, on the synopsis line or on the next one.
    std::size_t column = 0;
    for (const std::string& line : splitLines(top.out)) {
        if (line.rfind("  ", 0) != 0)
            continue;
        const std::size_t gap = line.find("  ", 2);
        if (gap == std::string::npos)
            continue; // a long synopsis: its description is on the next line
        const std::size_t at = line.find_first_not_of(' ', gap);
        if (column == 0)
            column = at;
        EXPECT_EQ(at, column) << line;
    }
    EXPECT_THAT(top.out, testing::HasSubstr("\"C 1s[2]\""));

    struct Case {
        const char* command;
        const char* usage;
    } cases[] = {
        {"xy --help", "usage: ordexa-cli xy FILE\n\nprint a plain-text/CSV table"},
        {"tree --help", "usage: ordexa-cli tree FILE [--paths]\n"},
        {"wave x.exp --help", "usage: ordexa-cli wave FILE [PATH]\n"},
        {"convert --help", "usage: ordexa-cli convert IN OUT [--binary [--lossy]] [--order LABEL] [--normalize]\n"},
        {"measure --help", "usage: ordexa-cli measure OUT"},
        {"fit --help", "usage: ordexa-cli fit FILE PATH"},
    };
    for (const Case& c : cases) {
        const CliResult r = home.run(c.command);
        EXPECT_EQ(r.status, 0) << c.command << ": " << r.err;
        EXPECT_THAT(r.out, testing::StartsWith(c.usage));
        EXPECT_EQ(r.err, "");
    }
    // Commands that take a PATH say how one is written.
    EXPECT_THAT(home.run("wave --help").out, testing::HasSubstr("tree FILE --paths"));
}

TEST(CliFirstUse, TreePathsAreThePathsWaveTakes) {
    Home home;
    const std::string doc = home.file("d.exp");
    ASSERT_EQ(home.run("convert " + quoted(kRegion) + " " + quoted(doc)).status, 0);
    const CliResult tree = home.run("tree --paths " + quoted(doc));
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_EQ(tree.out, "ExperimentFile\tC 1s\tC 1s\n"
                        "  XPSRegion\tC 1s\t[C 1s]\\C 1s\n"
                        "    ExperimentItem\tSputtering\t[C 1s]\\[C 1s]\\Sputtering\n");
    const std::string path = splitLines(tree.out)[1].substr(splitLines(tree.out)[1].rfind('\t') + 1);
    EXPECT_EQ(home.run("wave " + quoted(doc) + " " + quoted(path)).out, home.run("wave " + quoted(kRegion)).out);
    // Siblings that share a title are told apart by their position.
    const CliResult nested = home.run("tree " + quoted(kDocument) + " --paths");
    EXPECT_THAT(nested.out, testing::HasSubstr("\tT\t[Sample 12b - Au foil]\\[Folder]\\T[1]\n"));
    EXPECT_THAT(nested.out, testing::HasSubstr("\tT\t[Sample 12b - Au foil]\\[Folder]\\T[2]\n"));
}

TEST(CliFirstUse, XyRefusesAFileThatIsNoTableOfNumbers) {
    Home home;
    const CliResult r = home.run("xy " + quoted(kRegion));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: \"" + kRegion +
                         "\" is a region file, not a table of numbers (ordexa-cli wave prints a region's points)\n");
    EXPECT_EQ(home.run("xy " + quoted(test::fixtures() + "/c1s-counts.csv")).status, 0);
}

TEST(CliFirstUse, AFitThatCannotBeTrustedPrintsItsResultsAndOneWarning) {
    Home home;
    // Three points under a line and a Gaussian: five free coefficients; the Gaussian's width bounded
    // far below its true value, so that it ends on the bound.
    auto region = [](const std::string& model, int points) {
        std::string t = "[Region]\r\nTitle=P\r\nStart=280\r\nEnd=290\r\nStep=0.25\r\nAxisBindingEn=-1\r\n[Fit]\r\n" +
                        model + "[Data]\r\n#X Eq 280 0.25\r\n";
        for (int i = 0; i < points; ++i) {
            const double d = (280 + 0.25 * i - 285) / 1.2;
            t += formatGeneral(50 + 1000 * std::exp(-d * d)) + "\r\n";
        }
        return t + "[EndRegion]\r\n";
    };
    const std::string line = "PeakType Linear\r\nk\t0\tFalse\t-INF\tINF\t\r\nq\t40\tFalse\t-INF\tINF\t\r\n";
    const std::string gauss = "PeakType Gauss\r\npos\t285\tFalse\t280\t290\t\r\namp\t800\tFalse\t0\tINF\t\r\n";
    struct Case {
        const char* name;
        std::string text;
        const char* warning;
    } cases[] = {
        {"few.xps", region(line + gauss + "wid\t1.2\tFalse\t0.1\t5\t\r\n", 3),
         "warning: the fit has 5 free coefficients but only 3 points"},
        {"limit.xps", region(line + gauss + "wid\t0.3\tFalse\t0.1\t0.5\t\r\n", 41), "wid2 at its upper limit"},
        {"good.xps", region(line + gauss + "wid\t1.2\tFalse\t0.1\t5\t\r\n", 41), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileAtomic(home.file(c.name), c.text);
        const CliResult r = home.run("fit " + quoted(home.file(c.name)) + " P");
        EXPECT_EQ(r.status, 0);
        EXPECT_THAT(r.out, testing::HasSubstr("\nchi2\t"));
        if (!c.warning) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_THAT(r.err, testing::StartsWith("warning: the fit "));
        EXPECT_THAT(r.err, testing::HasSubstr(c.warning));
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(CliFirstUse, FilesNoReaderTakesSayWhatTheyAre) {
    Home home;
    std::string random(300, '\0');
    for (std::size_t i = 0; i < random.size(); ++i)
        random[i] = char((i * 131 + 7) % 256);
    struct Case {
        const char* name;
        std::string bytes;
        std::string error; // after "error: \"FILE\": "
    } cases[] = {
        {"empty.exp", "", "empty file\n"},
        {"random.bin", random, "unknown file format\n"},
        {"words.txt", "hello world\nno numbers here\n",
         "unknown file format (no reader recognises it, and as a table of numbers: No numeric columns "
         "found)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = home.file(c.name);
        writeFileAtomic(file, c.bytes);
        const CliResult r = home.run("tree " + quoted(file));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "error: \"" + file + "\": " + c.error);
        EXPECT_EQ(r.err.find("plain text"), std::string::npos);
    }
}

TEST(CliFirstUse, ATruncatedDocumentNamesTheFileAndWhereItEnds) {
    Home home;
    struct Case {
        std::string source;
        std::size_t keep; // lines kept
        const char* name;
        const char* expecting;
    } cases[] = {
        // Cut after the keys of the inner "Folder", which still expects its three items.
        {kDocument, 28, "cut.exp", "[Folder] expects more items"},
        // Cut after the region's data, before the note item it holds.
        {kRegion, 59, "cut.xps", "[C 1s] expects more items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StringList lines = splitLines(readFileBytes(c.source));
        ASSERT_GT(lines.size(), c.keep);
        std::string text;
        for (std::size_t i = 0; i < c.keep; ++i)
            text += lines[i] + "\r\n";
        const std::string file = home.file(c.name);
        writeFileAtomic(file, text);
        const CliResult r = home.run("tree " + quoted(file));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "error: \"" + file + "\" ends early, after line " + std::to_string(c.keep) + ": " +
                             c.expecting + " (the file may have been cut short)\n");
    }
}
