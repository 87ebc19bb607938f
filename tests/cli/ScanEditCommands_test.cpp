// ordexa-cli scan-setup and scan-process on the hand-written angle map: the set-up typed in, the axis
// captions, Clear and Accept, an operation on the spectra, each printed by the name of its step; and
// the refusals, which write nothing.
#include "support/TextLines.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include "TestHelpers.h"

#include <filesystem>

using namespace ordexa;

namespace {

using test::CliResult;
using test::TempFolder;

const std::string kMap = test::fixtures() + "/scans/map-acq.xpd";

using test::run;

// Returns the first line that starts with key followed by '='. rfind with a start of 0 only
// matches at the front, so "prm1" does not match "prm10=...". When there is no such line it
// returns an empty string, which never equals an expected "key=value".
std::string keyLine(const std::string& file, const std::string& key) {
    for (const std::string& line : splitLines(readFileBytes(file)))
        if (line.rfind(key + "=", 0) == 0)
            return line;
    return {};
}

} // namespace

TEST(CliScanEdits, ClearTypedSetUpAndAcceptGiveTheScanItsNewGrid) {
    TempFolder folder("cli-scan-setup");
    const std::string accepted = (folder / "accepted.xpd").string();
    // The options come in a mixed order, with --accept before the typed keys and --clear last, so
    // the step order checked below does not depend on the order given.
    CliResult r = run({"scan-setup", kMap, "", "--accept", "--set", "polEnd=6", "--polar-title", "Theta",
                       "--set", "prm1=31", "--clear", "--out", accepted});
    ASSERT_EQ(r.status, 0) << r.err;
    // Clear, the typed set-up, the caption, Accept: four steps, whatever the order of the options.
    const StringList steps = splitLines(r.out);
    // One printed line for each step.
    ASSERT_EQ(steps.size(), 4u) << r.out;
    // Clear is printed first, so the typed set-up is the second line.
    EXPECT_EQ(steps[1], "Edit scan set-up");
    // keyLine searches the written file itself, so these checks hold whatever the scan command
    // later prints.
    EXPECT_EQ(keyLine(accepted, "polTitle"), "polTitle=Theta");
    EXPECT_EQ(keyLine(accepted, "polEnd"), "polEnd=6");
    EXPECT_EQ(keyLine(accepted, "prm1"), "prm1=31");
    // Reading the accepted file back with the scan command shows that the typed polEnd=6 reached
    // the polar axis line.
    r = run({"scan", accepted, ""});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("polar\t0\t6\t2\t4\n"), std::string::npos) << r.out;

    // A scan read from a file is accepted: its set-up is frozen until Clear.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"scan-setup", accepted, "", "--set", "polEnd=8"},
          std::vector<std::string>{"scan-setup", accepted, "", "--accept"}}) {
        // Both a typed key and a second Accept must fail, and each error must mention "accepted".
        r = run(args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("accepted"), std::string::npos) << r.err;
    }
}

TEST(CliScanEdits, AnOperationChangesTheSpectraAndNamesItsStep) {
    TempFolder folder("cli-scan-process");
    const std::string out = (folder / "smoothed.xpd").string();
    // Smooths every spectrum of the map with the value 0.5 and writes the result to a new file.
    CliResult r = run({"scan-process", kMap, "", "smooth", "0.5", "--out", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const StringList lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    // The single printed line ends with the number of spectra the operation changed.
    EXPECT_TRUE(lines[0].ends_with("\t9 spectra")) << r.out;
    // The spectrum at point 1 1 is printed from both files; any difference shows the smoothing
    // reached it.
    const CliResult before = run({"scan", kMap, "", "--point", "1", "1"});
    const CliResult after = run({"scan", out, "", "--point", "1", "1"});
    ASSERT_EQ(after.status, 0) << after.err;
    EXPECT_NE(before.out, after.out);

    // A range set at one point changes that spectrum alone.
    const std::string ranged = (folder / "ranged.xpd").string();
    // --point 1 2 limits set-range to one spectrum, so the count printed is 1.
    r = run({"scan-process", kMap, "", "set-range", "88.6", "89.8", "--point", "1", "2", "--out", ranged});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with("\t1 spectra\n")) << r.out;
}

TEST(CliScanEdits, RefusalsWriteNothing) {
    TempFolder folder("cli-scan-refusals");
    const std::string out = (folder / "out.xpd").string();
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each case breaks one thing: the operation name, its value, the region, the point, a set-up
    // key, the KEY=VALUE form, a missing option, or a path to something that is not a scan.
    const Case cases[] = {
        {{"scan-process", kMap, "", "sharpen", "--out", out}, "unknown operation"},
        {{"scan-process", kMap, "", "smooth", "wide", "--out", out}, "is not a number"},
        {{"scan-process", kMap, "", "smooth", "--out", out}, "a value is missing"},
        {{"scan-process", kMap, "", "smooth", "0.5", "--region", "3", "--out", out}, "has no region 3"},
        {{"scan-process", kMap, "", "offset-point", "5", "--point", "7", "0", "--out", out}, "has no point"},
        {{"scan-process", kMap, "", "correct-from", "1.5", "2", "--out", out}, "is not a whole number"},
        {{"scan-setup", kMap, "", "--clear", "--set", "Title=Other", "--out", out}, "is no set-up key"},
        {{"scan-setup", kMap, "", "--set", "polEnd", "--out", out}, "KEY=VALUE"},
        {{"scan-setup", kMap, "", "--out", out}, "usage"},
        {{"scan-setup", kMap, "[Au(111) map]\\Au 4f", "--clear", "--out", out}, "is not a scan"},
    };
    // Every case writes to the same out path, so a file left by any earlier case would also fail
    // the checks of every later one.
    for (const Case& c : cases) {
        // Failures are labelled with the expected message, which tells the cases apart.
        SCOPED_TRACE(c.error);
        const CliResult r = run(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}
