// The fit view on the real main window, as a user walks it: open a region of two overlapping peaks,
// FITTING, build a model by the menu and with the mouse, fit with Levenberg-Marquardt (errors shown),
// undo, fit again with the quad search, save, reopen. Then what must stay safe: closing the fit window
// or deleting the region while a fit runs, a failed fit, a region being measured, a foreign settings
// file. With ORDEXA_SHOT_DIR set, the fit window is saved there as pictures.
#include "data/DocumentCommands.h"
#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"
#include "ui/FitScanPoints.h"
#include "ui/FitView.h"
#include "ui/MainWindow.h"
#include "data/CommandStack.h"
#include "workspace/Workspace.h"
#include "ui/RegionView.h"
#include "ui/logic/ExperimentTreeModel.h"
#include "ui/logic/FitComponents.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <qcustomplot.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace ordexa;
using namespace ordexa::test;

namespace {

// C 1s: two overlapping lines 1.2 eV apart on a Shirley-like step, binding energies falling.
std::filesystem::path writeDocument(const std::filesystem::path& folder, int points = 241) {
    TExperimentFile doc;
    doc.Title = "Fit";
    auto region = std::make_unique<TXPSRegion>();
    region->Title = "C 1s";
    region->EStart = 292;
    region->EEnd = 280;
    region->EStep = -12.0 / (points - 1);
    region->EExcit = 1486.6;
    for (int i = 0; i < points; ++i) {
        const double x = 292 - region->EStep * -i;
        const double a = 4000 * std::exp(-4 * std::log(2.0) * std::pow((x - 284.6) / 1.0, 2));
        const double b = 2500 * std::exp(-4 * std::log(2.0) * std::pow((x - 285.8) / 1.1, 2));
        const double step = 300 / (1 + std::exp((284.8 - x) / 0.8));
        region->DispData.add(x, 200 + step + a + b + 20 * std::sin(i * 1.7));
    }
    doc.addChild(std::move(region));
    const auto file = folder / "fit.exp";
    doc.saveToTxtFile(file);
    return file;
}

struct Road {
    // The application exists before the window member is made.
    struct App {
        App() { qtApp(); }
    } app;
    TestCore folders{"fitroad"};
    ScriptedPrompter prompter;
    MainWindow window{folders.workspace()};
    std::filesystem::path file;
    TXPSRegion* region = nullptr;
    FitView* fit = nullptr;

    explicit Road(int points = 241) {
        window.setPrompter(&prompter);
        window.resize(1300, 900);
        window.show();
        file = writeDocument(folders.folder(), points);
        window.openFiles({QString::fromStdString(file.string())}, 0, false);
        region = static_cast<TXPSRegion*>(pathToExpItem("[Fit]\\C 1s", nullptr, &window.model().roots()));
        window.selectItem(region);
        window.updateViews();
        auto* view = qobject_cast<RegionView*>(window.currentView());
        if (region && view)
            view->button(QStringLiteral("FITTING"))->click();
        fit = window.fitView();
    }
    ~Road() {
        if (fit)
            fit->waitForFit(60000);
        prompter.answers = {true};
        window.close();
        window.setPrompter(nullptr);
    }
    QAction* menuEntry(const QString& caption) const {
        for (QAction* a : fit->addButton()->menu()->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
    // Press, move and release with Ctrl held, in chart coordinates.
    void ctrlDrag(double x0, double y0, double x1, double y1) {
        QCustomPlot* c = fit->chart();
        auto px = [c](double x, double y) {
            return QPoint(int(c->xAxis->coordToPixel(x)), int(c->yAxis->coordToPixel(y)));
        };
        QTest::mousePress(c, Qt::LeftButton, Qt::ControlModifier, px(x0, y0));
        QTest::mouseMove(c, px((x0 + x1) / 2, (y0 + y1) / 2));
        QTest::mouseMove(c, px(x1, y1));
        QTest::mouseRelease(c, Qt::LeftButton, Qt::ControlModifier, px(x1, y1));
    }
};

StringList modelText(const TMultiPeakCurve& m) {
    StringList sl;
    m.saveToStringList(sl);
    return sl;
}

} // namespace

TEST(FitViewRoad, BuildFitUndoRefitSaveReopen) {
    Road road;
    ASSERT_NE(road.region, nullptr);
    ASSERT_NE(road.fit, nullptr);
    FitView& fit = *road.fit;
    EXPECT_TRUE(fit.isVisible());
    EXPECT_EQ(fit.region(), road.region);
    EXPECT_TRUE(fit.chart()->xAxis->rangeReversed()); // binding energies

    // Two Voigt lines by the menu: the first at the largest line, the second where the first leaves most.
    ASSERT_NE(road.menuEntry(QStringLiteral("Voigt")), nullptr);
    road.menuEntry(QStringLiteral("Voigt"))->trigger();
    road.menuEntry(QStringLiteral("Voigt"))->trigger();
    TMultiPeakCurve& model = road.region->fitcurve;
    ASSERT_EQ(model.peakCount(), 2);
    EXPECT_NEAR(model.getPeak(0)->coefs[0], 284.6, 0.3);
    EXPECT_EQ(fit.addButton()->text(), QStringLiteral("Voigt"));

    // A third line, drawn with Ctrl and the mouse over the small shoulder.
    road.menuEntry(QStringLiteral("GL Product"))->trigger();
    ASSERT_EQ(model.peakCount(), 3);
    fit.selectRow(fit.logic().firstRowOf(2));
    // Pressed at the top of the line, released half a width aside and 700 counts lower.
    road.ctrlDrag(287.0, 1500, 287.5, 800);
    TCurve& drawn = *model.getPeak(2);
    EXPECT_NEAR(drawn.coefs[0], 287.0, 0.05);
    EXPECT_NEAR(drawn.coefs[1], 700, 60);
    EXPECT_NEAR(drawn.coefs[2], 0.5, 0.08);

    road.menuEntry(QStringLiteral("Shirley background"))->trigger();
    ASSERT_EQ(model.peakCount(), 4);
    EXPECT_EQ(model.getPeak(3)->name, "Shirley_B");
    // The region's fit coefficients follow every change, and every change is one step of undo.
    EXPECT_EQ(int(road.region->DispData.fitCoefs.size()), model.coefCount);
    TCommandStack* history = road.window.histories().find(*road.window.documentOf(*road.region));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->count(), 5u);

    // Fit with Levenberg-Marquardt: the standard errors appear in their column, chi2 in the status line.
    fit.applyFix(TFitLogic::fixCurrentPeak, false);
    const StringList beforeFit = modelText(model);
    const double chiBefore = [&] {
        double e = 0;
        for (int i = 0; i < model.wave->N(); ++i)
            e += std::pow(model.wave->Y[std::size_t(i)] - model.getYbyIndex(i), 2);
        return e;
    }();
    fit.setMethod(QStringLiteral("lm"));
    fit.startStopFit();
    EXPECT_TRUE(fit.fitting());
    ASSERT_TRUE(fit.waitForFit(60000));
    EXPECT_FALSE(fit.grid()->isColumnHidden(TFitLogic::colError));
    EXPECT_FALSE(fit.grid()->item(0, TFitLogic::colError)->text().isEmpty());
    EXPECT_TRUE(fit.statusText(FitView::statusFitResult).contains(QStringLiteral("reduced χ²"))) << fit.statusText(FitView::statusFitResult).toStdString();
    EXPECT_TRUE(fit.logText().contains(QStringLiteral("Fit (lm)")));
    EXPECT_NE(modelText(model), beforeFit);
    double chiAfter = 0;
    for (int i = 0; i < model.wave->N(); ++i)
        chiAfter += std::pow(model.wave->Y[std::size_t(i)] - model.getYbyIndex(i), 2);
    EXPECT_LT(chiAfter, chiBefore / 4);
    EXPECT_EQ(history->undoText(), "Fit (lm)");
    // A fitted value shows rounded for reading, whole in its column as the limits are; an edit (and
    // the tool tip) starts from all its digits.
    const QFontMetrics fm(fit.grid()->font());
    for (int r = 0; r < fit.grid()->rowCount(); ++r)
        for (int c : {int(TFitLogic::colValue), int(TFitLogic::colMin), int(TFitLogic::colMax)}) {
            const QString text = fit.grid()->item(r, c)->text();
            EXPECT_LE(fm.horizontalAdvance(text) + 6, fit.grid()->columnWidth(c)) << text.toStdString();
        }
    const QTableWidgetItem* pos = fit.grid()->item(0, TFitLogic::colValue);
    const double full = pos->data(Qt::EditRole).toString().toDouble();
    EXPECT_EQ(pos->text().toStdString(), formatForReading(full));
    EXPECT_EQ(pos->toolTip(), pos->data(Qt::EditRole).toString());
    shot(&fit, "fit-after-lm");

    // The view's undo puts the model from before the fit back.
    fit.undoModel();
    EXPECT_EQ(modelText(model), beforeFit);
    EXPECT_TRUE(fit.grid()->isColumnHidden(TFitLogic::colError));

    // Again with the quad search.
    fit.setMethod(QStringLiteral("quad"));
    fit.startStopFit();
    ASSERT_TRUE(fit.waitForFit(120000));
    EXPECT_TRUE(fit.statusText(FitView::statusArea).startsWith(QStringLiteral("Area = "))) << fit.statusText(FitView::statusArea).toStdString();
    const StringList saved = modelText(model);
    const std::vector<double> savedCoefs = road.region->DispData.fitCoefs;
    EXPECT_NE(saved, beforeFit);

    // Save, close, open again: the model and the coefficients as saved.
    TExperimentItem* doc = road.window.documentOf(*road.region);
    QString error;
    ASSERT_TRUE(road.window.saveItemTo(*doc, QString::fromStdString(road.file.string()), TSaveForm::text, &error))
        << error.toStdString();
    ASSERT_TRUE(road.window.closeDocument(doc, false));
    EXPECT_EQ(fit.region(), nullptr); // the view let go before the document went
    road.window.openFiles({QString::fromStdString(road.file.string())}, 0, false);
    auto* back = static_cast<TXPSRegion*>(pathToExpItem("[Fit]\\C 1s", nullptr, &road.window.model().roots()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(modelText(back->fitcurve), saved);
    ASSERT_EQ(back->DispData.fitCoefs.size(), savedCoefs.size());
    for (std::size_t i = 0; i < savedCoefs.size(); ++i)
        EXPECT_NEAR(back->DispData.fitCoefs[i], savedCoefs[i], 1e-9 * std::max(1.0, std::fabs(savedCoefs[i])));
    road.region = back;
}

// The loss backgrounds from the menu: drawn as backgrounds, fitted with the lines, saved in the
// document and read back as they were.
TEST(FitViewRoad, LossBackgroundsFromTheMenuFitSaveAndReopen) {
    Road road;
    ASSERT_NE(road.fit, nullptr);
    FitView& fit = *road.fit;
    for (const char* caption : {"Voigt", "Voigt", "Active Shirley background", "Tougaard background"}) {
        ASSERT_NE(road.menuEntry(QString::fromUtf8(caption)), nullptr) << caption;
        road.menuEntry(QString::fromUtf8(caption))->trigger();
    }
    TMultiPeakCurve& model = road.region->fitcurve;
    ASSERT_EQ(model.peakCount(), 4);
    EXPECT_EQ(model.getPeak(2)->name, "ShirleyActive");
    EXPECT_EQ(model.getPeak(3)->name, "Tougaard");
    EXPECT_TRUE(model.getPeak(2)->isBck() && model.getPeak(3)->isBck());
    // After a background the button offers the last peak again.
    EXPECT_EQ(fit.addButton()->text(), QStringLiteral("Voigt"));

    fit.setMethod(QStringLiteral("lm"));
    fit.startStopFit();
    ASSERT_TRUE(fit.waitForFit(60000));
    EXPECT_TRUE(fit.logText().contains(QStringLiteral("Fit (lm)")));
    EXPECT_GT(model.getPeak(2)->getYbyIndex(model.wave->N() - 1), model.getPeak(2)->getYbyIndex(0))
        << "the step rises toward high binding energy";
    shot(&fit, "fit-loss-backgrounds");
    const StringList saved = modelText(model);
    const TWave data = *model.wave;
    std::vector<double> values;
    for (int i = 0; i < data.N(); ++i)
        values.push_back(model.getYbyIndex(i));

    TExperimentItem* doc = road.window.documentOf(*road.region);
    QString error;
    ASSERT_TRUE(road.window.saveItemTo(*doc, QString::fromStdString(road.file.string()), TSaveForm::text, &error))
        << error.toStdString();
    ASSERT_TRUE(road.window.closeDocument(doc, false));
    road.window.openFiles({QString::fromStdString(road.file.string())}, 0, false);
    auto* back = static_cast<TXPSRegion*>(pathToExpItem("[Fit]\\C 1s", nullptr, &road.window.model().roots()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(modelText(back->fitcurve), saved);
    ASSERT_EQ(back->fitcurve.peakCount(), 4);
    // Bound to the same data again, the model gives the values it was saved with.
    back->fitcurve.update(&data, -1);
    for (int i = 0; i < data.N(); ++i)
        ASSERT_NEAR(back->fitcurve.getYbyIndex(i), values[std::size_t(i)], 1e-9 * std::fabs(values[std::size_t(i)]))
            << "point " << i;
    road.region = back;
}

TEST(FitViewRoad, DocumentUndoBringsTheModelBackAndTheViewFollows) {
    Road road;
    ASSERT_NE(road.fit, nullptr);
    road.menuEntry(QStringLiteral("Gaussian"))->trigger();
    road.menuEntry(QStringLiteral("Gaussian"))->trigger();
    ASSERT_EQ(road.region->fitcurve.peakCount(), 2);
    road.window.undo();
    EXPECT_EQ(road.region->fitcurve.peakCount(), 1);
    EXPECT_EQ(road.fit->grid()->rowCount(), 3);
    road.window.undo();
    EXPECT_EQ(road.region->fitcurve.peakCount(), 0);
    EXPECT_TRUE(road.region->DispData.fitCoefs.empty());
    road.window.redo();
    EXPECT_EQ(road.region->fitcurve.peakCount(), 1);
    EXPECT_EQ(road.fit->grid()->item(0, TFitLogic::colPeak)->text(), QStringLiteral("Gauss"));
}

TEST(FitViewRoad, ClosingTheWindowOrDeletingTheRegionWhileAFitRunsIsSafe) {
    Road road(2001);
    ASSERT_NE(road.fit, nullptr);
    FitView& fit = *road.fit;
    for (int i = 0; i < 6; ++i)
        road.menuEntry(QStringLiteral("Voigt"))->trigger();
    fit.setMethod(QStringLiteral("simplex"));

    // Closing the fit window stops the fit; what it reached is kept.
    fit.startStopFit();
    ASSERT_TRUE(fit.fitting());
    fit.close();
    ASSERT_TRUE(fit.waitForFit(60000));
    EXPECT_TRUE(fit.logText().contains(QStringLiteral("stopped"))) << fit.logText().toStdString();
    EXPECT_EQ(int(road.region->DispData.fitCoefs.size()), road.region->fitcurve.coefCount);

    // Deleting the region while it is fitted is refused; once the fit ends it goes, and the view
    // lets go of it first.
    road.window.openFitView(*road.region);
    fit.startStopFit();
    ASSERT_TRUE(fit.fitting());
    road.window.selectItem(road.region);
    road.window.deleteSelected();
    ASSERT_FALSE(road.prompter.messages.empty());
    EXPECT_EQ(road.prompter.messages.back(), "This item is being fitted. Stop the fit first.");
    EXPECT_EQ(road.window.documentOf(*road.region)->childCount(), 1u);
    // Nor does the main window close under it.
    EXPECT_FALSE(road.window.close());
    QTest::keyClick(&fit, Qt::Key_Escape);
    ASSERT_TRUE(fit.waitForFit(60000));
    TExperimentItem* doc = road.window.documentOf(*road.region);
    road.window.selectItem(road.region);
    road.window.deleteSelected();
    EXPECT_EQ(doc->childCount(), 0u);
    EXPECT_EQ(fit.region(), nullptr);
    EXPECT_EQ(fit.logic().model(), nullptr);
    road.region = nullptr;
}

TEST(FitViewRoad, FailuresSayWhatHappened) {
    Road road;
    ASSERT_NE(road.fit, nullptr);
    FitView& fit = *road.fit;
    road.menuEntry(QStringLiteral("Gaussian"))->trigger();

    // A broken point: the fit fails, says so, leaves the model as it was and is no step of undo.
    road.region->DispData.Y[120] = NAN;
    fit.reload();
    const std::size_t entries = road.window.workspace().historyOf(*road.region).count();
    std::vector<double> before;
    road.region->fitcurve.saveCoefs(before);
    fit.setMethod(QStringLiteral("lm"));
    fit.startStopFit();
    ASSERT_TRUE(fit.waitForFit(60000));
    EXPECT_TRUE(fit.statusText(FitView::statusArea).startsWith(QStringLiteral("Fit stopped: "))) << fit.statusText(FitView::statusArea).toStdString();
    EXPECT_TRUE(fit.logText().contains(QStringLiteral("Fit stopped: ")));
    EXPECT_FALSE(fit.logText().contains(QStringLiteral("Fit (lm)")));
    EXPECT_EQ(road.window.workspace().historyOf(*road.region).count(), entries);
    std::vector<double> after;
    road.region->fitcurve.saveCoefs(after);
    EXPECT_EQ(after, before);

    // A file whose first line is not the header.
    const auto foreign = road.folders.folder() / "notes.fit";
    std::ofstream(foreign) << "just some text\r\nPeakType Gauss\r\n";
    EXPECT_FALSE(fit.loadSettings(QString::fromStdString(foreign.string()), false));
    EXPECT_EQ(road.prompter.messages.back(), "Not a fit settings file");
    EXPECT_EQ(road.region->fitcurve.peakCount(), 1);

    // Save and merge back: two components, and the note that says where they came from.
    const auto settings = road.folders.folder() / "model.fit";
    ASSERT_TRUE(fit.saveSettings(QString::fromStdString(settings.string())));
    ASSERT_TRUE(fit.loadSettings(QString::fromStdString(settings.string()), true));
    EXPECT_EQ(road.region->fitcurve.peakCount(), 2);
    EXPECT_EQ(road.region->Notes.front(), "Fit merged with settings in file \"" + settings.string() + "\"");
}

TEST(FitViewRoad, ScreenshotsOfGridResidualAndMenu) {
    Road road;
    ASSERT_NE(road.fit, nullptr);
    FitView& fit = *road.fit;
    road.menuEntry(QStringLiteral("Shirley background"))->trigger();
    road.menuEntry(QStringLiteral("Voigt"))->trigger();
    road.menuEntry(QStringLiteral("Voigt"))->trigger();
    fit.selectRow(fit.logic().firstRowOf(1) + 2); // lwid1 of the first Voigt
    fit.applyFix(4, true);                         // the widths fixed: yellow cells
    EXPECT_EQ(fit.grid()->item(fit.logic().firstRowOf(1) + 1, TFitLogic::colFix)->text(), QStringLiteral("True"));
    fit.setMethod(QStringLiteral("lm"));
    fit.startStopFit();
    ASSERT_TRUE(fit.waitForFit(60000));
    EXPECT_GT(fit.residualChart()->plottableCount(), 0);
    shot(&fit, "fit-grid-residual");
    QMenu* menu = fit.addButton()->menu();
    menu->popup(fit.addButton()->mapToGlobal(QPoint(0, fit.addButton()->height())));
    QCoreApplication::processEvents();
    shot(menu, "fit-add-menu");
    menu->hide();
}

TEST(FitViewRoad, ScanPointsCopiedAndFittedAsOneStepOfUndo) {
    qtApp();
    TestCore folders("fitscan");
    ScriptedPrompter prompter;
    MainWindow window(folders.workspace());
    window.setPrompter(&prompter);
    window.show();
    window.openFiles({QString::fromStdString(std::string(test::fixtures() + "/scans/map-acq.xpd"))}, 0, false);
    ASSERT_EQ(window.model().roots().size(), 1u);
    TExperimentItem* root = window.model().roots().front().get();
    TXPD* scan = nullptr;
    for (TExperimentItem* item = root; item && !scan;) {
        if (item->kind() == ItemKind::XPD)
            scan = static_cast<TXPD*>(item);
        else
            item = item->childCount() ? item->child(0) : nullptr;
    }
    ASSERT_NE(scan, nullptr);
    auto* region = static_cast<TXPSRegion*>(scan->child(0));
    scan->az = 1;
    scan->pol = 0;
    window.openFitView(*region);
    FitView* fit = window.fitView();
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->scan(), scan);
    EXPECT_EQ(fit->logic().source(), scan->getWaveByIndex(1, 0, 0));
    EXPECT_EQ(fit->scanPoints().labels(), QStringLiteral("Polar = 0; Azimuth = 10"));
    ASSERT_EQ(region->fitcurve.peakCount(), 1);

    // The model's values into every point of the region, as one step of undo.
    fit->logic().setCell(1, TFitLogic::colValue, "89.3");
    fit->scanPoints().copyFitToPoints();
    auto everyPoint = [&](auto check) {
        for (int p = 0; p < scan->getWaveCount(); ++p)
            for (int a = 0; a < scan->getWaveCount(p); ++a)
                if (TWave* w = scan->getWaveByIndex(a, p, 0))
                    check(*w);
    };
    everyPoint([](const TWave& w) {
        ASSERT_EQ(w.fitCoefs.size(), 3u);
        EXPECT_EQ(w.fitCoefs[0], 89.3);
    });
    TCommandStack* history = window.histories().find(*root);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->undoText(), "Fit: copy the model to every point");

    // The cursor's row and column fitted in turn; one undo takes every point back.
    std::vector<std::vector<double>> before;
    everyPoint([&](const TWave& w) { before.push_back(w.fitCoefs); });
    fit->setMethod(QStringLiteral("lm"));
    fit->scanPoints().fitPoints(true);
    EXPECT_FALSE(fit->fitting());
    EXPECT_EQ(history->undoText(), "Fit cursor");
    int changed = 0;
    std::size_t k = 0;
    everyPoint([&](const TWave& w) { changed += w.fitCoefs != before[k++]; });
    EXPECT_GT(changed, 0);
    EXPECT_EQ(fit->logic().source(), scan->getWaveByIndex(1, 0, 0)); // back at the cursor
    window.undo();
    k = 0;
    everyPoint([&](const TWave& w) { EXPECT_EQ(w.fitCoefs, before[k++]); });

    prompter.answers = {true};
    window.close();
    window.setPrompter(nullptr);
}
