// ordexa-cli measure run as a script runs it, with the settings folder in a temporary folder.
#include "data/ExperimentFolder.h"
#include "formats/FormatRegistry.h"
#include "data/XPSRegion.h"
#include "support/TextLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "TestHelpers.h"

using namespace ordexa;

namespace {

using Result = test::CliResult;

// The real executable with its settings in `home`; standard error goes to home/stderr.txt.
Result runMeasure(const test::TempFolder& home, const std::string& args) {
    return test::runCommandLine("XDG_CONFIG_HOME='" + home.path().string() + "' XDG_DATA_HOME='" +
                                home.path().string() + "' " + test::cliProgram() + " measure " +
                                args + " 2>'" + (home / "stderr.txt").string() + "'");
}

std::string errText(const test::TempFolder& home) {
    return readFileBytes(home / "stderr.txt");
}

} // namespace

TEST(CliMeasure, MeasuresTheRegionSetByKeysAndSavesIt) {
    test::TempFolder home("measure");
    const std::string out = (home / "m.exp").string();
    Result r = runMeasure(
        home, "'" + out + "' --set Start=290 --set End=288 --set Step=-0.5 --set Dwell=2 --sweeps 2");
    ASSERT_EQ(r.status, 0) << errText(home);
    // The status lines are progress: on standard error, so that standard output stays clean.
    EXPECT_EQ(r.out, "");
    const std::string status = errText(home);
    EXPECT_THAT(status, testing::StartsWith("Switching analyzer on\nAnalyzer on\nStarting\n"
                                            "Setting Eexcit to 1253.60\nStarting region Untitled Region\n"
                                            "(1/2  0%) Untitled Region\n"));
    EXPECT_THAT(status, testing::HasSubstr("(2/2 96%) Untitled Region\nSaving region data\n"));
    EXPECT_THAT(status, testing::EndsWith("Region done\nFinished, going stand by\nFinished\n"));

    auto doc = loadFromFile(out);
    ASSERT_EQ(doc->kind(), ItemKind::File);
    EXPECT_EQ(doc->Title, "Untitled Experiment");
    ASSERT_EQ(doc->childCount(), 1u);
    auto* region = dynamic_cast<TXPSRegion*>(doc->child(0));
    ASSERT_TRUE(region);
    EXPECT_EQ(region->Title, "Untitled Region");
    EXPECT_DOUBLE_EQ(region->EStart, 290);
    EXPECT_DOUBLE_EQ(region->EStep, -0.5);
    EXPECT_EQ(region->Sweeps, 2);
    EXPECT_DOUBLE_EQ(region->Dwell, 2);
    // Nine simulator channels at -2 .. +2 eV (pass energy 20): the analyzer starts at binding 292
    // and needs trunc(|(288 - 2 - 292) / -0.5|) + 2 = 14 steps; the record is kinetic.
    ASSERT_TRUE(region->AcqRec);
    const TAcqRecord& rec = *region->AcqRec;
    EXPECT_EQ(rec.ChannelCount, 9u);
    EXPECT_EQ(rec.TotalStepCount, 14u);
    EXPECT_EQ(rec.StepCount, 5u);
    EXPECT_EQ(rec.SweepCount, 2u);
    EXPECT_DOUBLE_EQ(rec.EHeadStart, 1253.6 - 292);
    EXPECT_DOUBLE_EQ(rec.EStart, 1253.6 - 290);
    EXPECT_DOUBLE_EQ(rec.EStep, 0.5);
    ASSERT_EQ(rec.Counts.size(), 252u);
    EXPECT_GT(rec.Counts[0], 0u);
    EXPECT_GT(rec.Counts[251], 0u);
    ASSERT_EQ(region->DispData.N(), 5);
    EXPECT_DOUBLE_EQ(region->DispData.X[0], 288);
    EXPECT_DOUBLE_EQ(region->DispData.X[4], 290);

    // Read back and saved again, the document is the same to the byte.
    static_cast<TExperimentFolder&>(*doc).saveToTxtFile(home / "again.exp");
    EXPECT_EQ(readFileBytes(out), readFileBytes(home / "again.exp"));
}

TEST(CliMeasure, QuietDropsTheStatusLinesButNotTheMeasurement) {
    test::TempFolder home("measure");
    const std::string out = (home / "q.exp").string();
    Result r = runMeasure(home, "--quiet '" + out + "' --set Start=290 --set End=289 --set Dwell=1");
    ASSERT_EQ(r.status, 0) << errText(home);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(errText(home), "");
    auto doc = loadFromFile(out);
    ASSERT_EQ(doc->childCount(), 1u);
    EXPECT_TRUE(doc->child(0)->holdsData());
}

TEST(CliMeasure, AFailedMeasurementIsAnErrorAfterSavingWhatItHas) {
    test::TempFolder home("measure");
    const std::string out = (home / "fail.exp").string();
    // No monochromator program listens where the settings say ([Monochromator] host and port by
    // default): the measurement ends with the link's own reason.
    Result r = runMeasure(home, "'" + out + "' --set UseMonochromator=-1 --set Dwell=1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(errText(home), testing::HasSubstr("Finished with error\nerror: Cannot connect to localhost:20005"));
    auto doc = loadFromFile(out);
    ASSERT_EQ(doc->childCount(), 1u);
    auto* region = dynamic_cast<TXPSRegion*>(doc->child(0));
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->UseMono);
    const std::string log = readFileBytes(home / "Brindle" / "Ordexa" / "acqdebug.log");
    EXPECT_THAT(log, testing::HasSubstr("] ETcpLinkError: \"Cannot connect to localhost:20005"));
}

TEST(CliMeasure, BadArgumentsFailBeforeAnythingIsMeasuredOrWritten) {
    struct Case {
        const char* args;
        const char* error;
    };
    const Case cases[] = {
        {"--set Colour=1", "error: \"Colour\" is not a key of the [Region] section\n"},
        {"--set Step", "error: --set takes KEY=VALUE, not \"Step\"\n"},
        {"--sweeps 0", "error: --sweeps takes a number of sweeps of at least 1, not \"0\"\n"},
        {"--set Step=abc", "'abc' is not a valid floating point value"},
        // The region view's Start and End fields refuse equal borders: so does measure.
        {"--set Start=285 --set End=285", "error: The region view refuses Start=285: Start and End must differ\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        test::TempFolder home("measure");
        const std::string out = (home / "x.exp").string();
        Result r = runMeasure(home, "'" + out + "' " + c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_THAT(errText(home), testing::HasSubstr(c.error));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    test::TempFolder home("measure");
    EXPECT_EQ(runMeasure(home, "'" + (home / "x.xps").string() + "'").status, 1);
    EXPECT_THAT(errText(home), testing::HasSubstr("saved as an .exp document"));
}
