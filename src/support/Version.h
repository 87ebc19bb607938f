#pragma once
// The program's version: four dotted numbers, like the file version of an executable.
#include <filesystem>
#include <string>

namespace ordexa {

// "major.minor.patch.build" of this build.
const std::string& programVersion();

// The version of the running program when `fileName` is empty or names the running executable.
// Linux executables carry no version resource, so for any other file the answer is "". With
// `withBuild` the four numbers are rendered "0.1.0 (build 1)".
std::string getApplicationVersion(const std::filesystem::path& fileName = {}, bool withBuild = false);

// "a.b.c.d" rendered "a.b.c (build d)"; a text without four numbers is returned unchanged.
std::string versionWithBuild(const std::string& version);

} // namespace ordexa
