// Curve evaluation costs. Every figure is a ratio against a reference measured in the same run:
//   - per-point cost of each shape's getY (or getYbyIndex for the cached kinds) over 1,000 points,
//     against a bare loop of one std::exp per point;
//   - a model of 5 Voigt peaks and a Shirley background evaluated once on 1,000 points, against the
//     same exp loop;
//   - the Gauss-convolved shape (L°G) rebuilt on 1,000 points with and without skipping kernel taps
//     that are exactly zero;
//   - the Tougaard integral rebuilt after a change of C (what every evaluation costs while a fit varies
//     C or D; with C and D fixed it is built once per data), with and without its slopes, on 1,000 and
//     4,000 points: O(n^2), reported per data point against one std::exp.
// Operator new is counted: every evaluation loop must report 0 allocations.
#include "waves/Wave.h"
#include "fitting/CurveCustom.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The counting operator new below forwards to malloc; GCC cannot see that the matching delete
// forwards to free and warns at every inlined delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long long> allocations{0};
} // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace ordexa;

constexpr int kPoints = 1000;

// 1,000 points of an XPS region: binding energies 280..300 eV, a C 1s-like group of peaks on a step.
const TWave& data() {
    static const TWave wave = [] {
        TWave w(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            const double x = 280 + i * 0.02;
            w.X[std::size_t(i)] = x;
            w.Y[std::size_t(i)] = 200 + 300 / (1 + std::exp((x - 287) * 2)) +
                                  5000 * std::exp(-std::pow((x - 284.8) / 0.6, 2)) +
                                  1500 * std::exp(-std::pow((x - 286.4) / 0.7, 2));
        }
        return w;
    }();
    return wave;
}

void record(benchmark::State& state, long long allocs) {
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["allocs/iter"] = double(allocs) / double(state.iterations());
}

void BM_ExpReference(benchmark::State& state) {
    const TWave& d = data();
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i)
            sum += std::exp(-d.X[std::size_t(i)] * 1e-3);
        benchmark::DoNotOptimize(sum);
    }
    record(state, 0);
}
BENCHMARK(BM_ExpReference)->Name("reference/exp per point");

template <typename MakeCurve> void perPoint(benchmark::State& state, MakeCurve make, bool byIndex) {
    std::unique_ptr<TCurve> curve = make();
    curve->update(&data(), -1);
    const TWave& d = data();
    // The first evaluation of a freshly compiled formula builds the parser's byte code; count
    // only what the fit's repeated evaluations cost.
    benchmark::DoNotOptimize(curve->getY(d.X[0]));
    const long long before = allocations.load();
    double sum = 0;
    for (auto _ : state) {
        if (byIndex)
            for (int i = 0; i < kPoints; ++i)
                sum += curve->getYbyIndex(i);
        else
            for (int i = 0; i < kPoints; ++i)
                sum += curve->getY(d.X[std::size_t(i)]);
        benchmark::DoNotOptimize(sum);
    }
    record(state, allocations.load() - before);
}

template <typename T> std::unique_ptr<TCurve> shapeAt(std::vector<double> coefs) {
    auto c = std::make_unique<T>();
    c->coefs = std::move(coefs);
    return c;
}

std::unique_ptr<TCurve> varAt(int typ, std::vector<double> coefs, TAxis axis = axisBind) {
    auto c = std::make_unique<TCurveVar>(typ, axis);
    for (std::size_t j = 0; j < coefs.size(); ++j)
        c->coefs[j] = coefs[j];
    return c;
}

void registerShapes() {
    struct Entry {
        const char* name;
        std::function<std::unique_ptr<TCurve>()> make;
        bool byIndex;
    };
    const std::vector<Entry> entries = {
        {"Lorenz",
         [] {
             return shapeAt<TCurveLorenz>({285, 100, 1});
         },
         false},
        {"Gauss",
         [] {
             return shapeAt<TCurveGauss>({285, 100, 1});
         },
         false},
        {"G+L",
         [] {
             return shapeAt<TCurveGLSum>({285, 100, 1, 50, 1});
         },
         false},
        {"G*L",
         [] {
             return shapeAt<TCurveGLProd>({285, 100, 1, 0.3});
         },
         false},
        {"Linear",
         [] {
             return shapeAt<TCurveLinear>({2, 1});
         },
         false},
        {"Voigt",
         [] {
             return varAt(curvekind::voigt, {285, 100, 0.3, 0.8});
         },
         false},
        {"D-S",
         [] {
             return varAt(curvekind::doniachSunjic, {285, 100, 0.5, 0.1});
         },
         false},
        {"2xG*L",
         [] {
             return varAt(curvekind::doubletGL, {285, 100, 1, 0.3, 1.2, 2});
         },
         false},
        {"2xVoigt",
         [] {
             return varAt(curvekind::doubletVoigt, {285, 100, 0.3, 0.8, 1.2, 2});
         },
         false},
        {"FermiEdge",
         [] {
             return varAt(curvekind::fermiEdgeB, {290, 0.2, 0});
         },
         false},
        {"Linear_B (index)",
         [] {
             return varAt(curvekind::linear, {1, 2});
         },
         true},
        {"Shirley (index)",
         [] {
             return varAt(curvekind::shirleyB, {0, 1});
         },
         true},
        {"Shirley (getY, interpolated)",
         [] {
             return varAt(curvekind::shirleyB, {0, 1});
         },
         false},
        {"Tougaard (index)",
         [] {
             return varAt(curvekind::tougaard, {2866, 1643});
         },
         true},
        {"ShirleyActive (index)",
         [] {
             return varAt(curvekind::shirleyActive, {10, 0.05});
         },
         true},
        {"L°G (index)",
         [] {
             return varAt(curvekind::lorentzGauss, {285, 100, 0.5, 0.4});
         },
         true},
        {"L°G (getY, interpolated)",
         [] {
             return varAt(curvekind::lorentzGauss, {285, 100, 0.5, 0.4});
         },
         false},
        {"custom gauss",
         [] {
             auto c = std::make_unique<TCurveCustom>("gauss", std::vector<std::string>{"pos", "amp", "wid"},
                                                     "amp*gauss(x-pos,wid)");
             c->coefs = {285, 100, 1};
             return std::unique_ptr<TCurve>(std::move(c));
         },
         false},
    };
    for (const auto& e : entries) {
        auto make = e.make;
        const bool byIndex = e.byIndex;
        benchmark::RegisterBenchmark((std::string("per point/") + e.name).c_str(),
                                     [make, byIndex](benchmark::State& s) { perPoint(s, make, byIndex); });
    }
}

// Five Voigt peaks and a Shirley background, summed point by point as a fit's cost evaluation does.
void BM_Model(benchmark::State& state) {
    std::vector<std::unique_ptr<TCurveVar>> parts;
    const double centres[] = {283.5, 284.8, 285.6, 286.4, 288.9};
    for (double c : centres) {
        auto v = std::make_unique<TCurveVar>(curvekind::voigt);
        v->coefs = {c, 3000, 0.3, 0.8};
        parts.push_back(std::move(v));
    }
    auto shirley = std::make_unique<TCurveVar>(curvekind::shirleyB, axisBind);
    parts.push_back(std::move(shirley));
    for (auto& p : parts)
        p->update(&data(), -1);
    const long long before = allocations.load();
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPoints; ++i) {
            double y = 0;
            for (auto& p : parts)
                y += p->getYbyIndex(i);
            const double r = data().Y[std::size_t(i)] - y;
            sum += r * r;
        }
        benchmark::DoNotOptimize(sum);
    }
    record(state, allocations.load() - before);
}
BENCHMARK(BM_Model)->Name("model/5 Voigt + Shirley, 1000 points, one evaluation");

// The L°G cache rebuilt as a fit does after a change of all coefficients: shape, kernel and
// convolution, on 1,000 points 0.02 eV apart. The kernel (2,001 taps) is exactly zero beyond about
// 16.4 FWHM from its centre: for gwid 0.1 eV about 165 taps are non-zero, for gwid 0.4 eV about 657.
void convolved(benchmark::State& state, double gwid, bool skip) {
    TCurveVar c(curvekind::lorentzGauss, axisBind);
    c.coefs = {285, 100, 0.5, gwid};
    c.setSkipZeroTaps(skip);
    c.update(&data(), -1);
    const long long before = allocations.load();
    for (auto _ : state) {
        c.update(nullptr, -1);
        benchmark::DoNotOptimize(c.wave.Y.data());
    }
    record(state, allocations.load() - before);
}
BENCHMARK_CAPTURE(convolved, all01, 0.1, false)->Name("L°G update, gwid 0.1/all taps");
BENCHMARK_CAPTURE(convolved, skip01, 0.1, true)->Name("L°G update, gwid 0.1/skip zero taps");
BENCHMARK_CAPTURE(convolved, all04, 0.4, false)->Name("L°G update, gwid 0.4/all taps");
BENCHMARK_CAPTURE(convolved, skip04, 0.4, true)->Name("L°G update, gwid 0.4/skip zero taps");

// n points of the same region at a finer or coarser step.
TWave regionOf(int n) {
    TWave w(n);
    for (int i = 0; i < n; ++i) {
        w.X[std::size_t(i)] = 280 + i * 20.0 / n;
        w.Y[std::size_t(i)] = 100 + 1000 * std::exp(-std::pow((w.X[std::size_t(i)] - 285) / 0.8, 2));
    }
    return w;
}

void tougaardRebuild(benchmark::State& state, int typ, bool slopes, int n) {
    const TWave w = regionOf(n);
    TCurveVar c(typ, axisBind);
    c.coefFix[1] = false;
    c.update(&w, -1);
    std::vector<double> d(std::size_t(c.coefCount));
    const double C = c.coefs[1];
    long long k = 0;
    const long long before = allocations.load();
    for (auto _ : state) {
        c.coefs[1] = C + double(++k % 2);
        c.update(nullptr, 1);
        if (slopes)
            c.getDerivatives(w.X[0], 0, d.data());
        benchmark::DoNotOptimize(c.getYbyIndex(0));
    }
    record(state, allocations.load() - before);
}
std::map<std::string, int> lossPoints;
void registerLoss() {
    for (int n : {1000, 4000})
        for (bool slopes : {false, true})
            for (int typ : {curvekind::tougaard, curvekind::tougaard3}) {
                const std::string name = std::string("loss/") + (typ == curvekind::tougaard ? "Tougaard" : "Tougaard3") +
                                         " rebuilt" + (slopes ? " with slopes" : "") + ", " +
                                         std::to_string(n) + " points";
                lossPoints[name] = n;
                benchmark::RegisterBenchmark(name.c_str(), [typ, slopes, n](benchmark::State& s) {
                    tougaardRebuild(s, typ, slopes, n);
                });
            }
}

// Collects the per-iteration times to print the ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double ref = times_["reference/exp per point"];
        std::printf("\nCost per point relative to one std::exp (same run):\n");
        for (const auto& [name, t] : times_)
            if (name.rfind("per point/", 0) == 0 || name.rfind("model/", 0) == 0)
                std::printf("  %-55s %7.2f\n", name.c_str(), t / ref);
        // The reference loop takes kPoints exps.
        std::printf("\nLoss integral rebuilt, per data point relative to one std::exp (same run):\n");
        for (const auto& [name, n] : lossPoints)
            std::printf("  %-55s %7.2f\n", name.c_str(), times_[name] * kPoints / (ref * n));
        for (const char* w : {"0.1", "0.4"}) {
            const std::string base = std::string("L°G update, gwid ") + w;
            const double full = times_[base + "/all taps"], skip = times_[base + "/skip zero taps"];
            if (skip > 0)
                std::printf("%s eV: all taps / skipping zero taps = %.1fx\n", base.c_str(), full / skip);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    registerShapes();
    registerLoss();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
