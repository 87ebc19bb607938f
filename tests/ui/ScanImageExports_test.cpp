// The image view's exports beside the bitmap and the Igor 2-D wave (offscreen): the image rows as
// curves over the region's energies, the panel as an SVG or PDF drawing, and the page "New" with
// the experimental renderer.
#include "data/XPD.h"
#include "data/XPDImage.h"
#include "data/XPSRegion.h"
#include "formats/ColumnReaders.h"
#include "support/TextLines.h"
#include "ui/MainWindow.h"
#include "ui/ScanImageCanvas.h"
#include "ui/ScanImageRendererPage.h"
#include "ui/ScanImageView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "data/HandMadeMaps.h"
#include "MainWindowTestSupport.h"
#include "ScanWindowSupport.h"
#include "ModalScript.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

struct ImageWindow {
    ImageWindow() : core("scan-image-exports") {
        qtApp();
        const fs::path file = core.folder() / "map.xpd";
        foldScan(6)->saveToFile(file, TSaveForm::text);
        window = std::make_unique<MainWindow>(core.workspace());
        window->setPrompter(&prompter);
        if (ScanView* view = showScanOf(*window, file, scan))
            image = view->imageView();
    }
    ~ImageWindow() {
        window->setPrompter(nullptr);
        window.reset();
    }
    TestCore core;
    ScriptedPrompter prompter;
    std::unique_ptr<MainWindow> window;
    TXPD* scan = nullptr;
    ScanImageView* image = nullptr;
};

QStringList exportMenuEntries(ScanImageView* view) {
    QStringList entries;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == "Export" && b->menu())
            for (QAction* a : b->menu()->actions())
                entries.append(a->text());
    return entries;
}

} // namespace

TEST(ScanImageExports, ImageRowsBecomeCurvesOverTheRegionsEnergies) {
    ImageWindow w;
    ASSERT_NE(w.image, nullptr);
    EXPECT_EQ(exportMenuEntries(w.image),
              (QStringList{"Export image data as 1D waves ...", "Save image data as Igor 2D wave (*.itx) ..."}));
    // Nothing before an image was computed.
    EXPECT_TRUE(w.image->rowWaves().empty());

    // The energy map along the azimuth, two pixels per step: the columns are the energies.
    w.scan->setFrmVar(frPlot, TFrmValue(ipEnergyAzimuth));
    w.image->computeNow();
    const std::vector<TWave> rows = w.image->rowWaves();
    const auto& image = w.scan->ImgData[std::size_t(w.scan->reg)];
    ASSERT_EQ(rows.size(), image.size());
    ASSERT_FALSE(rows.empty());
    // EStart 100, EStep 0.5, expansion 2: X = 100, 100.25, 100.5, ... as the image's own axis has it.
    EXPECT_EQ(rows[0].X, (std::vector<double>{100, 100.25, 100.5, 100.75, 101, 101.25, 101.5, 101.75, 102}));
    EXPECT_DOUBLE_EQ(w.image->axisX().start, rows[0].X[0]);
    EXPECT_DOUBLE_EQ(w.image->axisX().step, rows[0].X[1] - rows[0].X[0]);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t i = 0; i < image[r].size(); ++i) {
            const double y = rows[r].Y[i];
            ASSERT_TRUE(std::isnan(image[r][i]) ? std::isnan(y) : y == double(image[r][i])) << r << " " << i;
        }

    // An expansion stored beyond the image's 20 puts X where the image's pixels are.
    w.scan->setFrmVar(frExpand, TFrmValue(50));
    w.image->computeNow();
    const std::vector<TWave> fine = w.image->rowWaves();
    ASSERT_FALSE(fine.empty());
    ASSERT_GE(fine[0].N(), 3);
    EXPECT_DOUBLE_EQ(fine[0].X[2], 100 + 2 * 0.5 / 20);
    EXPECT_DOUBLE_EQ(w.image->axisX().step, 0.5 / 20);
}

TEST(ScanImageExports, ThePanelAsSvgAndPdfDrawings) {
    ImageWindow w;
    ASSERT_NE(w.image, nullptr);
    w.image->resize(900, 600);
    w.image->computeNow();
    const fs::path svg = w.core.folder() / "map.svg";
    const fs::path pdf = w.core.folder() / "map.pdf";
    const fs::path png = w.core.folder() / "map.png";
    w.image->savePicture(svg);
    w.image->savePicture(pdf);
    w.image->savePicture(png);
    const std::string svgText = readFileBytes(svg);
    EXPECT_NE(svgText.find("<svg"), std::string::npos);
    EXPECT_NE(svgText.find("<image"), std::string::npos); // the map itself
    EXPECT_NE(svgText.find("<title>6-fold</title>"), std::string::npos);
    EXPECT_EQ(readFileBytes(pdf).substr(0, 5), "%PDF-");
    // The bitmap stays the image alone, pixel for pixel.
    QImage read(QString::fromStdString(png.string()));
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32),
              w.image->canvas()->image().convertToFormat(QImage::Format_RGB32));
    // No file into a folder that is not there.
    EXPECT_THROW(w.image->savePicture(w.core.folder() / "no" / "map.pdf"), EOrdexaError);
}

// A name typed without an extension is saved as the type chosen in the dialog (it was a picture
// nobody could write, as Qt takes the type from the name).
TEST(ScanImageExports, ThePictureIsSavedAsTheTypeChosenForANameWithoutExtension) {
    ImageWindow w;
    ASSERT_NE(w.image, nullptr);
    w.image->computeNow();
    QAction* save = nullptr;
    for (QPushButton* b : w.image->findChildren<QPushButton*>())
        if (b->text() == "Image" && b->menu())
            save = b->menu()->actions().value(0);
    ASSERT_NE(save, nullptr);
    const QString base = QString::fromStdString((w.core.folder() / "map").string());
    {
        ModalScript script({chooseFile(base, QStringLiteral("PDF document (*.pdf)"))});
        save->trigger();
        EXPECT_EQ(script.pending(), 0u);
    }
    EXPECT_EQ(readFileBytes(w.core.folder() / "map.pdf").substr(0, 5), "%PDF-");
    {
        ModalScript script({chooseFile(base)}); // the first type, PNG
        save->trigger();
        EXPECT_EQ(script.pending(), 0u);
    }
    EXPECT_EQ(QImage(QString::fromStdString((w.core.folder() / "map.png").string())).size(),
              w.image->canvas()->image().size());
    EXPECT_FALSE(fs::exists(w.core.folder() / "map"));
}

TEST(ScanImageExports, TheRendererPageDrawsTheScansWaveAsAssigned) {
    ImageWindow w;
    ASSERT_NE(w.image, nullptr);
    ScanImageRendererPage* page = w.image->rendererPage();
    ASSERT_NE(page, nullptr);
    page->assign();
    // The angle map: 36 azimuths by 13 polar rows, one pixel per value.
    EXPECT_EQ(page->renderer().sizeX, 36);
    EXPECT_EQ(page->renderer().sizeY, 13);
    EXPECT_EQ(page->canvas()->image().size(), QSize(36, 13));
    EXPECT_DOUBLE_EQ(page->fromControls().dataRange.Right, 35);
    EXPECT_EQ(page->fromControls().bitmapRect.Bottom, 13);
    EXPECT_TRUE(page->timesText().startsWith("2D wave ")) << page->timesText().toStdString();
    EXPECT_TRUE(page->timesText().contains(", Draw ")) << page->timesText().toStdString();
    if (auto* pages = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget()))
        pages->setCurrentWidget(page);
    w.image->resize(1000, 800);
    shot(w.image, "scan-image-renderer-page");
    // A bitmap of twice the size draws the same data range over more pixels.
    TExperimentalRenderer twice = page->fromControls();
    twice.bitmapRect.Right = 72;
    twice.bitmapRect.Bottom = 26;
    page->setControls(twice);
    page->draw();
    EXPECT_EQ(page->canvas()->image().size(), QSize(72, 26));
}

TEST(ScanImageExports, TheRowCurvesGoThroughTheExporterToAnIgorTextFile) {
    ImageWindow w;
    ASSERT_NE(w.image, nullptr);
    w.scan->setFrmVar(frPlot, TFrmValue(ipEnergyAzimuth));
    w.image->computeNow();
    const std::vector<TWave> rows = w.image->rowWaves();
    ASSERT_FALSE(rows.empty());
    QAction* entry = nullptr;
    for (QPushButton* b : w.image->findChildren<QPushButton*>())
        if (b->text() == "Export" && b->menu())
            entry = b->menu()->actions().value(0);
    ASSERT_NE(entry, nullptr);
    const fs::path file = w.core.folder() / "rows.itx";
    // The names as the dialog proposes them, then Igor Text.
    ModalScript script({press(QDialogButtonBox::Ok),
                        chooseFile(QString::fromStdString(file.string()), QStringLiteral("Igor Text (*.itx)"))});
    entry->trigger();
    EXPECT_EQ(script.pending(), 0u);

    const TReadColumns back = readIgorTextColumns(file);
    ASSERT_EQ(back.size(), rows.size());
    // One curve per row, named by the region's title and the row number.
    EXPECT_EQ(back.front().caption, "Cu 3p0");
    EXPECT_EQ(back.back().caption, "Cu 3p" + std::to_string(rows.size() - 1));
    for (int r : {0, int(rows.size()) / 2}) {
        const TWave& read = *back[std::size_t(r)].wave;
        ASSERT_EQ(read.N(), rows[std::size_t(r)].N());
        for (int i = 0; i < read.N(); ++i) {
            EXPECT_DOUBLE_EQ(read.X[std::size_t(i)], rows[std::size_t(r)].X[std::size_t(i)]);
            // Igor Text keeps six significant digits.
            EXPECT_NEAR(read.Y[std::size_t(i)], rows[std::size_t(r)].Y[std::size_t(i)],
                        1e-5 * std::abs(rows[std::size_t(r)].Y[std::size_t(i)]));
        }
    }
}
