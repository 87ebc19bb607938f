// The region view of a scan in the main window (offscreen), on a hand-made map of 3 polar rows by 4
// azimuth points: one cursor for the region and image views, moved from either side; the fit of the
// point drawn from a copy of the region's model; an operation over all spectra as one step of undo.
#include "data/CommandStack.h"
#include "data/ScanSpectraCommand.h"
#include "data/HandMadeMaps.h"
#include "data/XPD.h"
#include "data/XPDImage.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "ui/BoundControls.h"
#include "ui/FitScanPoints.h"
#include "ui/FitView.h"
#include "ui/MainWindow.h"
#include "ui/ScanCurveView.h"
#include "ui/ScanImageCanvas.h"
#include "ui/ScanImageView.h"
#include "ui/ScanPointView.h"
#include "ui/ScanRegionChart.h"
#include "ui/ScanRegionExport.h"
#include "ui/ScanRegionOperations.h"
#include "ui/ScanRegionView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/ScanSequences.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ScanWindowSupport.h"
#include "Screenshot.h"
#include "ModalScript.h"
#include "ui/QtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <fstream>
#include <sstream>

#include <qcustomplot.h>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

// Builds the window the region-view tests share: a fresh workspace folder, the 3 × 4 hand-made map
// saved there as a text .xpd, and a 1600 × 1000 main window with the scripted prompter. When
// showScanOf gives no view, view, region and image stay null, so each test asserts on region
// before using it.
struct RegionWindow {
    RegionWindow() : core("scan-region") {
        // Called before the MainWindow below is constructed, so the application object exists
        // before any widget is made.
        qtApp();
        file = core.folder() / "3x4.xpd";
        threeByFourMap()->saveToFile(file, TSaveForm::text);
        window = std::make_unique<MainWindow>(core.workspace());
        window->setPrompter(&prompter);
        window->resize(1600, 1000);
        // scan is handed to showScanOf together with the window and the saved file; region and
        // image are only taken when a scan view came back.
        if ((view = showScanOf(*window, file, scan))) {
            region = view->regionView();
            image = view->imageView();
        }
    }
    ~RegionWindow() {
        // The prompter is detached and the window reset in the body, so the window is gone before
        // the members declared ahead of it are destroyed.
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
    // Stays empty when the chart has no graph; callers such as firstY use at(0), which then throws
    // rather than reading past the end.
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
    // Picks the projection button by its position among the plot box's buttons. computeNow then
    // builds the picture at once, so the marker positions below are read from a real image.
    w.image->plotBox()->findChildren<QAbstractButton*>()[ipCartesian]->click();
    w.image->computeNow();
    // The marker checks below use width − 1 as the last column, which needs more than one column.
    ASSERT_GT(w.image->canvas()->image().width(), 1);

    // The scroll bars move the scan's cursor, the form's record of it and the image's mark.
    w.region->polarBar()->setValue(2);
    // The map's grid steps by 10° on both axes, so index 2 on the polar bar and 3 on the azimuth
    // bar give polA = 20 and azA = 30.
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
    // Maps 10° onto the picture. The azimuth spans 0–30 and the polar angle 0–20, and the row is
    // flipped because polar grows upwards. For a 31-pixel picture this gives column 10 and row 15.
    const double column = 10.0 / 30 * (picture.width() - 1), row = (picture.height() - 1) - 10.0 / 20 * (picture.height() - 1);
    // The quarter-pixel offset keeps the int() truncation of px and py inside the chosen pixel
    // when it is turned into a widget position within imageArea.
    imageToPointer(picture.width(), picture.height(), area.width(), area.height(), column + 0.25, row + 0.25, px, py);
    QTest::mouseClick(w.image->canvas(), Qt::LeftButton, {}, QPoint(area.left() + int(px), area.top() + int(py)));
    // 10° on the 10° grid is index 1 on both axes.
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
    // The region's bound wave pointer and its coefficients are taken before any drawing, so that
    // they can be compared once every point has been drawn.
    TXPSRegion& region = *w.scan->getRegion(0);
    const TWave* bound = region.fitcurve.wave.get();
    std::vector<double> coefs;
    region.fitcurve.saveCoefs(coefs);
    for (int a = 0; a < 4; ++a) {
        w.region->azimuthBar()->setValue(a);
        // Each spectrum runs from 80 to 92 in steps of 0.25: (92 − 80) / 0.25 + 1 = 49 points.
        EXPECT_EQ(w.region->spectrumPointCount(), 49);
        EXPECT_GT(w.region->spectrumChart().fitLineCount(), 0);
        // The curve drawn is the point's own fit: it gives the point's data back.
        const TWave* point = w.scan->getWaveByIndex(a, w.scan->pol, 0);
        // The tolerance is relative: one part in a thousand of the data value at 84.
        EXPECT_NEAR(w.region->spectrumChart().fitValueAt(84), point->interpolateByX(84), 1e-3 * point->interpolateByX(84)) << a;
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
    // offsetToZero shifts every spectrum of all 12 points so that its minimum becomes 0.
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
    // After the undo the note is either gone or no longer first.
    EXPECT_TRUE(w.scan->Notes.empty() || w.scan->Notes.front() != "Spectra shifted to zero offset in region C 1s");
}

TEST(ScanRegionView, TheScanViewDrawsTheChosenValueThroughTheCursor) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    ScanCurveView* curves = w.view->curveView();
    ASSERT_NE(curves, nullptr);
    // setCursor takes the polar index first, then the azimuth index; here polar row 1 and azimuth
    // point 2.
    w.region->setCursor(1, 2);
    // The first peak's amplitude along the azimuth of polar row 1: the fitted 500 + 100·a + 10·p.
    ASSERT_EQ(curves->peakBox()->itemText(0), "Global_parameters");
    ASSERT_GE(curves->peakBox()->count(), 3);
    // Index 0 is Global_parameters; index 2 is the first peak, whose amplitude the check below
    // expects.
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
        // With p = 1 the fitted amplitude at a = 3 is 500 + 300 + 10 = 810; the x values are the
        // azimuth angles 0, 10, 20, 30.
        EXPECT_NEAR(points[std::size_t(a)].second, 500 + 100 * a + 10, 1e-9);
    }
    // The graph's name is the peak entry's text without its first three characters, followed by
    // "_amp".
    EXPECT_EQ(curves->chart()->graph(0)->name().toStdString(),
              curves->peakBox()->itemText(2).toStdString().substr(3) + "_amp");
    shot(curves, "scan-curves");

    // The polar scan at azimuth index 2 with compensation 1: each value divided by cos θ.
    curves->scanBox()->findChildren<QAbstractButton*>()[1]->click();
    // The compensation is written straight into the form, and redraw is called so the chart picks
    // it up.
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
    // At row 2 the polar angle is 20, so Pol*2 gives 40.
    EXPECT_NEAR(points[2].second, 40, 1e-9);
    EXPECT_EQ(curves->chart()->graph(0)->name(), "Pol*2");
    // The edit now reads "Pol*2+(", which does not compile. The curve returns to amp without
    // compensation: 500 + 200 + 20 = 720 at row 2.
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
    // Polar index 2 and azimuth index 1 are 20° and 10° on the map's grid.
    w.region->setCursor(2, 1);
    EXPECT_EQ(fit->scanPoints().labels(), QStringLiteral("Polar = 20; Azimuth = 10"));
    // Moving only the azimuth bar still reaches the fit view's labels: index 3 is 30°.
    w.region->azimuthBar()->setValue(3);
    EXPECT_EQ(fit->scanPoints().labels(), QStringLiteral("Polar = 20; Azimuth = 30"));
}

TEST(ScanRegionView, ARangeBorderDraggedWithCtrlBecomesOneStepOfTheSpectrumAtTheCursor) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    // The window is shown and the chart replotted, so that coordToPixel maps energies onto a
    // laid-out axis.
    w.window->show();
    w.region->setCursor(1, 2);
    TCommandStack* history = w.window->historyOf(*w.scan);
    ASSERT_NE(history, nullptr);
    w.view->commitEdits();
    const std::size_t steps = history->count();
    QCustomPlot* chart = w.region->chart();
    chart->replot();
    const int y = chart->axisRect()->center().y();
    // at() turns an energy into a pixel on the chart's x axis, at the vertical middle of the axis
    // rect.
    auto at = [&](double x) { return QPoint(int(std::lround(chart->xAxis->coordToPixel(x))), y); };
    // drag sends a single move event with the left button held and the given modifiers straight to
    // the chart, as an ongoing drag would.
    auto drag = [&](double x, Qt::KeyboardModifiers keys) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at(x)), chart->mapToGlobal(QPointF(at(x))), Qt::NoButton,
                         Qt::LeftButton, keys);
        QApplication::sendEvent(chart, &move);
    };
    // The cursor's spectrum (azimuth 2, polar 1) ends at 92, so a press at 92 grabs its second
    // border.
    ASSERT_EQ(w.scan->getWaveByIndex(2, 1, 0)->x2, 92);

    // The second border follows the pointer; the spectrum keeps its range until the button is released.
    QTest::mousePress(chart, Qt::LeftButton, Qt::ControlModifier, at(92));
    drag(90, Qt::ControlModifier);
    EXPECT_NEAR(w.region->spectrumChart().rangeShown().second, 90, 0.1);
    EXPECT_EQ(w.scan->getWaveByIndex(2, 1, 0)->x2, 92);
    // Below the first border it stays where it was.
    drag(79, Qt::ControlModifier);
    EXPECT_NEAR(w.region->spectrumChart().rangeShown().second, 90, 0.1);
    // Only the release writes the range: one "Set range" step, for the cursor's spectrum alone.
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::ControlModifier, at(90));
    EXPECT_EQ(history->count(), steps + 1);
    EXPECT_EQ(history->undoText(), "Set range");
    const double x2 = w.scan->getWaveByIndex(2, 1, 0)->x2;
    EXPECT_NEAR(x2, 90, 0.1);
    EXPECT_EQ(w.scan->getWaveByIndex(1, 1, 0)->x2, 92); // the other spectra keep theirs
    shot(w.region, "scan-region-range");

    // With Shift the first border takes the second along, keeping the width.
    QTest::mousePress(chart, Qt::LeftButton, Qt::ControlModifier, at(80));
    drag(81, Qt::ControlModifier | Qt::ShiftModifier);
    const auto [s1, s2] = w.region->spectrumChart().rangeShown();
    EXPECT_NEAR(s2 - s1, x2 - 80, 1e-9);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::ControlModifier, at(81));
    EXPECT_EQ(history->count(), steps + 2);

    // The right arrow moves both borders of every spectrum of the region by the point spacing.
    const TWave cursor = *w.scan->getWaveByIndex(2, 1, 0);
    // Afterwards every spectrum has the cursor's borders plus 0.25. The others, which still had
    // <80, 92>, therefore take the cursor's range shifted by one point.
    ASSERT_TRUE(w.region->shiftRange(1));
    EXPECT_EQ(history->count(), steps + 3);
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a) {
            EXPECT_NEAR(w.scan->getWaveByIndex(a, p, 0)->x1, cursor.x1 + 0.25, 1e-12);
            EXPECT_NEAR(w.scan->getWaveByIndex(a, p, 0)->x2, cursor.x2 + 0.25, 1e-12);
        }

    // " Set range": full range of the cursor's spectrum, then copied to all others.
    emit w.region->setRangeMenu()->aboutToShow();
    const QList<QAction*> entries = w.region->setRangeMenu()->actions();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0]->text(), "Set to full range (<80, 92>)");
    EXPECT_EQ(entries[5]->text(), "Copy range to all other spectra");
    // The full range puts the cursor's spectrum back to 92, while the others stay shifted, at
    // 92.25.
    entries[0]->trigger();
    EXPECT_EQ(w.scan->getWaveByIndex(2, 1, 0)->x2, 92);
    EXPECT_NE(w.scan->getWaveByIndex(0, 0, 0)->x2, 92);
    entries[5]->trigger();
    EXPECT_EQ(w.scan->getWaveByIndex(0, 0, 0)->x2, 92);
    // Full range and copy each add one step, after the two drags and the shift: five in all.
    EXPECT_EQ(history->count(), steps + 5);
    EXPECT_EQ(history->undoText(), "Copy range to all other spectra");
    // Fitted values are no part of a range: the points keep their own.
    EXPECT_NE(w.scan->getWaveByIndex(0, 0, 0)->fitCoefs, w.scan->getWaveByIndex(2, 1, 0)->fitCoefs);

    // Five undo steps take back the two drags, the shift, the full range and the copy, leaving
    // every spectrum at <80, 92>.
    for (int i = 0; i < 5; ++i)
        w.window->stepHistoryOf(*w.scan, false);
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a) {
            EXPECT_EQ(w.scan->getWaveByIndex(a, p, 0)->x1, 80);
            EXPECT_EQ(w.scan->getWaveByIndex(a, p, 0)->x2, 92);
        }
}

TEST(ScanRegionView, TheOperationsAskShowAPreviewAndMakeOneStep) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    TCommandStack* history = w.window->historyOf(*w.scan);
    w.view->commitEdits();
    const std::size_t steps = history->count();
    // The entry is picked by its place in the operations menu; its text is checked next.
    QAction* equidistant = w.region->operations().menu()->actions()[1];
    ASSERT_EQ(equidistant->text(), "Equidistant X-resample");

    // Cancelled in the preview: nothing changes.
    w.prompter.texts = {"0.5", "80"};
    {
        // The script presses Cancel in the preview dialog; pending() of 0 checks that no scripted
        // answer was left over.
        ModalScript script({press(QDialogButtonBox::Cancel)});
        equidistant->trigger();
        EXPECT_EQ(script.pending(), 0u);
    }
    EXPECT_EQ(history->count(), steps);
    EXPECT_EQ(w.scan->getWaveByIndex(0, 0, 0)->N(), 49);

    w.prompter.texts = {"0.5", "80"};
    {
        ModalScript script({press(QDialogButtonBox::Ok)});
        equidistant->trigger();
        EXPECT_EQ(script.pending(), 0u);
    }
    EXPECT_EQ(history->count(), steps + 1);
    EXPECT_EQ(history->undoText(), "Equidistant X-resample");
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ(w.scan->getWaveByIndex(a, p, 0)->N(), 25);
    EXPECT_EQ(w.scan->getRegion(0)->EStep, 0.5);
    EXPECT_EQ(w.region->spectrumPointCount(), 25);
    EXPECT_EQ(w.prompter.textQuestions.back(), "Make X-step equidistant: Some X value");

    // "Correct E-Shift and Intensity": a step count that is no number is 0; the factor scales from
    // the cursor to the end of the grid.
    w.region->setCursor(2, 2);
    // The cursor is kept with the set-up's values: its move is committed as their edit first.
    w.view->commitEdits();
    const std::size_t moved = history->count();
    // One spectrum on row 2 just before the cursor and the one at the cursor are copied, to show
    // where the scaling starts.
    const auto before = w.scan->getWaveByIndex(1, 2, 0)->Y;
    const auto atCursor = w.scan->getWaveByIndex(2, 2, 0)->Y;
    // "some" is no number, so the E-shift step count becomes 0; the factor 2 doubles the spectra
    // from the cursor onwards.
    w.prompter.texts = {"some", "2"};
    w.region->operations().menu()->actions()[3]->trigger();
    EXPECT_EQ(history->count(), moved + 1);
    EXPECT_EQ(history->undoText(), "Correct E-Shift and Intensity");
    // The spectrum before the cursor keeps its values; the one at the cursor is doubled point by
    // point.
    EXPECT_EQ(w.scan->getWaveByIndex(1, 2, 0)->Y, before);
    for (std::size_t i = 0; i < atCursor.size(); ++i)
        EXPECT_EQ(w.scan->getWaveByIndex(2, 2, 0)->Y[i], 2 * atCursor[i]);

    // Cancel in a question: no step.
    w.prompter.texts = {std::nullopt};
    w.region->operations().menu()->actions()[10]->trigger();
    EXPECT_EQ(history->count(), moved + 1);
}

TEST(ScanRegionView, ALineOfSpectraExportedAsAnIgorWaveReadsBackToTheSameNumbers) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    // Polar row 1 at azimuth 0; exportSpectra2D then writes that row as a 2D wave.
    w.region->setCursor(1, 0);
    const fs::path file = w.core.folder() / "row.itx";
    w.region->exporter().exportSpectra2D(file, true);
    // Read as another program reads Igor text: a line per energy, one value per azimuth point.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 4), "IGOR");
    std::getline(in, line);
    // 49 energies by 4 azimuth points.
    EXPECT_NE(line.find("WAVES/D/N=(49,4)"), std::string::npos) << line;
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 5), "BEGIN");
    int energy = 0;
    // Data lines are read until the first line that begins with END (rfind at position 0 tests the
    // prefix).
    while (std::getline(in, line) && line.rfind("END", 0) != 0) {
        std::istringstream cells(line);
        double v = 0;
        int a = 0;
        while (cells >> v) {
            // Column a of energy row "energy" comes from the spectrum at azimuth a on polar row 1.
            const double y = w.scan->getWaveByIndex(a, 1, 0)->Y[std::size_t(energy)];
            EXPECT_NEAR(v, y, 1e-12 * std::abs(y)) << energy << " " << a;
            ++a;
        }
        EXPECT_EQ(a, 4);
        ++energy;
    }
    EXPECT_EQ(energy, 49);
    std::stringstream rest;
    rest << in.rdbuf();
    // The x scale starts at 80 with the 0.25 energy step; the y scale starts at 0 with the 10°
    // azimuth step.
    EXPECT_NE(rest.str().find("SetScale/P x 80,0.25"), std::string::npos) << rest.str();
    EXPECT_NE(rest.str().find("SetScale/P y 0,10"), std::string::npos) << rest.str();
}

TEST(ScanRegionView, RenamedAxesAndTheFitViewsArrowsReachEveryView) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    // true selects the polar axis, as the PolTitle and caption checks show; the rename is one step
    // of undo.
    ASSERT_TRUE(w.region->renameAxis(true, "Theta"));
    EXPECT_EQ(w.scan->PolTitle, "Theta");
    EXPECT_EQ(w.view->regionView()->polarCaption()->text(), "Theta:");
    w.window->stepHistoryOf(*w.scan, false);
    EXPECT_EQ(w.scan->PolTitle, "Polar");
    EXPECT_EQ(w.view->regionView()->polarCaption()->text(), "Polar:");

    // Stepping in the fit window moves the scan views' cursor.
    w.region->setCursor(0, 0);
    w.window->openFitView(*w.scan->getRegion(0));
    FitView* fit = w.window->fitView();
    ASSERT_NE(fit, nullptr);
    // From (0, 0), stepping by one row and two points gives polar index 1 and azimuth index 2,
    // that is 10° and 20°.
    fit->scanPoints().step(1, 2);
    EXPECT_EQ(w.view->regionView()->polarBar()->value(), 1);
    EXPECT_EQ(w.view->regionView()->azimuthBar()->value(), 2);
    EXPECT_EQ(w.scan->pol, 1);
    EXPECT_EQ(w.scan->az, 2);
    EXPECT_EQ(w.view->pointView()->azIndex(), 2);
    EXPECT_EQ(fit->scanPoints().labels(), QStringLiteral("Polar = 10; Azimuth = 20"));
    // Beyond the grid it stops at the edge.
    fit->scanPoints().step(5, 0);
    EXPECT_EQ(w.scan->pol, 2);
}

TEST(ScanRegionView, PictureSequencesLeaveTheScanAsTheyFoundIt) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    TCommandStack* history = w.window->historyOf(*w.scan);
    w.view->commitEdits();
    const std::size_t steps = history->count();
    w.window->show();
    const std::string base = (w.core.folder() / "energy").string();
    // Three files come back, named from the base, the first with a 1 before ".bmp".
    const auto images = w.region->operations().saveImageSequence(base, 2, 3, false);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0], base + "1.bmp");
    for (const auto& f : images)
        EXPECT_FALSE(QImage(QString::fromStdString(f.string())).isNull()) << f;
    const auto charts = w.region->operations().saveChartSequence((w.core.folder() / "evo").string(), false);
    // The chart sequence gives four pictures, the fourth named evo3.bmp.
    ASSERT_EQ(charts.size(), 4u);
    EXPECT_EQ(charts[3], (w.core.folder() / "evo3.bmp"));
    EXPECT_FALSE(QImage(QString::fromStdString(charts[3].string())).isNull());
    // Neither sequence may leave ranges changed on any point, nor add a step of undo.
    for (int p = 0; p < 3; ++p)
        for (int a = 0; a < 4; ++a) {
            EXPECT_EQ(w.scan->getWaveByIndex(a, p, 0)->x1, 80);
            EXPECT_EQ(w.scan->getWaveByIndex(a, p, 0)->x2, 92);
        }
    EXPECT_EQ(history->count(), steps);
}

TEST(ScanRegionView, ShowChoosesThePointTheRowsCalibrationOrTheirMean) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    EXPECT_TRUE(w.region->showBox()->isHidden()); // no calibration spectra yet
    // The map holds three rows of calibration spectra, one slot per region; each is filled with a
    // copy of the region's display data set to 10, 20 and 30 for rows 0, 1 and 2.
    ASSERT_EQ(w.scan->CalibWaves.size(), 3u);
    for (int p = 0; p < 3; ++p) {
        ASSERT_EQ(w.scan->CalibWaves[std::size_t(p)].size(), 1u);
        auto calib = TWave::createCopy(&w.scan->getRegion(0)->DispData);
        calib->Y.assign(calib->Y.size(), 10.0 * (p + 1));
        w.scan->CalibWaves[std::size_t(p)][0] = std::move(calib);
    }
    // reload picks up the new calibration spectra, which brings the Show box into view.
    w.region->reload();
    EXPECT_FALSE(w.region->showBox()->isHidden());
    w.region->setCursor(2, 1);
    auto firstY = [&] { return firstCurve(w.region->chart()).at(0).second; };
    // Show 0 draws the point's own spectrum (azimuth 1, polar 2).
    EXPECT_EQ(firstY(), w.scan->getWaveByIndex(1, 2, 0)->Y[0]);
    w.region->showBox()->findChildren<QAbstractButton*>()[1]->click();
    EXPECT_EQ(w.scan->getFrmInt(frShow), 1);
    // The second button shows the cursor row's calibration: row 2 is 30.
    EXPECT_EQ(firstY(), 30);
    w.region->showBox()->findChildren<QAbstractButton*>()[2]->click();
    // The third shows the mean over the rows: (10 + 20 + 30) / 3 = 20.
    EXPECT_EQ(firstY(), 20);
    shot(w.region, "scan-region-calibration-mean");
    // A calibration spectrum only shows the ranges: a range is set on the points alone.
    EXPECT_FALSE(w.region->setRange(81, 82));
}

TEST(ScanRegionView, TheSpectrumExportedCroppedAndDividedByTheMeshCurrentReadsBack) {
    RegionWindow w;
    ASSERT_NE(w.region, nullptr);
    w.region->setCursor(1, 2);
    TWave& point = *w.scan->getWaveByIndex(2, 1, 0);
    // The range 82–84 is set on the cursor's spectrum directly, and the note gives mc = 2, which
    // the normalising export divides by.
    point.x1 = 82;
    point.x2 = 84;
    point.note = "mc=2";
    // Finds an export menu entry by its text, or null when none matches.
    auto entry = [&](const QString& text) -> QAction* {
        for (QAction* a : w.region->exporter().menu()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    ASSERT_NE(entry(QStringLiteral("Export spectra cropped by defined range")), nullptr);
    entry(QStringLiteral("Export spectra cropped by defined range"))->setChecked(true);
    entry(QStringLiteral("Normalize spectra to mesh current (divide by mc)"))->setChecked(true);
    const fs::path file = w.core.folder() / "point.dat";
    // The script answers OK to the export dialog, then picks the file with the XY list filter.
    ModalScript exporting({press(QDialogButtonBox::Ok),
                           chooseFile(QString::fromStdString(file.string()), QStringLiteral("List: XY (*.dat)"))});
    entry(QStringLiteral("Export this spectrum ..."))->trigger();
    EXPECT_EQ(exporting.pending(), 0u);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // A trailing carriage return is dropped, so the name compares the same with either line
    // ending.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The name is the region's, then the cursor's angles: polar 10, azimuth 20.
    EXPECT_EQ(line, "C 1s_Pol_10_Az_20");
    int n = 0;
    double x = 0, y = 0;
    while (in >> x >> y) {
        // The index comes back from the energy: x = 82 gives (82 − 80) / 0.25 = 8.
        const int i = int(std::lround((x - 80) / 0.25));
        EXPECT_NEAR(y, point.Y[std::size_t(i)] / 2, 1e-9 * std::abs(point.Y[std::size_t(i)])) << x;
        EXPECT_GE(x, 82);
        EXPECT_LE(x, 84);
        ++n;
    }
    // 82 to 84 in steps of 0.25 holds 8 intervals, so 9 points.
    EXPECT_EQ(n, 9);
}

TEST(ScanSequences, NamesSortInTheOrderTheyWereMade) {
    const struct {
        int i, count;
        const char* name;
    } cases[] = {{1, 9, "C:\\image1.bmp"},     {1, 10, "C:\\image01.bmp"},   {10, 10, "C:\\image10.bmp"},
                 {1, 100, "C:\\image001.bmp"}, {42, 100, "C:\\image042.bmp"}, {100, 100, "C:\\image100.bmp"},
                 {0, 4, "C:\\image0.bmp"}};
    // The index is padded with zeros to the width of the count: 1 of 10 becomes "01", 42 of 100
    // becomes "042", and counts below 10 take no padding.
    for (const auto& c : cases)
        EXPECT_EQ(sequenceFileName("C:\\image", c.i, c.count), c.name) << c.i << " of " << c.count;
}
