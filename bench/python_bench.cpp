// The Python module against the calls it wraps, in the same run:
//   fit   ordexa.fit(region, model, method="lm") on the standard problem (10 Voigt peaks and a line on
//         2,000 points, 42 free coefficients, fit_bench's) vs TWorkspace::fitRegion on the same region
//         file with the same model file: the best of 7 fits each, wall and the calling thread's
//         processor time, in three alternating rounds;
//   open  ordexa.open of the ~200 MB document (document_bench's) in a fresh interpreter vs the whole
//         run of `ordexa-cli tree` on it: the best of 3 each, alternating; wall and processor time
//         (Python's: the process's during the call; the CLI's: the child's user and system time).
// Both sides run with the same settings (this process's XDG folders). On a loaded machine the
// processor times are the steadier figure.
// Usage: python_bench [REGIONS POINTS]   (the document's size; defaults 155 regions of 30,000 points)
#include "BareWork.h"
#include "BenchDocument.h"
#include "PeerProcess.h"
#include "TestPaths.h"
#include "VoigtProblem.h"
#include "context/CoreContext.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace ordexa;
using namespace ordexa::bench;
namespace fs = std::filesystem;

namespace {

struct Best {
    double wall = INFINITY;
    double cpu = INFINITY;
    void take(double w, double c) {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

std::string pythonCommand(const fs::path& script, const std::string& args) {
    return "PYTHONPATH=" + quoted(test::buildTree() / "python") + " " + ORDEXA_PYTHON + " " + quoted(script) +
           " " + args;
}

// A run of a Python script that prints "wall W", "cpu C" (and more); false when it failed.
bool runPython(const std::string& command, Best& best, double* chi2 = nullptr) {
    int status = 0;
    const std::string out = capture(command, status);
    double wall = 0, cpu = 0;
    if (status != 0 || !valueAfter(out, "wall", wall) || !valueAfter(out, "cpu", cpu)) {
        std::fprintf(stderr, "python_bench: %s failed:\n%s\n", command.c_str(), out.c_str());
        return false;
    }
    best.take(wall, cpu);
    if (chi2)
        valueAfter(out, "chi2", *chi2);
    return true;
}

constexpr int kFits = 7;

const char* const kFitScript = "import sys, time\n"
                               "import ordexa\n"
                               "path, model, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])\n"
                               "wall = cpu = float('inf')\n"
                               "for run in range(runs):\n"
                               "    doc = ordexa.open(path)\n"
                               "    region = doc.root\n"
                               "    t0, c0 = time.perf_counter(), time.thread_time()\n"
                               "    result = ordexa.fit(region, model, method='lm')\n"
                               "    t1, c1 = time.perf_counter(), time.thread_time()\n"
                               "    wall, cpu = min(wall, t1 - t0), min(cpu, c1 - c0)\n"
                               "    doc.close()\n"
                               "print('wall', repr(wall))\n"
                               "print('cpu', repr(cpu))\n"
                               "print('chi2', repr(result.chi2))\n";

const char* const kOpenScript = "import sys, time\n"
                                "import ordexa\n"
                                "t0, c0 = time.perf_counter(), time.process_time()\n"
                                "doc = ordexa.open(sys.argv[1])\n"
                                "t1, c1 = time.perf_counter(), time.process_time()\n"
                                "print('wall', repr(t1 - t0))\n"
                                "print('cpu', repr(c1 - c0))\n"
                                "print('items', len(doc.items()))\n";

void benchFit(const fs::path& dir) {
    const Problem problem{10, 2000, 0.05};
    const fs::path regionFile = dir / "voigt10.xps";
    const fs::path modelFile = dir / "voigt10.fit";
    {
        TXPSRegion region;
        region.Title = "Voigt 10";
        region.DispData = makeData(problem);
        region.DispData.setFullRange();
        region.saveToTxtFile(regionFile);
        saveFitSettings(modelFile, *makeModel(startValues(problem)));
    }
    const fs::path script = dir / "fit.py";
    writeFile(script, kFitScript);

    CoreContext core(CoreRole::Batch);
    Best python, ours;
    double pythonChi2 = NAN, ourChi2 = NAN;
    for (int round = 0; round < 3; ++round) {
        if (!runPython(pythonCommand(script, quoted(regionFile) + " " + quoted(modelFile) + " " +
                                                 std::to_string(kFits)),
                       python, &pythonChi2))
            return;
        for (int run = 0; run < kFits; ++run) {
            TWorkspace workspace(core);
            auto& region = dynamic_cast<TXPSRegion&>(workspace.open(regionFile));
            TFitRequest request;
            request.method = &levenbergMarquardtFitMethod();
            request.modelFile = modelFile;
            const double c0 = threadCpuSeconds();
            const auto t0 = Clock::now();
            ourChi2 = workspace.fitRegion(region, request).result.chi2;
            ours.take(seconds(t0, Clock::now()), threadCpuSeconds() - c0);
        }
    }
    core.finish();
    std::printf("fit: 10 Voigt peaks + a line on 2,000 points, Levenberg-Marquardt, best of %d x 3\n", kFits);
    std::printf("  C++ (TWorkspace::fitRegion)  wall %.3f ms, cpu %.3f ms, chi2 %.9f\n", 1e3 * ours.wall,
                1e3 * ours.cpu, ourChi2);
    std::printf("  Python (ordexa.fit)          wall %.3f ms, cpu %.3f ms, chi2 %.9f\n", 1e3 * python.wall,
                1e3 * python.cpu, pythonChi2);
    std::printf("  ratio Python / C++: wall %.3f, cpu %.3f (goal: at most 1.1)\n", python.wall / ours.wall,
                python.cpu / ours.cpu);
}

// The whole run of `ordexa-cli tree FILE`, its output dropped.
bool runTree(const fs::path& file, Best& best) {
    const std::string cli = test::cliProgram();
    const std::string target = file.string();
    char* argv[] = {const_cast<char*>(cli.c_str()), const_cast<char*>("tree"), const_cast<char*>(target.c_str()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto t0 = Clock::now();
    const int spawned = posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double wall = seconds(t0, Clock::now());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "python_bench: ordexa-cli tree failed\n");
        return false;
    }
    auto secs = [](const timeval& v) { return double(v.tv_sec) + 1e-6 * double(v.tv_usec); };
    best.take(wall, secs(usage.ru_utime) + secs(usage.ru_stime));
    return true;
}

void benchOpen(const fs::path& dir, int regions, int points) {
    const fs::path file = dir / "big.exp";
    makeBenchDocument(regions, points, 9)->saveToTxtFile(file);
    const fs::path script = dir / "open.py";
    writeFile(script, kOpenScript);
    Best python, cli;
    for (int run = 0; run < 3; ++run)
        if (!runPython(pythonCommand(script, quoted(file)), python) || !runTree(file, cli))
            return;
    std::printf("open: %d regions of %d points, file %.1f MB, best of 3\n", regions, points,
                double(fs::file_size(file)) / 1e6);
    std::printf("  ordexa-cli tree (whole run)  wall %.3f s, cpu %.3f s\n", cli.wall, cli.cpu);
    std::printf("  Python (ordexa.open)         wall %.3f s, cpu %.3f s\n", python.wall, python.cpu);
    std::printf("  ratio Python / ordexa-cli tree: wall %.3f, cpu %.3f (goal: at most 1.1)\n",
                python.wall / cli.wall, python.cpu / cli.cpu);
}

} // namespace

int main(int argc, char** argv) {
    const int regions = argc > 2 ? std::atoi(argv[1]) : 155;
    const int points = argc > 2 ? std::atoi(argv[2]) : 30000;
    std::string pattern = (fs::temp_directory_path() / "ordexa-pythonbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "python_bench: cannot create a temporary folder\n");
        return 1;
    }
    const fs::path dir = pattern;
    benchFit(dir);
    benchOpen(dir, regions, points);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
