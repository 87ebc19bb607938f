#pragma once
// What the file benchmarks time their figures against: the bare work on the same bytes (writing a
// buffer and syncing it, reading the bytes and converting every number in them), and the memory
// figures of a process.
#include "support/TextLines.h"

#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ordexa::bench {

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

inline void writeAndSync(const std::filesystem::path& file, const std::string& bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
}

// Reading the file and converting every number token in it; the sum keeps the work from being
// optimised away.
inline double bareNumberScan(const std::filesystem::path& file, double& checksum) {
    const auto t0 = Clock::now();
    const std::string bytes = readFileBytes(file);
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    double sum = 0;
    while (p < end) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
            double v;
            const auto r = std::from_chars(p, end, v);
            if (r.ec == std::errc()) {
                sum += v;
                p = r.ptr;
                continue;
            }
        }
        ++p;
    }
    checksum = sum;
    return seconds(t0, Clock::now());
}

// Starts the peak ("VmHWM") of this process again from its current size.
inline void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
inline double statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(std::strlen(key))) * 1024.0; // kB, C-locale digits only
    return 0;
}

} // namespace ordexa::bench
