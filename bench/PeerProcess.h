#pragma once
// Running a peer program from a benchmark: its output captured, "key value" lines read back, the
// files it reads written.
#include "support/NumberText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

// Runs a shell command line, returns its standard output (empty on failure) and sets `status`.
inline std::string capture(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// The value after "key " on the first line that starts with it.
inline bool valueAfter(const std::string& text, const std::string& key, double& value) {
    std::size_t at = 0;
    while ((at = text.find(key + " ", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            const std::size_t end = text.find('\n', at);
            return ordexa::tryParseDouble(text.substr(at + key.size() + 1, end - at - key.size() - 1), value);
        }
        ++at;
    }
    return false;
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

inline std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}
