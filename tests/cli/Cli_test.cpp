// ordexa-cli as a script sees it: stdout, the one-line error on stderr, the exit status.
#include "cli/Cli.h"
#include "support/Version.h"

#include <gtest/gtest.h>

#include "cli/CliTestHelpers.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>

using namespace ordexa;

namespace {

using test::CliResult;

// Each call starts from a fresh settings folder with an empty custom-curve catalogue, through
// runCliInProcess, and keeps standard output and standard error apart.
CliResult runInProcess(const std::vector<std::string>& args) {
    return test::runCliInProcess(args);
}

// Runs the real executable with its settings and side files in a folder of its own; stderr goes into
// the captured output.
CliResult runExecutable(const std::string& args) {
    // The folder lives only for this call, so the run's settings and side files go with it once
    // the result has been captured.
    test::TempFolder home("cli-exe");
    return test::runCommandLine("XDG_CONFIG_HOME='" + home.path().string() + "' XDG_DATA_HOME='" +
                                home.path().string() + "' " + test::cliProgram() + " " + args + " 2>&1");
}

} // namespace

TEST(Cli, VersionAndHelp) {
    auto r = runInProcess({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "ordexa-cli " + programVersion() + "\n");
    EXPECT_EQ(runInProcess({"--help"}).status, 0);
    EXPECT_NE(runInProcess({"--help"}).out.find("xy FILE"), std::string::npos);
    // No arguments at all is a failure, not a silent request for help.
    EXPECT_NE(runInProcess({}).status, 0);
}

TEST(Cli, XyPrintsTheNumbersOfACsvFile) {
    auto r = runInProcess({"xy", test::fixtures() + "/c1s-counts.csv"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "290\t1200\n289.5\t1350.5\n289\t1500\n288.5\t1430\n");
    EXPECT_EQ(r.err, "");
}

TEST(Cli, FailuresAreOneErrorLineAndNonZero) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"xy", test::fixtures() + "/no-numbers.txt"}, "error: No numeric columns found\n"},
        {{"xy"}, "error: usage: ordexa-cli xy FILE\n"},
        {{"frobnicate"}, "error: unknown command \"frobnicate\" (ordexa-cli --help lists the commands)\n"},
    };
    for (const auto& c : cases) {
        auto r = runInProcess(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    // The message for a missing file is not spelled out here, so only its form is checked: it
    // starts with "error: " and is one line whose only newline comes last.
    auto missing = runInProcess({"xy", "/nonexistent/file.txt"});
    EXPECT_NE(missing.status, 0);
    EXPECT_EQ(missing.err.rfind("error: ", 0), 0u);
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1);
}

TEST(Cli, TheExecutableBehavesLikeTheLibrary) {
    auto ok = runExecutable("xy " + test::fixtures() + "/c1s-counts.csv");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "290\t1200\n289.5\t1350.5\n289\t1500\n288.5\t1430\n");
    auto bad = runExecutable("xy " + test::fixtures() + "/no-numbers.txt");
    // The real executable exits with exactly 1 on failure; the error shows up in `out` because
    // runExecutable sends standard error into standard output.
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "error: No numeric columns found\n");
}
