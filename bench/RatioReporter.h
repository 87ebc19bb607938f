#pragma once
// A console reporter that also keeps the mean real and processor time per iteration of every run, by
// benchmark function, so that a benchmark can print its ratios after the usual table.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
                cpuSeconds[run.run_name.function_name] = run.cpu_accumulated_time / double(run.iterations);
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpuSeconds;
};
