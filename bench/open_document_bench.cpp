// Opening a document of 10,000 items in the main window (offscreen, with the progress display
// running) against `ordexa-cli tree` reading and listing the same file, in the same run:
//   open    window's Open of the file (load, tree insertion, first layout) vs the batch tool
//   events  the longest time the window went without handling events during the load
//   escape  an Escape pressed at the start: the load breaks off, and how long that took
// Usage: open_document_bench [ITEMS] [RUNS]   (defaults: 10,000 items, best of 3)
#include "data/ExperimentFolder.h"
#include "WindowBench.h"
#include "workspace/Workspace.h"
#include <memory>
#include "data/XPSRegion.h"
#include "ui/MainWindow.h"
#include "ui/ProgressDisplay.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "TestPaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace ordexa;
namespace fs = std::filesystem;

namespace {

// Folders of 99 regions with short spectra under one document: `items` items in all.
void writeDocument(const fs::path& file, int items) {
    TExperimentFile doc;
    doc.Title = "Bench";
    int made = 1;
    for (int f = 0; made < items; ++f) {
        auto folder = std::make_unique<TExperimentFolder>();
        folder->Title = "Sample " + std::to_string(f);
        ++made;
        for (int r = 0; r < 99 && made < items; ++r, ++made) {
            auto region = std::make_unique<TXPSRegion>();
            region->Title = "C 1s " + std::to_string(r);
            for (int i = 0; i < 40; ++i)
                region->DispData.add(290 - 0.1 * i,
                                     1000 + 500 * std::exp(-0.5 * std::pow((i - 20) / 3.0, 2)));
            folder->addChild(std::move(region));
        }
        doc.addChild(std::move(folder));
    }
    doc.saveToTxtFile(file);
}

double cliSeconds(const QString& file) {
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    cli.start(QString::fromStdString(ordexa::test::cliProgram()), {QStringLiteral("tree"), file});
    cli.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (cli.exitCode() != 0) {
        std::fprintf(stderr, "open_document_bench: ordexa-cli tree failed\n");
        std::exit(1);
    }
    return s;
}

class Quiet : public IPrompter {
public:
    std::string last;
    bool askYesNo(const std::string&, PromptKind) override { return true; }
    void showMessage(const std::string& text, PromptKind) override { last = text; }
};

} // namespace

int main(int argc, char** argv) {
    const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    WindowBench bench(argc, argv, "open-bench");
    const fs::path file = bench.folder() / "bench.exp";
    writeDocument(file, items);
    const QString qfile = QString::fromStdString(file.string());

    double cliBest = 1e9, windowBest = 1e9, longestGap = 0, gapAt = 0;
    std::size_t shown = 0;
    Quiet quiet;
    {
        TWorkspace workspace(bench.core());
        MainWindow window(workspace);
        window.setPrompter(&quiet);
        window.show();
        QApplication::processEvents();
        for (int run = 0; run < runs; ++run) {
            cliBest = std::min(cliBest, cliSeconds(qfile));

            // A 5 ms timer shows when the window handled events during the load.
            QElapsedTimer sinceTick;
            double gap = 0, at = 0;
            QElapsedTimer t;
            QTimer ticker;
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                const double g = sinceTick.nsecsElapsed() / 1e6;
                if (g > gap) {
                    gap = g;
                    at = t.nsecsElapsed() / 1e6 - g;
                }
                sinceTick.restart();
            });
            t.start();
            sinceTick.start();
            ticker.start();
            window.openFiles({qfile}, 0, false);
            QApplication::processEvents(); // the tree lays out the new rows
            windowBest = std::min(windowBest, t.nsecsElapsed() / 1e9);
            ticker.stop();
            if (sinceTick.nsecsElapsed() / 1e6 > gap) {
                gap = sinceTick.nsecsElapsed() / 1e6;
                at = t.nsecsElapsed() / 1e6 - gap;
            }
            if (gap > longestGap) {
                longestGap = gap;
                gapAt = at;
            }
            shown = window.model().allItems().size();
            window.closeDocument(window.model().roots().front().get(), false);
        }

        // Escape at the start of a load.
        QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QElapsedTimer t;
        t.start();
        window.openFiles({qfile}, 0, false);
        const double escapeSeconds = t.nsecsElapsed() / 1e9;
        const bool broke = window.model().roots().empty() &&
                           quiet.last.find("User break, file not loaded!") != std::string::npos;

        std::printf("document: %zu items in the window, file %.1f MB\n", shown, fs::file_size(file) / 1e6);
        std::printf("open: window %.3f s, ordexa-cli tree %.3f s, ratio %.2f (best of %d)\n", windowBest,
                    cliBest, windowBest / cliBest, runs);
        std::printf(
            "events: longest time without handling events during a load %.1f ms, from %.0f ms after the "
            "start of the load\n",
            longestGap, gapAt);
        std::printf("escape: %s after %.3f s (%.1f%% of a whole load)\n",
                    broke ? "load broken off" : "NOT broken off", escapeSeconds,
                    100 * escapeSeconds / windowBest);
        window.setPrompter(nullptr);
        window.hide();
    }
    return 0;
}
