// The region view of a scan in the main window (offscreen), on a hand-made map of 3 polar rows by 4
// azimuth points: one cursor for the region and image views, moved from either side; the fit of the
// point drawn from a copy of the region's model; an operation over all spectra as one step of undo.
#include "data/CommandStack.h"
#include "data/ScanSpectraCommand.h"
#include "data/SyntheticScan.h"
#include "data/XPD.h"
#include "data/XPDImage.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "ui/BoundControls.h"
#include "ui/FitView.h"
#include "ui/MainWindow.h"
#include "ui/ScanCurveView.h"
#include "ui/ScanImageCanvas.h"
#include "ui/ScanImageView.h"
#include "ui/ScanPointView.h"
#include "ui/ScanRegionView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include <qcustomplot.h>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

// Polar 0, 10, 20 by azimuth 0, 10, 20, 30; every point a two-peak spectrum whose first peak grows
// with the azimuth, with the region's model and each point's own fitted coefficients.
std::unique_ptr<TXPD> threeByFour() {
    auto x = std::make_unique<TXPD>();
    x->Title = "3x4";
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "C 1s";
    for (int i = 0; i < 49; ++i)
        region->DispData.add(80 + 0.25 * i, 0);
    region->DispData.setFullRange();
    SyntheticScan::setModel(region->fitcurve, SyntheticScan::modelText(15, 0.02, 800, 450, 84, 88.5, 0.4, 1.0));
    x->addChild(std::move(region));
    x->polStart = 0;
    x->polEnd = 20;
    x->polStep = 10;
    x->azStart = 0;
    x->azEnd = 30;
    x->azStep = 10;
    x->CreateDataSpace();
    TMultiPeakCurve truth;
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a) {
            SyntheticScan::setModel(truth, SyntheticScan::modelText(20, 0.04, 500 + 100 * a + 10 * p, 450, 84, 88.5, 0.4, 1.0));
            auto w = TWave::createCopy(&x->getRegion(0)->DispData);
            // The Shirley background follows the data under it: a few rounds settle the spectrum.
            for (int round = 0; round < 8; ++round) {
                truth.update(w.get(), -1);
                std::vector<double> next(w->Y.size());
                for (int i = 0; i < w->N(); ++i)
                    next[std::size_t(i)] = truth.getYbyIndex(i);
                w->Y = next;
            }
            w->setFullRange();
            w->Pol = x->getPolAngle(p);
            w->Az = x->getAzAngle(a);
            truth.saveCoefs(w->fitCoefs);
            w->note = "measured";
            x->Waves[std::size_t(p)][std::size_t(a)][0] = std::move(w);
        }
    return x;
}

struct RegionWindow {
    RegionWindow() : core("scan-region") {
        qtApp();
        file = core.folder() / "3x4.xpd";
        threeByFour()->saveToFile(file, TSaveForm::text);
        window = std::make_unique<MainWindow>(core.workspace());
        window->setPrompter(&prompter);
        window->resize(1600, 1000);
        window->openFiles({QString::fromStdString(file.string())}, 0, false);
        for (TExperimentItem* item : window->model().allItems())
            if (item->kind() == ItemKind::XPD)
                scan = static_cast<TXPD*>(item);
        if (!scan)
            return;
        window->selectItem(scan);
        window->updateViews();
        if ((view = qobject_cast<ScanView*>(window->currentView()))) {
            region = view->regionView();
            image = view->imageView();
        }
    }
    ~RegionWindow() {
        window->setPrompter(nullptr);
        window.reset();
    }
    TestCore core;
    ScriptedPrompter prompter;
    fs::path file;
    std::unique_ptr<MainWindow> window;
    TXPD* scan = nullptr;
    ScanView* view = nullptr;
    ScanRegionView* region = nullptr;
    ScanImageView* image = nullptr;
};

// The points of the chart's first curve.
std::vector<std::pair<double, double>> firstCurve(QCustomPlot* chart) {
    std::vector<std::pair<double, double>> out;
    if (chart->graphCount() > 0)
        for (auto it = chart->graph(0)->data()->constBegin(); it != chart->graph(0)->data()->constEnd(); ++it)
            out.emplace_back(it->key, it->value);
    return out;
}

} // namespace

TEST(ScanRegionView, OneCursorMovedFromTheRegionViewOrFromTheImage) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    ASSERT_NE(w.image, nullptr);
    w.image->plotBox()->findChildren<QAbstractButton*>()[ipCartesian]->click();
    w.image->computeNow();
    ASSERT_GT(w.image->canvas()->image().width(), 1);

    // The scroll bars move the scan's cursor, the form's record of it and the image's mark.
    w.region->polarBar()->setValue(2);
    w.region->azimuthBar()->setValue(3);
    EXPECT_EQ(w.scan->pol, 2);
    EXPECT_EQ(w.scan->az, 3);
    EXPECT_EQ(w.scan->getFrmInt(frPol), 2);
    EXPECT_EQ(w.scan->getFrmInt(frAz), 3);
    EXPECT_DOUBLE_EQ(w.scan->polA, 20);
    EXPECT_DOUBLE_EQ(w.scan->azA, 30);
    ASSERT_TRUE(w.image->canvas()->markerShown());
    const QImage& picture = w.image->canvas()->image();
    // Cartesian: azimuth to the right, polar upwards; (20°, 30°) is the top right corner.
    EXPECT_NEAR(w.image->canvas()->marker().x(), picture.width() - 1, 0.5);
    EXPECT_NEAR(w.image->canvas()->marker().y(), 0, 0.5);
    EXPECT_EQ(w.view->pointView()->polIndex(), 2);
    EXPECT_EQ(w.view->pointView()->azIndex(), 3);

    // A click on the image at the point (10°, 10°) brings the region view there.
    const QRect area = w.image->canvas()->imageArea();
    double px, py;
    const double column = 10.0 / 30 * (picture.width() - 1), row = (picture.height() - 1) - 10.0 / 20 * (picture.height() - 1);
    imageToPointer(picture.width(), picture.height(), area.width(), area.height(), column + 0.25, row + 0.25, px, py);
    QTest::mouseClick(w.image->canvas(), Qt::LeftButton, {}, QPoint(area.left() + int(px), area.top() + int(py)));
    EXPECT_EQ(w.region->polarBar()->value(), 1);
    EXPECT_EQ(w.region->azimuthBar()->value(), 1);
    EXPECT_EQ(w.scan->pol, 1);
    EXPECT_EQ(w.scan->az, 1);
    EXPECT_NEAR(w.image->canvas()->marker().x(), column, 0.5);
    shot(w.view, "scan-region-cursor");
}

TEST(ScanRegionView, ThePointsFitIsDrawnFromACopyOfTheModel) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    TXPSRegion& region = *w.scan->getRegion(0);
    const TWave* bound = region.fitcurve.wave.get();
    std::vector<double> coefs;
    region.fitcurve.saveCoefs(coefs);
    for (int a = 0; a < 4; ++a) {
        w.region->azimuthBar()->setValue(a);
        EXPECT_EQ(w.region->spectrumPointCount(), 49);
        EXPECT_GT(w.region->fitLineCount(), 0);
        // The curve drawn is the point's own fit: it gives the point's data back.
        const TWave* point = w.scan->getWaveByIndex(a, w.scan->pol, 0);
        EXPECT_NEAR(w.region->fitValueAt(84), point->interpolateByX(84), 1e-3 * point->interpolateByX(84)) << a;
    }
    // Drawing left the region's model as it was: its data and its coefficients.
    EXPECT_EQ(region.fitcurve.wave.get(), bound);
    std::vector<double> after;
    region.fitcurve.saveCoefs(after);
    EXPECT_EQ(after, coefs);
    shot(w.region, "scan-region-fit");
}

TEST(ScanRegionView, AnOperationOverAllSpectraIsOneStepOfUndo) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    TCommandStack* history = w.window->historyOf(*w.scan);
    ASSERT_NE(history, nullptr);
    // Opening the views changed nothing that would become a step of its own.
    w.view->commitEdits();
    const std::size_t steps = history->count();
    std::vector<std::vector<double>> before;
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a)
            before.push_back(w.scan->getWaveByIndex(a, p, 0)->Y);
    QSignalSpy changed(w.region, &ScanRegionView::spectraChanged);

    TScanSpectraOperation op;
    op.op = TScanSpectraOp::offsetToZero;
    ASSERT_TRUE(w.region->runOperation(op));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(history->count(), steps + 1);
    EXPECT_EQ(history->undoText(), "Offset spectra to zero");
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a) {
            const auto& y = w.scan->getWaveByIndex(a, p, 0)->Y;
            EXPECT_EQ(*std::min_element(y.begin(), y.end()), 0);
        }
    EXPECT_EQ(w.scan->Notes.front(), "Spectra shifted to zero offset in region C 1s");

    // Edit > Undo takes back every spectrum and the note at once.
    w.window->stepHistoryOf(*w.scan, false);
    std::size_t k = 0;
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ(w.scan->getWaveByIndex(a, p, 0)->Y, before[k++]);
    EXPECT_TRUE(w.scan->Notes.empty() || w.scan->Notes.front() != "Spectra shifted to zero offset in region C 1s");
}

TEST(ScanRegionView, TheScanViewDrawsTheChosenValueThroughTheCursor) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    ScanCurveView* curves = w.view->curveView();
    ASSERT_NE(curves, nullptr);
    w.region->setCursor(1, 2);
    // The first peak's amplitude along the azimuth of polar row 1: the fitted 500 + 100·a + 10·p.
    ASSERT_EQ(curves->peakBox()->itemText(0), "Global_parameters");
    ASSERT_GE(curves->peakBox()->count(), 3);
    curves->peakBox()->setCurrentIndex(2);
    ASSERT_EQ(curves->quantityBox()->itemText(0), "Area");
    const int amp = curves->quantityBox()->findText(QStringLiteral("amp"));
    ASSERT_GT(amp, 0);
    curves->quantityBox()->setCurrentIndex(amp);
    EXPECT_EQ(w.scan->getFrmInt(frPeak), 2);
    EXPECT_EQ(w.scan->getFrmInt(frPeakPrm), amp);
    auto points = firstCurve(curves->chart());
    ASSERT_EQ(points.size(), 4u);
    for (int a = 0; a < 4; ++a) {
        EXPECT_DOUBLE_EQ(points[std::size_t(a)].first, 10.0 * a);
        EXPECT_NEAR(points[std::size_t(a)].second, 500 + 100 * a + 10, 1e-9);
    }
    EXPECT_EQ(curves->chart()->graph(0)->name().toStdString(),
              curves->peakBox()->itemText(2).toStdString().substr(3) + "_amp");
    shot(curves, "scan-curves");

    // The polar scan at azimuth index 2 with compensation 1: each value divided by cos θ.
    curves->scanBox()->findChildren<QAbstractButton*>()[1]->click();
    w.scan->setFrmVar(frPolComp, TFrmValue(1.0));
    curves->redraw();
    points = firstCurve(curves->chart());
    ASSERT_EQ(points.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_NEAR(points[std::size_t(p)].second, (500 + 200 + 10 * p) / std::cos(10.0 * p * 3.141 / 180), 1e-6) << p;

    // An expression of the point's variables takes over; one that does not compile says why and the
    // chosen quantity stays.
    w.scan->setFrmVar(frPolComp, TFrmValue(0));
    QTest::keyClicks(curves->expressionEdit(), QStringLiteral("Pol*2"));
    EXPECT_EQ(curves->expressionStatus()->text(), "OK");
    points = firstCurve(curves->chart());
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[2].second, 40, 1e-9);
    EXPECT_EQ(curves->chart()->graph(0)->name(), "Pol*2");
    QTest::keyClicks(curves->expressionEdit(), QStringLiteral("+("));
    EXPECT_NE(curves->expressionStatus()->text(), "OK");
    points = firstCurve(curves->chart());
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[2].second, 720, 1e-6);
}

TEST(ScanRegionView, TheFitViewOfTheScanFollowsTheCursor) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    w.window->openFitView(*w.scan->getRegion(0));
    FitView* fit = w.window->fitView();
    ASSERT_NE(fit, nullptr);
    ASSERT_EQ(fit->scan(), w.scan);
    w.region->setCursor(2, 1);
    EXPECT_EQ(fit->scanLabels(), QStringLiteral("Polar = 20; Azimuth = 10"));
    w.region->azimuthBar()->setValue(3);
    EXPECT_EQ(fit->scanLabels(), QStringLiteral("Polar = 20; Azimuth = 30"));
}
