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
    const int status = runCli(args, out, err);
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

} // namespace ordexa::test
