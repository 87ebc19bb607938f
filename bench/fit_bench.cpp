// The fit engine on the standard problem: 10 Voigt peaks and a straight line on 2,000 points, 42 free
// coefficients, seeded noise, one perturbed start; then a larger one, 20 peaks on 5,000 points (82 free).
// Our methods run side by side with two peers on the same data and the same start, in the same run
// (the quad method and the simplex on the standard problem only: they take seconds):
//   cfityk (fityk, Levenberg-Marquardt): wall time of the script with "fit" minus the same script
//       without it, so that start-up and reading the data are left out; the best of seven;
//   lmfit (leastsq) under /usr/bin/python3: timed inside Python around Model.fit.
// Our Levenberg-Marquardt is timed as the best of seven runs. Against cfityk the bench also gives the
// ratio of processor times (our fitting thread's; cfityk's user and system time, fit minus no fit, best
// of seven each): on a loaded machine the wall times swing with the load, the processor times far less.
// Besides the times, the bench prints how far our final chi^2 lies from the best peer's and how our
// standard errors compare with lmfit's.
// Each reports its final chi^2 (plain sum of squared residuals). A missing peer is reported as such;
// our own figures come regardless. The data file and the peer scripts are written to a temporary folder
// that is removed at the end.
//
// The Voigt profile here is the standard one (area A, Lorentzian FWHM wL, Gaussian FWHM wG). The peers
// take it as lmfit VoigtModel(amplitude = A, sigma = wG / (2 sqrt(2 ln 2)), gamma = wL / 2) and fityk
// VoigtA(area = A, gwidth = sqrt(2) sigma, shape = gamma / gwidth).
//
// Usage: fit_bench [--keep | --lm-only [PEAKS] | --lm-times [PEAKS]]
//   --keep     leaves the temporary folder and prints its path
//   --lm-only  runs our Levenberg-Marquardt alone, once per problem, and prints its chi^2 and steps:
//              for a profiler (valgrind --tool=callgrind counts instructions, steady under load)
//   --lm-times runs it alone 21 times per problem and prints the least wall and thread CPU time: on a
//              loaded machine the CPU time varies far less than the wall time
//   PEAKS      10 or 20: that problem alone
#include "waves/Wave.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "fitting/Fit.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"

#include "PeerProcess.h"
#include "VoigtProblem.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ordexa;
using namespace ordexa::bench;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The standard problem and a larger one.
constexpr Problem kProblems[] = {{10, 2000, 0.05}, {20, 5000, 0.04}};
const double kFwhmToSigma = 1 / (2 * std::sqrt(2 * std::log(2.0)));

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// User and system time of the child processes waited for so far.
double childrenCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    auto secs = [](const timeval& v) { return double(v.tv_sec) + 1e-6 * double(v.tv_usec); };
    return secs(u.ru_utime) + secs(u.ru_stime);
}

struct Result {
    bool ran = false;
    std::string note;
    double time = NAN;
    // Processor time (ours: the fitting thread's; cfityk's: the process's, user and system), best of
    // the same runs; NAN where not measured.
    double cpu = NAN;
    double chi2 = NAN;
    std::string steps;
    // Standard errors and final values in model order (k, q, then pos, area, lwid, gwid per peak);
    // empty when none.
    std::vector<double> errors;
    std::vector<double> values;
};

enum class Method { quad, simplex, lm };

// Runs of a few milliseconds jitter by a millisecond or two on a shared machine; the best of seven
// (ours and cfityk's alike) makes the ratio repeatable.
constexpr int kFastRuns = 7;

Result runOurs(const Problem& pr, const TWave& data, Method method) {
    Result r;
    // The best of kFastRuns runs for the fast method, as for cfityk; one run for the slow ones.
    const int runs = method == Method::lm ? kFastRuns : 1;
    r.time = INFINITY;
    r.cpu = INFINITY;
    TFitOutcome outcome = TFitOutcome::none;
    for (int run = 0; run < runs; ++run) {
        auto model = makeModel(startValues(pr));
        TFit fit(model.get());
        const double c0 = threadCpuSeconds();
        const auto t0 = Clock::now();
        outcome = method == Method::simplex ? fit.fitSimplex(&data)
                  : method == Method::lm    ? fit.fitLM(&data)
                                            : fit.fit(&data);
        const auto t1 = Clock::now();
        r.time = std::min(r.time, seconds(t0, t1));
        r.cpu = std::min(r.cpu, threadCpuSeconds() - c0);
        r.chi2 = fit.err;
        r.steps = std::to_string(fit.iteration) + (method == Method::simplex ? " iterations" : " steps");
        r.errors.clear();
        if (method == Method::lm)
            for (const TCoefError& e : fit.uncertainty.coef)
                r.errors.push_back(e.error);
    }
    r.ran = true;
    r.note = outcome == TFitOutcome::converged   ? "converged"
             : outcome == TFitOutcome::stepLimit ? "step limit"
                                                 : "other end";
    return r;
}

Result runLmfit(const Problem& pr, const fs::path& dir) {
    Result r;
    const char* python = "/usr/bin/python3";
    if (::access(python, X_OK) != 0) {
        r.note = "peer not installed: /usr/bin/python3";
        return r;
    }
    int status = 0;
    capture(std::string(python) + " -c 'import lmfit' 2>/dev/null", status);
    if (status != 0) {
        r.note = "peer not installed: lmfit (apt-get install python3-lmfit)";
        return r;
    }
    const Start s = startValues(pr);
    std::string script =
        "import sys, time\nimport numpy as np\nfrom lmfit.models import VoigtModel, LinearModel\n"
        "x, y = np.loadtxt(sys.argv[1], unpack=True)\n"
        "model = LinearModel(prefix='b_')\n"
        "for i in range(" +
        std::to_string(pr.peaks) +
        "):\n    model = model + VoigtModel(prefix='p%d_' % i)\n"
        "pars = model.make_params()\n"
        "pars['b_slope'].set(value=" +
        num(s.k) + ")\npars['b_intercept'].set(value=" + num(s.q) + ")\nstart = [\n";
    for (const Peak& p : s.peaks)
        script += "    (" + num(p.pos) + ", " + num(p.area) + ", " + num(p.gwid * kFwhmToSigma) + ", " +
                  num(p.lwid / 2) + "),\n";
    script += "]\n"
              "for i, (c, a, sg, gm) in enumerate(start):\n"
              "    pars['p%d_center' % i].set(value=c)\n"
              "    pars['p%d_amplitude' % i].set(value=a, min=0)\n"
              "    pars['p%d_sigma' % i].set(value=sg, min=1e-6)\n"
              "    pars['p%d_gamma' % i].set(value=gm, min=0, vary=True, expr='')\n"
              "nfree = sum(1 for p in pars.values() if p.vary and not p.expr)\n"
              "t0 = time.perf_counter()\n"
              "result = model.fit(y, pars, x=x)\n"
              "t1 = time.perf_counter()\n"
              "print('time %.9g' % (t1 - t0))\n"
              "print('chi2 %.17g' % result.chisqr)\n"
              "print('nfev %d' % result.nfev)\n"
              "print('nfree %d' % nfree)\n"
              "names = ['b_slope', 'b_intercept']\n"
              "for i in range(len(start)):\n"
              "    names += ['p%d_center' % i, 'p%d_amplitude' % i, 'p%d_gamma' % i, 'p%d_sigma' % i]\n"
              "for j, n in enumerate(names):\n"
              "    e = result.params[n].stderr\n"
              "    print('se%d %.17g' % (j, e if e is not None else float('nan')))\n"
              "    print('val%d %.17g' % (j, result.params[n].value))\n";
    const fs::path file = dir / "lmfit_fit.py";
    writeFile(file, script);
    const std::string out =
        capture(std::string(python) + " " + quoted(file) + " " + quoted(dir / "data.txt") + " 2>&1", status);
    double nfev = 0, nfree = 0;
    if (status != 0 || !valueAfter(out, "time", r.time) || !valueAfter(out, "chi2", r.chi2)) {
        r.note = "peer failed: " + out.substr(0, 300);
        return r;
    }
    valueAfter(out, "nfev", nfev);
    valueAfter(out, "nfree", nfree);
    // lmfit's gamma is half the Lorentzian FWHM, its sigma the Gaussian FWHM times kFwhmToSigma.
    for (int j = 0; j < 2 + 4 * pr.peaks; ++j) {
        double e = NAN;
        valueAfter(out, "se" + std::to_string(j), e);
        const int role = j < 2 ? -1 : (j - 2) % 4;
        r.errors.push_back(role == 2 ? 2 * e : role == 3 ? e / kFwhmToSigma : e);
        double v = NAN;
        valueAfter(out, "val" + std::to_string(j), v);
        r.values.push_back(role == 2 ? 2 * v : role == 3 ? v / kFwhmToSigma : v);
    }
    r.ran = true;
    r.steps = std::to_string(long(nfev)) + " evaluations";
    r.note = std::to_string(long(nfree)) + " free";
    return r;
}

Result runFityk(const Problem& pr, const fs::path& dir) {
    Result r;
    int status = 0;
    capture("command -v cfityk >/dev/null 2>&1", status);
    if (status != 0) {
        r.note = "peer not installed: cfityk (apt-get install fityk)";
        return r;
    }
    const Start s = startValues(pr);
    // Unit weights (fityk's default would weight by 1/sqrt(y)); the sum of squares printed at the end.
    std::string head = "set default_sigma = one\nset numeric_format = '%.17g'\n@0 < " +
                       quoted(dir / "data.txt") + "\nF += Linear(~" + num(s.q) + ", ~" + num(s.k) + ")\n";
    for (const Peak& p : s.peaks) {
        const double gwidth = std::sqrt(2.0) * p.gwid * kFwhmToSigma;
        head += "F += VoigtA(~" + num(p.area) + ", ~" + num(p.pos) + ", ~" + num(gwidth) + ", ~" +
                num(p.lwid / 2 / gwidth) + ")\n";
    }
    const std::string tail = "print sum((y-F(x))^2)\n";
    const fs::path withFit = dir / "fityk_fit.fit";
    const fs::path withoutFit = dir / "fityk_nofit.fit";
    writeFile(withFit, head + "fit\n" + tail);
    writeFile(withoutFit, head + tail);

    // The best of kFastRuns runs each, to damp process start-up noise; wall and processor time.
    auto timed = [&](const fs::path& script, std::string& out, double& cpu) {
        double best = INFINITY;
        cpu = INFINITY;
        for (int i = 0; i < kFastRuns; ++i) {
            const double c0 = childrenCpuSeconds();
            const auto t0 = Clock::now();
            out = capture("cfityk -n -q -I " + quoted(script) + " 2>&1", status);
            best = std::min(best, seconds(t0, Clock::now()));
            cpu = std::min(cpu, childrenCpuSeconds() - c0);
        }
        return best;
    };
    std::string outFit, outNoFit;
    double cpuFit = NAN, cpuNoFit = NAN;
    const double tFit = timed(withFit, outFit, cpuFit);
    const double tNoFit = timed(withoutFit, outNoFit, cpuNoFit);
    // The last line printed is the sum of squares.
    std::string last;
    const std::size_t end = outFit.find_last_not_of("\r\n");
    if (end != std::string::npos) {
        const std::size_t newline = outFit.rfind('\n', end);
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        last = outFit.substr(begin, end + 1 - begin);
    }
    if (status != 0 || !tryParseDouble(last, r.chi2)) {
        r.note = "peer failed: " + outFit.substr(0, 300);
        return r;
    }
    r.ran = true;
    r.time = tFit - tNoFit;
    r.cpu = cpuFit - cpuNoFit;
    const std::size_t ev = outFit.find(" evaluations");
    if (ev != std::string::npos) {
        const std::size_t from = outFit.rfind(' ', ev - 1);
        r.steps = outFit.substr(from + 1, ev - from - 1) + " evaluations";
    }
    r.note = "Levenberg-Marquardt";
    return r;
}

void printRow(const char* name, const Result& r) {
    if (!r.ran) {
        std::printf("%-18s %s\n", name, r.note.c_str());
        return;
    }
    // To the microsecond: the fast fits take a few milliseconds.
    std::printf("%-18s %10.6f %16.6f   %-18s %s\n", name, r.time, r.chi2, r.steps.c_str(), r.note.c_str());
}

void printRatio(const char* what, const Result& a, const Result& b) {
    if (a.ran && b.ran && std::isfinite(a.cpu) && std::isfinite(b.cpu))
        std::printf("  %-26s time %8.3f   chi2 %8.4f   processor time %8.3f\n", what, a.time / b.time,
                    a.chi2 / b.chi2, a.cpu / b.cpu);
    else if (a.ran && b.ran)
        std::printf("  %-26s time %8.3f   chi2 %8.4f\n", what, a.time / b.time, a.chi2 / b.chi2);
    else
        std::printf("  %-26s (peer not available)\n", what);
}

// The largest relative difference between our standard errors and the peer's.
double errorAgreement(const Result& ours, const Result& peer) {
    if (ours.errors.size() != peer.errors.size() || ours.errors.empty())
        return NAN;
    double worst = 0;
    for (std::size_t j = 0; j < ours.errors.size(); ++j)
        worst = std::max(worst, std::fabs(ours.errors[j] / peer.errors[j] - 1));
    return worst;
}

void runProblem(const Problem& pr, const fs::path& dir, bool withSlowMethods) {
    const TWave data = makeData(pr);
    std::string text;
    for (int i = 0; i < data.N(); ++i)
        text += num(data.X[std::size_t(i)]) + " " + num(data.Y[std::size_t(i)]) + "\n";
    writeFile(dir / "data.txt", text);

    std::printf("fit benchmark: %d Voigt peaks + a line on %d points, %d free coefficients, noise sigma %g\n",
                pr.peaks, pr.points, 2 + 4 * pr.peaks, kSigma);
    std::printf("noise floor N*sigma^2 = %.1f (the chi2 a perfect fit reaches on average)\n\n",
                pr.points * kSigma * kSigma);
    std::printf("%-18s %10s %16s   %-18s %s\n", "method", "time [s]", "chi2", "work", "end");
    const Result lm = runOurs(pr, data, Method::lm);
    printRow("ours lm", lm);
    Result quad, simplex;
    if (withSlowMethods) {
        quad = runOurs(pr, data, Method::quad);
        printRow("ours quad", quad);
        simplex = runOurs(pr, data, Method::simplex);
        printRow("ours simplex", simplex);
    }
    const Result fityk = runFityk(pr, dir);
    printRow("cfityk", fityk);
    const Result lmfit = runLmfit(pr, dir);
    printRow("lmfit", lmfit);

    std::printf("\nratios (ours / peer; time above 1 = slower, chi2 above 1 = worse fit):\n");
    printRatio("lm / cfityk", lm, fityk);
    printRatio("lm / lmfit", lm, lmfit);
    if (withSlowMethods) {
        printRatio("quad / cfityk", quad, fityk);
        printRatio("quad / lmfit", quad, lmfit);
        printRatio("simplex / cfityk", simplex, fityk);
        printRatio("simplex / lmfit", simplex, lmfit);
    }
    double best = INFINITY;
    for (const Result* peer : {&fityk, &lmfit})
        if (peer->ran)
            best = std::min(best, peer->chi2);
    if (std::isfinite(best))
        std::printf("  lm chi2 - best peer chi2: %.6g (relative %.3g)\n", lm.chi2 - best,
                    (lm.chi2 - best) / best);
    // The peers fit the exact Voigt profile, we fit Humlicek's approximation: their chi2 belongs to
    // another function. Our function at lmfit's coefficients compares like with like.
    if (lmfit.values.size() == std::size_t(2 + 4 * pr.peaks)) {
        Start s{lmfit.values[0], lmfit.values[1], {}};
        for (int i = 0; i < pr.peaks; ++i) {
            const double* v = &lmfit.values[std::size_t(2 + 4 * i)];
            s.peaks.push_back({v[0], v[1], v[2], v[3]});
        }
        auto model = makeModel(s);
        model->update(&data, -1);
        TFit at(model.get());
        const double there = at.getError(&data);
        std::printf(
            "  our profile at lmfit's coefficients: chi2 %.9f; lm chi2 - that: %.6g (relative %.3g)\n", there,
            lm.chi2 - there, (lm.chi2 - there) / there);
    }
    const double agreement = errorAgreement(lm, lmfit);
    if (std::isfinite(agreement))
        std::printf("  standard errors lm vs lmfit: largest relative difference %.3g %%\n", 100 * agreement);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    const int onlyPeaks = argc > 2 ? std::atoi(argv[2]) : 0;
    auto chosen = [&](const Problem& pr) { return onlyPeaks == 0 || pr.peaks == onlyPeaks; };
    if (option == "--lm-only") {
        for (const Problem& pr : kProblems) {
            if (!chosen(pr))
                continue;
            const TWave data = makeData(pr);
            auto model = makeModel(startValues(pr));
            TFit fit(model.get());
            fit.fitLM(&data);
            std::printf("%d Voigt peaks on %d points: chi2 %.9f, %d steps\n", pr.peaks, pr.points, fit.err,
                        fit.iteration);
        }
        return 0;
    }
    if (option == "--lm-times") {
        for (const Problem& pr : kProblems) {
            if (!chosen(pr))
                continue;
            const TWave data = makeData(pr);
            double wall = INFINITY, cpu = INFINITY, chi2 = 0;
            for (int run = 0; run < 21; ++run) {
                auto model = makeModel(startValues(pr));
                TFit fit(model.get());
                const double c0 = threadCpuSeconds();
                const auto t0 = Clock::now();
                fit.fitLM(&data);
                const auto t1 = Clock::now();
                wall = std::min(wall, seconds(t0, t1));
                cpu = std::min(cpu, threadCpuSeconds() - c0);
                chi2 = fit.err;
            }
            std::printf("%d Voigt peaks on %d points: chi2 %.9f, least of 21: wall %.3f ms, cpu %.3f ms\n", pr.peaks,
                        pr.points, chi2, 1e3 * wall, 1e3 * cpu);
        }
        return 0;
    }
    const bool keep = option == "--keep";
    std::string pattern = (fs::temp_directory_path() / "ordexa-fitbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "fit_bench: cannot create a temporary folder\n");
        return 1;
    }
    const fs::path dir = pattern;
    // The quad method and the simplex take seconds on the larger problem and run on the first only.
    bool first = true;
    for (const Problem& pr : kProblems) {
        runProblem(pr, dir, first);
        first = false;
    }

    if (keep) {
        std::printf("scripts and data kept in %s\n", dir.c_str());
    } else {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return 0;
}
