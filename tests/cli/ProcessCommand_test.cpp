// ordexa-cli process: the region view's data operations from the command line, through the same
// commands; their note lines, the saved result, and values refused instead of guessed.
#include "cli/Cli.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

#include <fstream>

using namespace ordexa;

namespace {

// Five points at 290, 287.5, 285, 282.5 and 280 with counts 10, 20, 40, 20, 8; binary mode keeps
// the CRLF line ends exactly as written.
std::filesystem::path writeRegion(const test::TempFolder& folder) {
    const auto file = folder / "c1s.xps";
    std::ofstream f(file, std::ios::binary);
    f << "[Region]\r\nTitle=C "
         "1s\r\nNotes=measured\r\nStart=290\r\nEnd=280\r\nStep=-2.5\r\nAxisBindingEn=-1\r\n"
         "[Data]\r\n#X Eq 290 -2.5\r\n10\r\n20\r\n40\r\n20\r\n8\r\n";
    return file;
}

} // namespace

// Each operation must print its note on stdout and save to --out; the first line of `wave` on that
// file shows the effect.
TEST(CliProcess, OperationsPrintTheirNoteAndSaveTheResult) {
    test::TempFolder folder("cli-process");
    const auto file = writeRegion(folder);
    struct Case {
        std::vector<std::string> op;
        const char* note;
        const char* firstPoint; // of `wave` on the saved result
    };
    // First point traced: 10 × 0.25 = 2.5; 10 − 10 = 0; x 290 + 0.5 = 290.5; smoothing by 0 eV
    // leaves 10; 10 / (10/100)^1 = 100, and the formula gives 100 for any y.
    const Case cases[] = {
        {{"multiply", "1/4"}, "Multiplied by 0.25", "290\t2.5"},
        {{"offset", "-10"}, "Offset by -10", "290\t0"},
        {{"xshift", "0.5"}, "X-Shifted by 0.5", "290.5\t10"},
        {{"smooth", "0"}, "Gauss-smoothed by 0 eV", "290\t10"},
        {{"correct-formula", "100", "1"},
         "Intensity was corrected: y = y / (y/100.000000)^(1/1.000000) ",
         "290\t100"},
    };
    for (const Case& c : cases) {
        // Each case reads the untouched input and overwrites the same out.xps.
        const auto out = folder / "out.xps";
        std::vector<std::string> args = {"process", file.string(), "", c.op[0]};
        // The operation's own arguments follow its name; --out comes last.
        args.insert(args.end(), c.op.begin() + 1, c.op.end());
        args.insert(args.end(), {"--out", out.string()});
        const auto r = test::runCliInProcess(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.note) + "\n");
        const auto wave = test::runCliInProcess({"wave", out.string()});
        ASSERT_EQ(wave.status, 0) << wave.err;
        EXPECT_EQ(wave.out.substr(0, wave.out.find('\n')), c.firstPoint) << c.note;
    }
}

TEST(CliProcess, ValuesThatAreNoNumbersAndUnknownOperationsAreErrors) {
    test::TempFolder folder("cli-process-bad");
    const auto file = writeRegion(folder);
    const auto out = folder / "never.xps";
    struct Case {
        std::vector<std::string> op;
        const char* error;
    };
    // The fraction 1/0 is refused as no number, a region without a fit model has no background,
    // and a step of 0 gives no grid.
    const Case cases[] = {
        {{"offset", "abc"}, "error: \"abc\" is not a number\n"},
        {{"multiply", "1/0"}, "error: \"1/0\" is not a number\n"},
        {{"subtract-background"},
         "error: The region \"C 1s\" has no fit model to take the background from\n"},
        {{"equidistant", "0"}, "error: No equidistant grid of at least 2 points fits these data\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"process", file.string(), "", c.op[0]};
        args.insert(args.end(), c.op.begin() + 1, c.op.end());
        args.insert(args.end(), {"--out", out.string()});
        const auto r = test::runCliInProcess(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(r.out, "");
        // A refused operation writes no output file.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.error;
    }
    const auto unknown = test::runCliInProcess({"process", file.string(), "", "sharpen", "2"});
    EXPECT_EQ(unknown.status, 1);
    // rfind with position 0 only tests that err starts with this message; the rest is not checked.
    EXPECT_EQ(unknown.err.rfind("error: unknown operation \"sharpen\"", 0), 0u);
}
