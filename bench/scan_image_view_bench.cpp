// The scan image view with a 90 x 360 diffraction map shown at 1024 x 1024 pixels (offscreen): the
// processor time the window's thread spends to show the image again after a change of the colour
// range or of the palette (draw the values through the palette, the colour bar, and paint the
// widget), against the 16 ms of one frame at 60 Hz; and, for reference in the same run, a
// recomputation of the values through the view's kept pixel map.
// Then the cursor moved by one point in the region view: the region view's spectrum, the scan view's
// curve and the image's mark follow, all painted.
//   goal   repaint after a colour-range or palette change <= 16 ms of processor time (ratio <= 1)
//   goal   a cursor move shown in the three views <= 16 ms of processor time (ratio <= 1)
// The machine's load average is printed with the figures; processor time of the window's thread is
// what is compared, since wall time on a shared machine includes the waits for a processor.
// Usage: scan_image_view_bench [REPEATS]   (default 20)
#include "WindowThreadClock.h"
#include "WindowBench.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "ui/MainWindow.h"
#include "ui/ScanImageCanvas.h"
#include "ui/ScanImageView.h"
#include "ui/ScanRegionView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

using namespace ordexa;
namespace fs = std::filesystem;

namespace {

constexpr double frameMs = 16;

// Polar 0..89, azimuth 0..359 in steps of 1, a six-fold pattern of forward-scattering spots.
void writeScan(const fs::path& file) {
    TXPD x;
    x.Title = "map";
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "Cu 2p";
    region->DispData.add(930, 0);
    region->DispData.add(931, 0);
    region->DispData.setFullRange();
    x.addChild(std::move(region));
    x.polStart = 0;
    x.polEnd = 89;
    x.polStep = 1;
    x.azStart = 0;
    x.azEnd = 359;
    x.azStep = 1;
    x.CreateDataSpace();
    for (int p = 0; p < x.getWaveCount(); ++p)
        for (int a = 0; a < x.getWaveCount(p); ++a) {
            auto w = TWave::createCopy(&x.getRegion(0)->DispData);
            const double v = 1 + std::cos(6 * a / 57.29577951308232) * std::exp(-std::pow((p - 35) / 12.0, 2));
            w->Y = {v, v};
            x.Waves[std::size_t(p)][std::size_t(a)][0] = std::move(w);
        }
    x.setFrmVar(frPlot, ipPizza);
    x.setFrmVar(frRW, 0);
    x.setFrmVar(frAz2, 359);
    x.saveToFile(file, TSaveForm::text);
}

class Quiet : public IPrompter {
public:
    bool askYesNo(const std::string&, PromptKind) override { return true; }
    void showMessage(const std::string&, PromptKind) override {}
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = std::max(3, argc > 1 ? std::atoi(argv[1]) : 20);
    WindowBench bench(argc, argv, "image-bench");
    const fs::path file = bench.folder() / "map.xpd";
    writeScan(file);

    Quiet quiet;
    std::vector<double> rangeMs, paletteMs, computeMs, cursorMs;
    {
        TWorkspace workspace(bench.core());
        MainWindow window(workspace);
        window.setPrompter(&quiet);
        window.resize(1600, 1000);
        window.show();
        window.openFiles({QString::fromStdString(file.string())}, 0, false);
        TXPD* scan = nullptr;
        for (TExperimentItem* item : window.model().allItems())
            if (item->kind() == ItemKind::XPD)
                scan = static_cast<TXPD*>(item);
        if (!scan)
            return 1;
        window.selectItem(scan);
        window.updateViews();
        auto* view = qobject_cast<ScanView*>(window.currentView());
        ScanImageView* image = view ? view->imageView() : nullptr;
        if (!image)
            return 1;
        image->setComputeSize(1024, 1024);
        image->computeNow();
        QCoreApplication::processEvents();
        if (image->canvas()->image().width() != 1024)
            return 1;
        for (int i = 0; i < repeats; ++i) {
            // A colour-range change: the values stay, the picture is drawn and painted again.
            scan->setFrmVar(frRMax, TFrmValue(60.0 + (i % 5) * 10));
            double t = threadCpuMs();
            image->draw();
            image->canvas()->repaint();
            rangeMs.push_back(threadCpuMs() - t);
            // A palette change, as the user picks it in the list.
            t = threadCpuMs();
            image->paletteBox()->setCurrentIndex(i % 8);
            image->canvas()->repaint();
            paletteMs.push_back(threadCpuMs() - t);
            t = threadCpuMs();
            image->computeNow();
            computeMs.push_back(threadCpuMs() - t);
        }
        // The values are cached once, as after the first look at a map.
        view->regionView()->setCursor(30, 0);
        view->repaint();
        for (int i = 0; i < repeats; ++i) {
            const double t = threadCpuMs();
            view->regionView()->setCursor(30 + i % 20, (7 * i) % 360);
            // The charts' queued replots, then the painting.
            QCoreApplication::processEvents();
            view->repaint();
            cursorMs.push_back(threadCpuMs() - t);
        }
        window.setPrompter(nullptr);
    }
    std::printf("load average %s; %d repeats, medians of the window thread's processor time\n", loadAverage().c_str(),
                repeats);
    std::printf("colour range repaint   %8.2f ms  ratio to a 16 ms frame %.3f\n", median(rangeMs),
                median(rangeMs) / frameMs);
    std::printf("palette repaint        %8.2f ms  ratio to a 16 ms frame %.3f\n", median(paletteMs),
                median(paletteMs) / frameMs);
    std::printf("cursor move, 3 views   %8.2f ms  ratio to a 16 ms frame %.3f\n", median(cursorMs),
                median(cursorMs) / frameMs);
    std::printf("recompute (kept map)   %8.2f ms  (reference: the window thread's share; the rows run on all cores)\n",
                median(computeMs));
    return 0;
}
