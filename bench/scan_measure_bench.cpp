// The measurement of a diffraction map of 20 polar rows x 90 azimuth points with one region of 300
// energy channels, the simulators at zero delay (no dwell, no settling), the document written after
// every point as the window's autosave and ordexa-cli measure-scan write it:
//   own time / point   everything the program does per point but the simulated exposures and moves
//                      (the worker's steps, the hand-overs, the stored spectra, the write of the
//                      document), against the goal of 5 ms
//   own / exposures    that time against the simulator's own work for the same point (its counts)
//   own processor time the same in processor time (the process's, less the exposures' and moves' own
//                      threads' time): it varies much less with the machine's load than wall time
// and the same map measured in the main window (offscreen) with the scan's views open: a 5 ms timer
// shows how long the window ever went without handling events while the points arrived (goal: no
// stall over 50 ms), with the number of points the point view followed; and the most processor time
// the GUI thread spent between two ticks of that timer, the stall as it would be on an idle machine.
// The end of the run, when the scan's views are shown again as views of a scan no longer measured, is
// reported apart: no point arrives then. The window is laid out and painted before Start, as the user
// sees it.
// The machine's load average is printed with the figures, which mean something only with it.
// Usage: scan_measure_bench [ROWS POINTS CHANNELS [core|window]]   (defaults 20 90 300, both parts)
#include "WindowBench.h"
#include "WindowThreadClock.h"
#include "acquisition/AnalSimulator.h"
#include "acquisition/GuiThread.h"
#include "acquisition/Manipulator.h"
#include "acquisition/Measurement.h"
#include "data/ExperimentFolder.h"
#include "data/MeasurementSave.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Config.h"
#include "ui/AcquisitionControl.h"
#include "ui/MainWindow.h"
#include "ui/ScanPointView.h"
#include "ui/ScanView.h"
#include "ui/TreeActions.h"
#include "workspace/NewItems.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace ordexa;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double pointGoalMs = 5;
constexpr double stallGoalMs = 50;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor time of the calling thread, or of the whole process, in seconds.
double cpuSeconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double threadCpu() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}
double processCpu() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// The simulator at zero delay, with the time spent in its exposures counted.
class TimedSimulator : public TAnalSimulator {
public:
    TimedSimulator() { setTimeScale(0); }
    void acquire(std::vector<double>& x, std::vector<double>& y) override {
        const auto start = Clock::now();
        const double cpuStart = threadCpu();
        TAnalSimulator::acquire(x, y);
        cpu += threadCpu() - cpuStart;
        spent += Clock::now() - start;
    }
    Clock::duration spent{};
    double cpu = 0;
};

// A manipulator that simulates and counts the time of its moves.
class TimedManipulator : public TManipulator {
public:
    TimedManipulator() { simulation = true; }
    std::string MoveAz(double a) override { return timed([&] { return TManipulator::MoveAz(a); }); }
    std::string MovePol(double p) override { return timed([&] { return TManipulator::MovePol(p); }); }
    Clock::duration spent{};

private:
    template <class F> std::string timed(F f) {
        const auto start = Clock::now();
        const double cpuStart = threadCpu();
        std::string r = f();
        cpu += threadCpu() - cpuStart;
        spent += Clock::now() - start;
        return r;
    }

public:
    double cpu = 0;
};

void setUpScan(TXPD& scan, int rows, int points, int channels) {
    scan.typ = rtAcq;
    scan.polStart = 0;
    scan.polEnd = rows - 1;
    scan.polStep = 1;
    scan.polB = -1;
    scan.azStart = 0;
    scan.azEnd = points - 1;
    scan.azStep = 1;
    scan.azB = -1;
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "Au 4f";
    region->AxisBind = false;
    region->EStart = 100;
    region->EStep = 0.05;
    region->EEnd = 100 + 0.05 * (channels - 1);
    region->Dwell = 1;
    region->Sweeps = 1;
    region->Smart = false;
    region->UseMono = false;
    scan.addChild(std::move(region));
    scan.valid = true;
}

int storedPoints(const TXPD& scan) {
    int n = 0;
    for (const auto& row : scan.Waves)
        for (const auto& point : row)
            n += !point.empty() && point[0] != nullptr;
    return n;
}

// The worker alone, its hand-overs on its own thread (as ordexa-cli runs it).
void measureCore(int rows, int points, int channels, const fs::path& folder) {
    TExperimentFile document;
    document.Title = "Benchmark";
    auto* scan = static_cast<TXPD*>(document.addChild(std::make_unique<TXPD>()));
    setUpScan(*scan, rows, points, channels);
    TimedSimulator analyzer;
    TimedManipulator manipulator;
    TDirectGuiThread gui;
    TAcqThread::Instruments instruments(&analyzer, &gui);
    instruments.manipulator = &manipulator;
    const fs::path file = folder / "measured.exp";
    TMeasurement measurement(*scan, instruments, file);
    const std::string loadBefore = loadAverage();
    const auto start = Clock::now();
    const double cpuStart = processCpu();
    measurement.thread().start();
    measurement.thread().waitFor();
    const double cpu = processCpu() - cpuStart;
    const auto wall = Clock::now() - start;
    const int n = rows * points;
    const double ownCpuMs = (cpu - analyzer.cpu - manipulator.cpu) * 1e3 / n;
    const double ownMs = (seconds(wall) - seconds(analyzer.spent) - seconds(manipulator.spent)) * 1e3 / n;
    const double exposuresMs = seconds(analyzer.spent) * 1e3 / n;
    std::printf("map %d x %d, %d channels: %d points (%d stored) in %.2f s; exposures %.2f s, moves %.3f s; "
                "file %.1f MB\n",
                rows, points, channels, n, storedPoints(*scan), seconds(wall), seconds(analyzer.spent),
                seconds(manipulator.spent), double(fs::file_size(file)) / 1048576);
    std::printf("own time / point    %.3f ms   goal <= %.0f ms   ratio %.2f\n", ownMs, pointGoalMs,
                ownMs / pointGoalMs);
    std::printf("own / exposures     %.2f   (exposures %.3f ms / point)\n", ownMs / exposuresMs, exposuresMs);
    std::printf("own processor time / point  %.3f ms   goal <= %.0f ms   ratio %.2f   (exposures %.3f ms)\n",
                ownCpuMs, pointGoalMs, ownCpuMs / pointGoalMs, analyzer.cpu * 1e3 / n);
    std::printf("load average before %s, after %s; error text \"%s\"\n", loadBefore.c_str(), loadAverage().c_str(),
                measurement.thread().status().errorMsg().c_str());
}

// The same map in the main window with the scan's views open; the longest time without events.
void measureWindow(CoreContext& core, int rows, int points, int channels) {
    setDefault("XPSRegion", "Start", 100.0);
    setDefault("XPSRegion", "Step", 0.05);
    setDefault("XPSRegion", "End", 100 + 0.05 * (channels - 1));
    setDefault("XPSRegion", "Bind", false);
    setDefault("XPSRegion", "Dwell", 1.0);
    TWorkspace workspace(core);
    MainWindow window(workspace);
    window.resize(1400, 900);
    window.show();
    auto* doc = window.treeActions().insertNew(NewMenuEntry{"Experiment File", NewItemTag::ExperimentFile});
    (void)doc;
    auto* scan = dynamic_cast<TXPD*>(window.treeActions().insertNew(NewMenuEntry{"XPD angle diffraction", NewItemTag::Scan}));
    if (!scan) {
        std::printf("window: no scan inserted\n");
        return;
    }
    scan->polStart = 0;
    scan->polEnd = rows - 1;
    scan->polStep = 1;
    scan->polB = -1;
    scan->azStart = 0;
    scan->azEnd = points - 1;
    scan->azStep = 1;
    scan->azB = -1;
    scan->valid = true;
    window.selectItem(scan);
    window.updateViews();
    AcquisitionControl& acq = window.acquisition();
    acq.setAnalyzerFactory([](const QString&) { return std::make_unique<TimedSimulator>(); });
    acq.connectAnalyzer("Simulation");
    // The window as the user sees it before Start: laid out and painted.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    // The stalls while the points arrive, and apart from them the end of the run, when the views of
    // the scan are shown again as views of a scan no longer measured.
    QElapsedTimer sinceTick;
    double longest = 0, endLongest = 0;
    double longestCpu = 0, endLongestCpu = 0; // seconds of the GUI thread's processor time between two ticks
    double cpuAtTick = threadCpu();
    bool running = false;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double cpuNow = threadCpu();
        if (running) {
            const bool arriving = acq.acqState() != AcqState::Idle;
            double& wall = arriving ? longest : endLongest;
            double& cpu = arriving ? longestCpu : endLongestCpu;
            wall = std::max(wall, double(sinceTick.elapsed()));
            cpu = std::max(cpu, cpuNow - cpuAtTick);
        }
        cpuAtTick = cpuNow;
        sinceTick.restart();
    });
    std::set<std::pair<int, int>> followed;
    const std::string loadBefore = loadAverage();
    sinceTick.start();
    ticker.start();
    const auto start = Clock::now();
    acq.start();
    running = true;
    while (acq.acqState() != AcqState::Idle) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (auto* view = qobject_cast<ScanView*>(window.currentView()); view && view->pointView())
            followed.emplace(view->pointView()->polIndex(), view->pointView()->azIndex());
    }
    const auto wall = Clock::now() - start;
    settle.restart();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    running = false;
    std::printf("window: %d points (%d stored) in %.2f s; point view followed %zu points\n", rows * points,
                storedPoints(*scan), seconds(wall), followed.size());
    std::printf("window longest stall %.0f ms   goal <= %.0f ms   ratio %.2f\n", longest, stallGoalMs,
                longest / stallGoalMs);
    std::printf("window longest stall in GUI-thread processor time %.1f ms   goal <= %.0f ms   ratio %.2f\n",
                longestCpu * 1e3, stallGoalMs, longestCpu * 1e3 / stallGoalMs);
    std::printf("window end of the run (the scan's views shown again): stall %.0f ms, in GUI-thread processor "
                "time %.1f ms\n",
                endLongest, endLongestCpu * 1e3);
    std::printf("load average before %s, after %s\n", loadBefore.c_str(), loadAverage().c_str());
    acq.disconnectAnalyzer();
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 3 ? std::atoi(argv[1]) : 20;
    const int points = argc > 3 ? std::atoi(argv[2]) : 90;
    const int channels = argc > 3 ? std::atoi(argv[3]) : 300;
    const std::string part = argc > 4 ? argv[4] : "";
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure is out as soon as it is measured
    WindowBench bench(argc, argv, "scan-measure");
    setDefault("Manipulator", "SimulationWait", 0);
    setDefault("Analyzer", "SimulationChannelCount", 9);
    if (part != "window")
        measureCore(rows, points, channels, bench.folder());
    if (part != "core")
        measureWindow(bench.core(), rows, points, channels);
    return 0;
}
