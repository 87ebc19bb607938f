// The fit window during a Levenberg-Marquardt fit of 20 Voigt lines on 2,001 points (offscreen): the
// fit runs on a worker thread, and a 5 ms timer shows how long the window ever went without handling
// events (the longest stall: what a user typing or pressing Stop would wait for). Before each run the
// window is left to finish its pending drawing, so that a run measures the fit and nothing else.
//   goal          longest stall <= 50 ms in the median run
//   stall / fit   the longest stall as a share of the fit's wall time (1 would be the fit on the
//                 window's own thread)
// The machine's load average is printed with the figures: the window's thread shares the processors
// with the fit and with everything else running, so the window thread's own processor time in its
// longest busy stretch is printed too (what the stall would be on an idle machine), and the number of
// chart redraws shows that the window did follow the fit.
// Usage: fit_view_bench [RUNS]   (default 5)
#include "WindowThreadClock.h"
#include "WindowBench.h"
#include "workspace/Workspace.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "ui/FitView.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

using namespace ordexa;
namespace fs = std::filesystem;

namespace {

constexpr int lines = 20;
constexpr double stallGoalMs = 50;

// Lets the window finish what it has queued (replots, layout, painting).
void settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void writeDocument(const fs::path& file) {
    TExperimentFile doc;
    doc.Title = "Bench";
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "Valence";
    for (int i = 0; i <= 2000; ++i) {
        const double x = 300 - 0.01 * i;
        double y = 100;
        for (int k = 0; k < lines; ++k)
            y += (1000 + 40 * k) * std::exp(-std::pow((x - (281 + 0.9 * k + 0.05)) / 0.35, 2));
        region->DispData.add(x, y + 10 * std::sin(i * 1.3));
    }
    doc.addChild(std::move(region));
    doc.saveToTxtFile(file);
}

class Quiet : public IPrompter {
public:
    bool askYesNo(const std::string&, PromptKind) override { return true; }
    void showMessage(const std::string&, PromptKind) override {}
};

} // namespace

int main(int argc, char** argv) {
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    WindowBench bench(argc, argv, "fitview-bench");
    const fs::path file = bench.folder() / "bench.exp";
    writeDocument(file);

    Quiet quiet;
    struct Run {
        double fitMs;
        double stallMs;
        // The window thread's own processor time between two ticks at most: the stall without the
        // waiting for a processor that a loaded machine adds.
        double busyMs;
    };
    std::vector<Run> results;
    {
        TWorkspace workspace(bench.core());
        MainWindow window(workspace);
        window.setPrompter(&quiet);
        window.show();
        window.openFiles({QString::fromStdString(file.string())}, 0, false);
        auto* region = static_cast<TXPSRegion*>(window.model().roots().front()->child(0));
        window.openFitView(*region);
        FitView* fit = window.fitView();
        if (!fit)
            return 1;
        QAction* voigt = nullptr;
        for (QAction* a : fit->addButton()->menu()->actions())
            if (a->text() == QStringLiteral("Voigt"))
                voigt = a;
        for (int k = 0; k < lines; ++k)
            voigt->trigger();
        TExperimentItem* document = window.documentOf(*region);
        fit->setMethod(QStringLiteral("lm"));
        for (int run = 0; run < runs; ++run) {
            if (run > 0) {
                // Every run starts from the same model: the last run's fit is taken back.
                window.workspace().undo(*document);
                fit->reload();
            }
            settle();
            QElapsedTimer sinceTick, t;
            double gap = 0, busy = 0, cpuAtTick = threadCpuMs();
            QTimer ticker;
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                gap = std::max(gap, sinceTick.nsecsElapsed() / 1e6);
                const double cpu = threadCpuMs();
                busy = std::max(busy, cpu - cpuAtTick);
                cpuAtTick = cpu;
                sinceTick.restart();
            });
            int redraws = 0;
            const auto counter = QObject::connect(fit->chart(), &QCustomPlot::afterReplot, [&] { ++redraws; });
            t.start();
            sinceTick.start();
            ticker.start();
            fit->startStopFit();
            fit->waitForFit(600000);
            ticker.stop();
            QObject::disconnect(counter);
            const double fitMs = t.nsecsElapsed() / 1e6;
            std::printf("run %d: fit %.0f ms, %d chart redraws, longest stall %.1f ms (window thread busy %.1f ms "
                        "of it at most), load %s\n",
                        run + 1, fitMs, redraws, gap, busy, loadAverage().c_str());
            results.push_back({fitMs, gap, busy});
        }
        window.close();
    }
    std::sort(results.begin(), results.end(), [](const Run& a, const Run& b) { return a.stallMs < b.stallMs; });
    const Run median = results[results.size() / 2];
    const auto met = std::count_if(results.begin(), results.end(), [](const Run& r) { return r.stallMs <= stallGoalMs; });
    std::printf("fit_view_bench: %d Voigt lines, LM on a worker thread, %d runs, load %s\n", lines, runs,
                loadAverage().c_str());
    std::printf("  median run: longest stall %.1f ms of a %.0f ms fit, stall / fit = %.4f\n", median.stallMs,
                median.fitMs, median.stallMs / median.fitMs);
    std::printf("  worst run:  longest stall %.1f ms\n", results.back().stallMs);
    double busiest = 0;
    for (const Run& r : results)
        busiest = std::max(busiest, r.busyMs);
    std::printf("  window thread's longest busy stretch (processor time, any run): %.1f ms\n", busiest);
    std::printf("  goal: longest stall <= %.0f ms in the median run: %s (%d of %d runs within it)\n", stallGoalMs,
                median.stallMs <= stallGoalMs ? "met" : "NOT met", int(met), runs);
    return 0;
}
