#pragma once
// Where the tests find the fixtures of the source tree and the programs and modules the build made.
//
// None of these paths is compiled in: a test program finds them at run time from the build tree it
// sits in (the folder above it that holds CMakeCache.txt, which names the source tree), whether CTest
// or a developer starts it; ORDEXA_TEST_BUILD_DIR and ORDEXA_TEST_SOURCE_DIR name other trees for a
// program copied elsewhere. A test object is then the same in every checkout, so the compiler cache
// serves one worktree's or clone's compile to all the others.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace ordexa::test {

namespace detail {

[[noreturn]] inline void treeNotFound(const char* variable, const char* what) {
    std::fprintf(stderr,
                 "%s is not set and this program does not sit in a CMake build tree, so the %s is unknown: "
                 "run the tests through ctest (ctest --test-dir BUILD -R NAME) or set %s\n",
                 variable, what, variable);
    std::exit(2);
}

inline std::filesystem::path fromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

// The folder above this program that holds CMakeCache.txt.
inline std::filesystem::path buildTreeOfThisProgram() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec)
        return {};
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        std::error_code missing; // a folder without the file is no error here
        if (std::filesystem::is_regular_file(dir / "CMakeCache.txt", missing))
            return dir;
    }
    return {};
}

// The source tree a build tree was configured from, as its CMakeCache.txt records it.
inline std::filesystem::path sourceTreeOf(const std::filesystem::path& buildTree) {
    static constexpr std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    std::ifstream cache(buildTree / "CMakeCache.txt");
    for (std::string line; std::getline(cache, line);)
        if (line.starts_with(key))
            return line.substr(key.size());
    return {};
}

} // namespace detail

// The build tree the test programs belong to.
inline const std::filesystem::path& buildTree() {
    static const std::filesystem::path tree = [] {
        std::filesystem::path t = detail::fromEnvironment("ORDEXA_TEST_BUILD_DIR");
        if (t.empty())
            t = detail::buildTreeOfThisProgram();
        if (t.empty())
            detail::treeNotFound("ORDEXA_TEST_BUILD_DIR", "build tree");
        return t;
    }();
    return tree;
}

// The source tree that build tree was configured from.
inline const std::filesystem::path& sourceTree() {
    static const std::filesystem::path tree = [] {
        std::filesystem::path t = detail::fromEnvironment("ORDEXA_TEST_SOURCE_DIR");
        if (t.empty())
            if (const std::filesystem::path build = detail::buildTreeOfThisProgram(); !build.empty())
                t = detail::sourceTreeOf(build);
        if (t.empty())
            detail::treeNotFound("ORDEXA_TEST_SOURCE_DIR", "source tree");
        return t;
    }();
    return tree;
}

// tests/fixtures of the source tree.
inline std::string fixtures() {
    return (sourceTree() / "tests" / "fixtures").string();
}

// A file the build made, by its path inside the build tree.
inline std::string builtFile(std::string_view relative) {
    return (buildTree() / relative).string();
}

// The batch tool; src/CMakeLists.txt builds it in the build tree's src folder.
inline std::string cliProgram() {
    return builtFile("src/ordexa-cli");
}

} // namespace ordexa::test
