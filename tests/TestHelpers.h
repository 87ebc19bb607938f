#pragma once
// Small helpers shared by the test suites.
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>

namespace ordexa::test {

// The name of a parameterised case in the test listing: its number and a readable form of `text`
// (letters and digits as they are, each run of other characters one "_"), so that a failing case
// names itself.
inline std::string caseName(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index);
    bool gap = true;
    for (char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum) {
            if (gap)
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
        if (name.size() >= 48)
            break;
    }
    return name;
}

// A fresh, uniquely named folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempFolder {
public:
    explicit TempFolder(std::string_view tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("ordexa-" + std::string(tag) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder from " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct CliResult {
    int status;
    std::string out, err;
};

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
