// The image view of a scan in the main window (offscreen): every projection of a six-fold map drawn
// in the view holds the values ordexa-cli image --values gives for the same scan and parameters; the
// view keeps its pixel map while only the values change; export writes a picture and an Igor 2-D wave
// that outside readers give back.
#include "data/HandMadeMaps.h"
#include "data/Palettes.h"
#include "data/XPD.h"
#include "data/XPDImage.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "ui/BoundControls.h"
#include "ui/MainWindow.h"
#include "ui/ScanImageCanvas.h"
#include "ui/ScanImageView.h"
#include "ui/ScanView.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <gtest/gtest.h>

#include "MainWindowTestSupport.h"
#include "ScanWindowSupport.h"
#include "Screenshot.h"
#include "ui/QtTestApp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace ordexa;
using namespace ordexa::test;

namespace {

namespace fs = std::filesystem;

std::vector<std::vector<float>> readValues(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<float>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<float> row;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            row.push_back(cell == "NAN" || cell == "NaN" || cell == "nan" ? NAN : std::stof(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Equal pixel for pixel, NaN where the other has NaN.
::testing::AssertionResult samePixels(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b) {
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " rows against " << b.size();
    for (std::size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return ::testing::AssertionFailure() << "row " << r << ": " << a[r].size() << " against " << b[r].size();
        for (std::size_t c = 0; c < a[r].size(); ++c)
            if (std::isnan(a[r][c]) != std::isnan(b[r][c]) || (!std::isnan(a[r][c]) && a[r][c] != b[r][c]))
                return ::testing::AssertionFailure() << "pixel (" << c << ", " << r << "): " << a[r][c] << " against " << b[r][c];
    }
    return ::testing::AssertionSuccess();
}

struct ImageWindow {
    ImageWindow() : core("scan-image") {
        qtApp();
        file = core.folder() / "six-fold.xpd";
        sixFoldMap()->saveToFile(file, TSaveForm::text);
        // Beside the pictures, the map itself, to look at in the program.
        if (const char* dir = std::getenv("ORDEXA_SHOT_DIR"))
            fs::copy_file(file, fs::path(dir) / "six-fold.xpd", fs::copy_options::overwrite_existing);
        window = std::make_unique<MainWindow>(core.workspace());
        window->setPrompter(&prompter);
        if (ScanView* view = showScanOf(*window, file, scan))
            image = view->imageView();
    }
    ~ImageWindow() {
        window->setPrompter(nullptr);
        window.reset();
    }
    std::string cli(const std::string& args) {
        const CliResult r = runCommandLine("XDG_CONFIG_HOME='" + core.folder().string() + "' XDG_DATA_HOME='" +
                                           core.folder().string() + "' " + test::cliProgram() + " " + args + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    }
    TestCore core;
    ScriptedPrompter prompter;
    fs::path file;
    std::unique_ptr<MainWindow> window;
    TXPD* scan = nullptr;
    ScanImageView* image = nullptr;
};

} // namespace

TEST(ScanImageView, EveryProjectionDrawnInTheViewIsTheImageOfTheBatchTool) {
    ImageWindow w;
    ASSERT_NE(w.scan, nullptr);
    ASSERT_NE(w.image, nullptr);
    const QList<QAbstractButton*> plots = w.image->plotBox()->findChildren<QAbstractButton*>();
    ASSERT_EQ(plots.size(), imagePlotCount);
    for (int plot = 0; plot < imagePlotCount; ++plot) {
        SCOPED_TRACE(plot);
        // As the user picks it: the radio button stores the projection into the scan's form.
        plots[plot]->click();
        EXPECT_EQ(w.scan->getFrmInt(frPlot), plot);
        w.image->computeNow();
        const fs::path values = w.core.folder() / ("values" + std::to_string(plot) + ".txt");
        w.cli("image '" + w.file.string() + "' 'six-fold' --projection " + std::to_string(plot) + " --values '" +
              values.string() + "'");
        const auto& shown = w.scan->ImgData[std::size_t(w.scan->reg)];
        EXPECT_TRUE(samePixels(shown, readValues(values)));
        // The picture is the values through the palette, as tall as the image has rows.
        EXPECT_EQ(w.image->canvas()->image().height(), int(shown.size()));
        EXPECT_EQ(w.image->canvas()->image().width(), int(shown[0].size()));
        // Only the circle projections carry the polar cursor and the polar plot settings.
        EXPECT_EQ(w.image->canvas()->cursor().enabled(), plot == ipPolar || plot == ipPizza || plot == ipMomentum);
        EXPECT_EQ(w.image->polarSettings()->isVisibleTo(w.image), w.image->canvas()->cursor().enabled());
        shot(w.image, ("scan-image-" + std::to_string(plot)).c_str());
    }
}

TEST(ScanImageView, TheViewKeepsItsPixelMapUntilTheGeometryChanges) {
    ImageWindow w;
    ASSERT_NE(w.image, nullptr);
    w.image->plotBox()->findChildren<QAbstractButton*>()[ipPizza]->click();
    w.image->computeNow();
    const int built = w.image->mapCache().builds;
    EXPECT_GE(built, 1);
    // New values on the same grid: the map is reused, the image follows the values.
    const float before = w.scan->PizzaPrms[1];
    for (auto& row : w.scan->Waves)
        for (auto& point : row)
            for (auto& spectrum : point)
                if (spectrum) {
                    for (double& y : spectrum->Y)
                        y *= 2;
                    spectrum->area = TWave::NaN;
                }
    w.image->computeNow();
    EXPECT_EQ(w.image->mapCache().builds, built);
    EXPECT_NEAR(w.scan->PizzaPrms[1], 2 * before, 1e-3 * before);
    // The palette only draws again; a rotation is a new geometry.
    w.image->paletteBox()->setCurrentIndex(2);
    EXPECT_EQ(w.scan->getFrmInt(frPal), 2);
    EXPECT_EQ(w.image->mapCache().builds, built);
    w.scan->setFrmVar(frRot, TFrmValue(30.0));
    w.image->computeNow();
    EXPECT_EQ(w.image->mapCache().builds, built + 1);
}

TEST(ScanImageView, ExportWritesThePictureAndTheIgorWaveOfTheValues) {
    ImageWindow w;
    ASSERT_NE(w.image, nullptr);
    w.image->plotBox()->findChildren<QAbstractButton*>()[ipCartesian]->click();
    w.image->paletteBox()->setCurrentIndex(1);
    w.image->computeNow();
    const auto& rows = w.scan->ImgData[std::size_t(w.scan->reg)];

    const fs::path png = w.core.folder() / "map.png";
    w.image->savePicture(png);
    QImage read(QString::fromStdString(png.string()));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.width(), int(rows[0].size()));
    EXPECT_EQ(read.height(), int(rows.size()));
    // Row 0 is the bottom of the picture, coloured as the palette colours its value.
    const TImageParams params = TImageParams::fromItem(*w.scan);
    double minimum, maximum;
    imageColorRange(*w.scan, params, minimum, maximum);
    // The palette's colours keep red in their lowest byte.
    const std::uint32_t bgr = getPaletteColor(1, params.gamma, maximum, minimum, rows[0][0]);
    EXPECT_EQ(qRed(read.pixel(0, read.height() - 1)), int(bgr & 0xff));
    EXPECT_EQ(qGreen(read.pixel(0, read.height() - 1)), int((bgr >> 8) & 0xff));
    EXPECT_EQ(qBlue(read.pixel(0, read.height() - 1)), int((bgr >> 16) & 0xff));

    const fs::path itx = w.core.folder() / "map.itx";
    w.image->saveItx(itx);
    // Read as another program reads Igor text: between BEGIN and END one line per x index, the y
    // values separated by tabs.
    std::ifstream in(itx);
    std::string line, header;
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 4), "IGOR");
    std::getline(in, header);
    EXPECT_NE(header.find("WAVES/D/N=(" + std::to_string(rows[0].size()) + "," + std::to_string(rows.size()) + ")"),
              std::string::npos)
        << header;
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 5), "BEGIN");
    std::size_t column = 0;
    bool same = true;
    while (std::getline(in, line) && line.rfind("END", 0) != 0) {
        std::istringstream cells(line);
        std::string cell;
        std::size_t row = 0;
        while (cells >> cell) {
            const double v = cell == "NAN" ? NAN : std::stod(cell);
            const float pixel = rows.at(row).at(column);
            same = same && (std::isnan(pixel) ? std::isnan(v) : float(v) == pixel);
            ++row;
        }
        EXPECT_EQ(row, rows.size());
        ++column;
    }
    EXPECT_EQ(column, rows[0].size());
    EXPECT_TRUE(same);
    std::stringstream rest;
    rest << in.rdbuf();
    // The image axes and the palette's name follow the values.
    EXPECT_NE(rest.str().find("SetScale/P x " + formatGeneral(w.image->axisX().start) + "," +
                              formatGeneral(w.image->axisX().step)),
              std::string::npos)
        << rest.str();
    EXPECT_NE(rest.str().find("ctab= {*,*,YellowHot,0}"), std::string::npos) << rest.str();
}
