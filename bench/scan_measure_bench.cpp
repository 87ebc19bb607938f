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
// The machine's load average is printed with the figures, which mean something only with it.
// Usage: scan_measure_bench [ROWS POINTS CHANNELS [core|window]]   (defaults 20 90 300, both parts)
#include "acquisition/AnalSimulator.h"
#include "acquisition/GuiThread.h"
#include "acquisition/Manipulator.h"
#include "acquisition/Measurement.h"
#include "context/CoreContext.h"
#include "data/ExperimentFolder.h"
#include "data/MeasurementSave.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/AppFolders.h"
#include "support/Config.h"
#include "ui/AcquisitionControl.h"
#include "ui/MainWindow.h"
#include "ui/ScanPointView.h"
#include "ui/ScanView.h"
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

std::string loadAverage() {
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) != 3)
        return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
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
    auto* doc = window.insertNew(NewMenuEntry{"Experiment File", NewItemTag::ExperimentFile});
    (void)doc;
    auto* scan = dynamic_cast<TXPD*>(window.insertNew(NewMenuEntry{"XPD angle diffraction", NewItemTag::Scan}));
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

    QElapsedTimer sinceTick;
    double longest = 0;
    double longestCpu = 0; // seconds of the GUI thread's processor time between two ticks
    double cpuAtTick = threadCpu();
    bool running = false;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double cpuNow = threadCpu();
        if (running) {
            longest = std::max(longest, double(sinceTick.elapsed()));
            longestCpu = std::max(longestCpu, cpuNow - cpuAtTick);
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
    running = false;
    const auto wall = Clock::now() - start;
    std::printf("window: %d points (%d stored) in %.2f s; point view followed %zu points\n", rows * points,
                storedPoints(*scan), seconds(wall), followed.size());
    std::printf("window longest stall %.0f ms   goal <= %.0f ms   ratio %.2f\n", longest, stallGoalMs,
                longest / stallGoalMs);
    std::printf("window longest stall in GUI-thread processor time %.1f ms   goal <= %.0f ms   ratio %.2f\n",
                longestCpu * 1e3, stallGoalMs, longestCpu * 1e3 / stallGoalMs);
    std::printf("load average before %s, after %s\n", loadBefore.c_str(), loadAverage().c_str());
    acq.disconnectAnalyzer();
    // Hidden before it goes, as the program closes it: the new item's title editor, still open, is
    // committed while the window is whole.
    window.hide();
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 3 ? std::atoi(argv[1]) : 20;
    const int points = argc > 3 ? std::atoi(argv[2]) : 90;
    const int channels = argc > 3 ? std::atoi(argv[3]) : 300;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure is out as soon as it is measured
    QApplication app(argc, argv);
    char pattern[] = "/tmp/ordexa-scan-measure-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path folder = pattern;
    AppFolders folders = appFolders();
    folders.configDir = withTrailingSeparator(folder);
    folders.commonDir = withTrailingSeparator(folder);
    folders.configResolved = folders.commonResolved = true;
    {
        CoreContext core(folders);
        setDefault("Manipulator", "SimulationWait", 0);
        setDefault("Analyzer", "SimulationChannelCount", 9);
        const std::string part = argc > 4 ? argv[4] : "";
        if (part != "window")
            measureCore(rows, points, channels, folder);
        if (part != "core")
            measureWindow(core, rows, points, channels);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
