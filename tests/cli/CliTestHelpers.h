#pragma once
// Running ordexa-cli in tests: in-process through runCli, or the real executable through a shell.
#include "cli/Cli.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace ordexa::test {

struct CliResult {
    int status;
    std::string out, err;
};

inline CliResult runCliInProcess(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runCli(args, out, err);
    return {status, out.str(), err.str()};
}

// Runs a shell command line; `out` holds its standard output (redirect stderr in the command to
// capture it), `err` stays empty.
inline CliResult runCommandLine(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        text.append(buf.data(), n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text, ""};
}

} // namespace ordexa::test
