#pragma once
// What the window benchmarks report beside their figures: the processor time of the calling thread
// (the window's), and the machine's load average, since wall time on a shared machine includes the
// waits for a processor.
#include <cstdio>
#include <ctime>
#include <string>

inline double threadCpuMs() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The first three fields of /proc/loadavg: 1, 5 and 15 minutes.
inline std::string loadAverage() {
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (!f)
        return "?";
    char buf[64] = {};
    const bool ok = std::fgets(buf, sizeof buf, f) != nullptr;
    std::fclose(f);
    std::string s = ok ? buf : "?";
    std::size_t end = 0;
    for (int field = 0; field < 3 && end != std::string::npos; ++field)
        end = s.find(' ', end + (field ? 1 : 0));
    return s.substr(0, end);
}
