#pragma once
// The peak memory a file's load adds, taken in a process of its own that does nothing but the load:
// the benchmark program started again with --peak-of-load FILE. Measured in the process that built
// and saved the data, the figure would depend on how much of the freed memory the allocator kept
// (a load reuses it without growing), which changes with every change to what ran before.
#include "BareWork.h"
#include "formats/FormatRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ordexa::bench {

inline constexpr const char* kPeakOfLoadOption = "--peak-of-load";

// The child's side: loads `file` and prints the bytes the load added at its peak.
inline int printPeakOfLoad(const std::filesystem::path& file) {
    const double before = statusBytes("VmRSS:");
    resetPeakMemory();
    ExperimentItemPtr loaded = loadFromFile(file);
    std::printf("%.0f\n", statusBytes("VmHWM:") - before);
    return loaded ? 0 : 1;
}

// The parent's side: runs this program again for `file` and reads its figure; 0 when it failed.
inline double peakOfLoad(const std::filesystem::path& file) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string fileName = file.string();
    int out[2];
    if (::pipe(out) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(kPeakOfLoadOption),
                    const_cast<char*>(fileName.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buf[64];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return std::atof(text.c_str());
}

} // namespace ordexa::bench
