// A Full Pizza image of 1024 x 1024 pixels from a 89 x 360 diffraction map: one redraw that reads the
// grid through the pixel map built once (the image view's redraw after a change of values), against
// the per-pixel path that maps every pixel and interpolates it on its own, in the same run. Prints
// the time per redraw and the ratio at the end, by wall clock and by processor time.
#include "RatioReporter.h"
#include "data/XPD.h"
#include "data/XPDImage.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace ordexa;

constexpr int kSide = 1024;

// Polar 0..88, azimuth 0..359 in steps of 1, a six-fold pattern of forward-scattering spots.
TXPD& scan() {
    static const std::unique_ptr<TXPD> x = [] {
        auto s = std::make_unique<TXPD>();
        auto region = std::make_unique<TXPSRegion>();
        region->DispData.X = {0, 1};
        region->DispData.Y = {0, 0};
        s->addChild(std::move(region));
        s->polStart = 0;
        s->polEnd = 88;
        s->polStep = 1;
        s->azStart = 0;
        s->azEnd = 359;
        s->azStep = 1;
        s->CreateDataSpace();
        for (int p = 0; p < s->getWaveCount(); ++p)
            for (int a = 0; a < s->getWaveCount(p); ++a) {
                auto w = TWave::createCopy(&s->getRegion(0)->DispData);
                w->area = 1 + std::cos(6 * a / 57.29577951308232) * std::exp(-std::pow((p - 35) / 12.0, 2));
                s->Waves[std::size_t(p)][std::size_t(a)][0] = std::move(w);
            }
        s->setFrmVar(frPlot, ipPizza);
        s->setFrmVar(frRW, 0);
        s->setFrmVar(frAz2, 359);
        return s;
    }();
    return *x;
}

void BM_RedrawWithMap(benchmark::State& state) {
    TXPD& x = scan();
    const TImageParams p = TImageParams::fromItem(x);
    const TImageGeometry g(x, p, kSide, kSide);
    const TImagePixelMap map(x, g, p);
    std::vector<std::vector<float>> rows;
    for (auto _ : state) {
        map.apply(TImagePixelMap::readGrid(x), rows);
        benchmark::DoNotOptimize(rows.data());
    }
}

// The part of a redraw that reads the grid's point values.
void BM_ReadGrid(benchmark::State& state) {
    TXPD& x = scan();
    for (auto _ : state) {
        const TImagePixelMap::Grid grid = TImagePixelMap::readGrid(x);
        benchmark::DoNotOptimize(grid.values.data());
    }
}

void BM_BuildMap(benchmark::State& state) {
    TXPD& x = scan();
    const TImageParams p = TImageParams::fromItem(x);
    const TImageGeometry g(x, p, kSide, kSide);
    for (auto _ : state) {
        TImagePixelMap map(x, g, p);
        benchmark::DoNotOptimize(&map);
    }
}

void BM_RedrawPerPixel(benchmark::State& state) {
    TXPD& x = scan();
    const TImageParams p = TImageParams::fromItem(x);
    const TImageGeometry g(x, p, kSide, kSide);
    std::vector<std::vector<float>> rows(kSide, std::vector<float>(kSide));
    for (auto _ : state) {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                const TPixelSample s = g.sample(c, r);
                double v = s.valid ? x.interpolateArea(s.polar, s.azimuth, 0, p.interpolation) : std::nan("");
                v /= std::pow(std::cos(s.polar * 3.141 / 180), p.polComp);
                rows[std::size_t(r)][std::size_t(c)] = float(v);
            }
        benchmark::DoNotOptimize(rows.data());
    }
}

// The redraw shares its rows out among the cores: its processor time is the whole process's.
BENCHMARK(BM_RedrawWithMap)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(BM_ReadGrid)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BuildMap)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RedrawPerPixel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both paths must give the same picture, or the comparison means nothing. Prints the largest
// difference, relative to the larger of 1 and the per-pixel value.
bool pathsAgree() {
    TXPD& x = scan();
    const TImageParams p = TImageParams::fromItem(x);
    const TImageGeometry g(x, p, kSide, kSide);
    std::vector<std::vector<float>> rows;
    TImagePixelMap(x, g, p).apply(TImagePixelMap::readGrid(x), rows);
    double largest = 0;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const TPixelSample s = g.sample(c, r);
            double v = s.valid ? x.interpolateArea(s.polar, s.azimuth, 0, p.interpolation) : std::nan("");
            v /= std::pow(std::cos(s.polar * 3.141 / 180), p.polComp);
            const float got = rows[std::size_t(r)][std::size_t(c)];
            if (std::isnan(v) != std::isnan(got)) {
                std::fprintf(stderr, "pixel %d,%d: a value on one path only\n", c, r);
                return false;
            }
            if (!std::isnan(v))
                largest = std::max(largest, std::fabs(got - v) / std::max(1.0, std::fabs(v)));
        }
    std::printf("largest difference map / per-pixel: %.3g (of max(1, |value|))\n", largest);
    // The map evaluates the pixels in single precision: the values agree to that precision.
    return largest <= 1e-6;
}

} // namespace

int main(int argc, char** argv) {
    if (!pathsAgree())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Processor time as well: on a shared machine the wall clock counts the other programs too.
    auto& s = reporter.seconds;
    auto& cpu = reporter.cpuSeconds;
    if (s.count("BM_RedrawWithMap") && s.count("BM_RedrawPerPixel")) {
        const std::string summary =
            "redraw with map: " + formatFixed(s["BM_RedrawWithMap"] * 1e3, 2) + " ms real, " +
            formatFixed(cpu["BM_RedrawWithMap"] * 1e3, 2) + " ms processor (target <= 2); per-pixel / map ratio: " +
            formatFixed(s["BM_RedrawPerPixel"] / s["BM_RedrawWithMap"], 1) + " real, " +
            formatFixed(cpu["BM_RedrawPerPixel"] / cpu["BM_RedrawWithMap"], 1) + " processor (target >= 10)\n";
        std::fputs(summary.c_str(), stdout);
    }
    return 0;
}
