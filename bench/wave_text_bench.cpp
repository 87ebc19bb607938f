// The wave text form on a 1,000,000-point spectrum: writing (saveToStringList, X and Y, no
// compression) and reading (loadFromStringList), each against a bare std::to_chars / std::from_chars
// loop that produces or consumes the same lines in the same run. Prints the two ratios at the end.
#include "RatioReporter.h"
#include "waves/Wave.h"
#include "support/NumberText.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

namespace {

using ordexa::StringList;
using ordexa::TWave;

// kPoints sets both the spectrum size and the item count every benchmark reports, so the items per
// second shown are points per second.
constexpr int kPoints = 1000000;

// A survey-like spectrum: kinetic energies on a slightly irregular grid, a sloping background, a few
// photoemission peaks and counting noise.
const TWave& spectrum() {
    // The spectrum is built once, on the first call, and shared by every benchmark and by the
    // check in main. The fixed seed gives the same numbers on each run of one build.
    static const TWave wave = [] {
        TWave w(kPoints);
        std::mt19937_64 rng(20240611);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::uniform_real_distribution<double> jitter(-2e-6, 2e-6);
        const double peaks[][3] = {
            {531.0, 40000, 1.2}, {685.0, 25000, 1.5}, {1202.0, 90000, 0.9}, {1410.0, 15000, 2}};
        for (int i = 0; i < kPoints; ++i) {
            // Steps of 0.0011 over 1,000,000 points run from 380 to about 1479.999. The jitter of
            // at most 2e-6 is far below the step, so X keeps rising.
            const double x = 380.0 + i * 0.0011 + jitter(rng);
            // The background falls from 3.7 * 1100 + 2000 = 6070 at the low end to about 2000 at
            // the high end.
            double y = 2000 + 3.7 * (1480 - x);
            for (const auto& p : peaks) {
                // Each peak row holds a centre, a height and a width. For example, x = 532.2
                // against the peak at 531 with width 1.2 gives d = 1, which adds 40000 *
                // exp(-0.5), about 24261 counts.
                const double d = (x - p[0]) / p[2];
                y += p[1] * std::exp(-0.5 * d * d);
            }
            // The noise scales with sqrt(y), like counting statistics. The background keeps y at
            // roughly 2000 or more, so the root is always defined.
            y += std::sqrt(y) * noise(rng);
            w.X[i] = x;
            w.Y[i] = y * 1.0137; // a transmission correction makes the counts fractional
        }
        return w;
    }();
    return wave;
}

const StringList& savedLines() {
    static const StringList lines = [] {
        StringList l;
        // This is the same call that BM_WriteOurs times, so the read benchmarks and bareLinesMatch
        // work on exactly the text the write side produces.
        spectrum().saveToStringList(l, true, true, false, false);
        return l;
    }();
    return lines;
}

void appendBare(std::string& line, double v) {
    char buf[32];
    // With general format and 12 significant digits, the shorter of the fixed and scientific forms
    // is chosen and trailing zeros are dropped, so 531.0 becomes "531".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 12);
    line.append(buf, r.ptr);
}

void BM_WriteOurs(benchmark::State& state) {
    const TWave& w = spectrum();
    StringList lines;
    for (auto _ : state) {
        // The list is cleared on each pass, so every iteration writes all 1,000,000 lines again.
        // DoNotOptimize on the data stops the work from being dropped.
        lines.clear();
        w.saveToStringList(lines, true, true, false, false);
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_WriteBare(benchmark::State& state) {
    const TWave& w = spectrum();
    StringList lines;
    for (auto _ : state) {
        lines.clear();
        lines.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            // Each line is X, a tab, then Y, the same layout that bareLinesMatch compares against
            // the saved lines.
            std::string line;
            appendBare(line, w.X[i]);
            line += '\t';
            appendBare(line, w.Y[i]);
            lines.push_back(std::move(line));
        }
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_ReadOurs(benchmark::State& state) {
    const StringList& lines = savedLines();
    for (auto _ : state) {
        // A fresh wave is made on each pass, so building its arrays counts as part of the read.
        // Reading starts with from at 0, the first saved line.
        TWave w;
        std::size_t from = 0;
        w.loadFromStringList(lines, from, true, true, true);
        benchmark::DoNotOptimize(w.Y.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_ReadBare(benchmark::State& state) {
    const StringList& lines = savedLines();
    for (auto _ : state) {
        // Both arrays are allocated on each pass as well, to match the fresh TWave in BM_ReadOurs.
        std::vector<double> X(lines.size()), Y(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            const char* end = l.data() + l.size();
            auto r = std::from_chars(l.data(), end, X[i]);
            // r.ptr points at the tab; the Y value begins one character past it.
            std::from_chars(r.ptr + 1, end, Y[i]);
        }
        benchmark::DoNotOptimize(Y.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// Each benchmark runs for at least 2 seconds, and its times are reported in milliseconds.
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadBare)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both sides must write the same text, or the comparison means nothing.
bool bareLinesMatch() {
    const TWave& w = spectrum();
    const StringList& ours = savedLines();
    // The check stops at the first line that differs and prints both versions, so the mismatch can
    // be seen before any timing is done.
    for (int i = 0; i < kPoints; ++i) {
        std::string line;
        appendBare(line, w.X[i]);
        line += '\t';
        appendBare(line, w.Y[i]);
        if (line != ours[std::size_t(i)]) {
            const std::string message = "line " + std::to_string(i) + " differs: ours \"" +
                                        ours[std::size_t(i)] + "\", bare \"" + line + "\"\n";
            std::fputs(message.c_str(), stderr);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // On a mismatch the program exits with 1 and nothing is timed.
    if (!bareLinesMatch())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // seconds is keyed by benchmark name. The ratios are printed only when all four ran, which a
    // name filter can prevent.
    auto& s = reporter.seconds;
    if (s.count("BM_WriteOurs") && s.count("BM_WriteBare") && s.count("BM_ReadOurs") &&
        s.count("BM_ReadBare")) {
        // A ratio above 1 means the wave code is slower. For example, 300 ms against 150 ms prints
        // 2.00. The target is text only, and the exit code stays 0.
        const std::string summary =
            "write ratio: " + ordexa::formatFixed(s["BM_WriteOurs"] / s["BM_WriteBare"], 2) +
            ", read ratio: " + ordexa::formatFixed(s["BM_ReadOurs"] / s["BM_ReadBare"], 2) +
            " (target <= 2)\n";
        std::fputs(summary.c_str(), stdout);
    }
    return 0;
}
