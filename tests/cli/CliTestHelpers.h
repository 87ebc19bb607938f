#pragma once
// Running ordexa-cli in tests: in-process through runCli, or the real executable through a shell.
#include "TestHelpers.h"
#include "cli/Cli.h"
#include "context/CoreContext.h"
#include "support/AppFolders.h"
#include "support/TextLines.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace ordexa::test {

// The folders of a program run whose settings live in `home`: ConfigDir is home/config, CommonDir
// home/data.
inline AppFolders foldersIn(const std::filesystem::path& home) {
    AppFolders folders;
    folders.exeDir = withTrailingSeparator(executablePath().parent_path());
    folders.configDir = withTrailingSeparator(home / "config");
    folders.commonDir = withTrailingSeparator(home / "data");
    folders.configResolved = folders.commonResolved = true;
    return folders;
}

// One program run: the core context starts with the settings in `home`, the command runs, the
// context finishes.
inline CliResult runCliInProcess(const std::vector<std::string>& args, const std::filesystem::path& home) {
    std::ostringstream out, err;
    CoreContext core(foldersIn(home), CoreRole::Batch);
    const int status = runCli(core, args, out, err);
    core.finish();
    return {status, out.str(), err.str()};
}

// The same with settings of its own that go with the run, and a custom-curve catalogue that is
// empty on purpose: the demo catalogue a fresh settings folder gets defines "gauss", which would
// take the place of the built-in Gauss peak of the documents these tests fit and convert.
inline CliResult runCliInProcess(const std::vector<std::string>& args) {
    TempFolder home("cli-run");
    std::filesystem::create_directories(home / "config");
    writeFileAtomic(home / "config" / "CustomCurves.ini", "' no custom curves\r\n");
    return runCliInProcess(args, home.path());
}

// The run most of the batch tool's tests make, under one name for all of them: declared once here
// rather than once per test source, the sources can share a unity group.
inline CliResult run(const std::vector<std::string>& args) {
    return runCliInProcess(args);
}

// The real executable with its settings and side files in `home` (XDG folders), as a script runs it:
// standard output in `out`, standard error in `err`. `args` is shell text.
inline CliResult runExecutableIn(const std::filesystem::path& home, const std::string& args) {
    const std::filesystem::path errFile = home / "stderr.txt";
    CliResult r = runCommandLine("XDG_CONFIG_HOME='" + home.string() + "' XDG_DATA_HOME='" + home.string() +
                                 "' " + test::cliProgram() + " " + args + " 2>'" + errFile.string() + "'");
    r.err = readFileBytes(errFile);
    return r;
}

// Shell quoting of one argument.
inline std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace ordexa::test
