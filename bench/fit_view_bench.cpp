// The fit window during a Levenberg-Marquardt fit of 20 Voigt lines on 2,001 points (offscreen): the
// fit runs on a worker thread, and a 5 ms timer shows how long the window ever went without
// handling events. Reported against the fit's own duration in the same run (the stall a fit on the
// window's thread would cause):
//   stall / fit   the longest event-loop stall as a share of the fit's wall time
// Usage: fit_view_bench [RUNS]   (default: best of 3)
#include "context/CoreContext.h"
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "ui/FitView.h"
#include "ui/MainWindow.h"
#include "ui/logic/ExperimentTreeModel.h"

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
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace ordexa;
namespace fs = std::filesystem;

namespace {

constexpr int lines = 20;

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
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    char pattern[] = "/tmp/ordexa-fitview-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path folder = pattern;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder.string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.string()));
    QApplication app(argc, argv);
    auto core = std::make_unique<CoreContext>();
    const fs::path file = folder / "bench.exp";
    writeDocument(file);

    Quiet quiet;
    double bestShare = 1e9, stallAtBest = 0, fitAtBest = 0;
    {
        MainWindow window;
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
        const StringList start = [&] {
            StringList sl;
            region->fitcurve.saveToStringList(sl);
            return sl;
        }();
        fit->setMethod(QStringLiteral("lm"));
        for (int run = 0; run < runs; ++run) {
            fit->logic().loadModelText(start);
            QElapsedTimer sinceTick, t;
            double gap = 0;
            QTimer ticker;
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                gap = std::max(gap, sinceTick.nsecsElapsed() / 1e6);
                sinceTick.restart();
            });
            t.start();
            sinceTick.start();
            ticker.start();
            fit->startStopFit();
            fit->waitForFit(600000);
            ticker.stop();
            const double fitMs = t.nsecsElapsed() / 1e6;
            const double share = gap / fitMs;
            std::printf("run %d: fit %.0f ms, longest stall %.1f ms\n", run + 1, fitMs, gap);
            if (share < bestShare) {
                bestShare = share;
                stallAtBest = gap;
                fitAtBest = fitMs;
            }
        }
        window.close();
    }
    std::printf("fit_view_bench: %d Voigt lines, LM on a worker thread\n", lines);
    std::printf("  stall / fit = %.4f  (longest stall %.1f ms of a %.0f ms fit)\n", bestShare, stallAtBest,
                fitAtBest);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
