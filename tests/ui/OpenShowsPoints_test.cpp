// Opening a file in the window shows what it holds: a region file and a CSV table each become a
// region whose points are the chart's.
#include "data/XPSRegion.h"
#include "ui/MainWindow.h"
#include "ui/RegionChart.h"
#include "ui/RegionView.h"
#include "formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ui/QtTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <qcustomplot.h>

#include <memory>
#include <string>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// The region view of the selected region once the window has shown it; nullptr after 5 s.
RegionView* shownView(MainWindow& window) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        QCoreApplication::processEvents();
        if (auto* view = qobject_cast<RegionView*>(window.currentView()))
            return view;
    }
    return nullptr;
}

int filterOf(const std::string& format) {
    const auto types = formatRegistry().openTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].format == format)
            return int(i) + 1;
    return 0;
}

} // namespace

TEST(OpenShowsPoints, ARegionFileAndACsvTableShowTheirPointsInTheChart) {
    qtApp();
    struct Case {
        std::string file;
        int filterIndex;
        std::size_t points;
    } cases[] = {
        {test::fixtures() + "/regions/c1s.xps", 0, 0},                     // recognised by content
        {test::fixtures() + "/c1s-counts.csv", 0, 4},                      // what nothing else claims
        {test::fixtures() + "/c1s-counts.csv", filterOf("plain text"), 4}, // the "Raw XY/CSV" type
    };
    for (const Case& c : cases) {
        TestCore core("open-shows");
        ScriptedPrompter prompter;
        MainWindow window(core.workspace());
        window.setPrompter(&prompter);
        window.show();
        window.openFiles({QString::fromStdString(c.file)}, c.filterIndex, false);
        EXPECT_TRUE(prompter.messages.empty()) << c.file << ": " << prompter.messages.front();
        RegionView* view = shownView(window);
        ASSERT_NE(view, nullptr) << c.file;
        const TWave& data = view->region().DispData;
        if (c.points) {
            EXPECT_EQ(std::size_t(data.N()), c.points) << c.file;
        }
        ASSERT_GT(data.N(), 0) << c.file;
        const auto* shown = view->spectrumChart().spectrumSeries()->data().data();
        ASSERT_EQ(shown->size(), data.N()) << c.file;
        int i = 0;
        for (auto it = shown->constBegin(); it != shown->constEnd(); ++it, ++i) {
            EXPECT_EQ(it->key, data.X[std::size_t(i)]) << c.file << " point " << i;
            EXPECT_EQ(it->value, data.Y[std::size_t(i)]) << c.file << " point " << i;
        }
        window.setPrompter(nullptr);
    }
}
