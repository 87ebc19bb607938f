// Scan images: each projection on small hand-built grids against values worked out from the
// projection formulas, the checks on impossible sizes, the filters, drawing and the 2-D wave.
#include "data/XPDImage.h"

#include "data/Palettes.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/CurveShapes.h"
#include "support/Errors.h"
#include "waves/Double2DWave.h"

#include "SettingsScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ordexa {
namespace {

constexpr double kDeg = 57.29577951308232;

// A map of polar 0..polEnd and azimuth 0..azEnd, steps 10, one region in kinetic energy 10..13 eV.
// Every spectrum is 1000·pol + az + 100·E, and the point value 1000·pol + az: both linear, so the
// bilinear interpolation gives them back exactly.
std::unique_ptr<TXPD> linearScan(double polEnd = 60, double azEnd = 60) {
    auto x = std::make_unique<TXPD>();
    auto region = std::make_unique<TXPSRegion>();
    region->EStart = 10;
    region->EEnd = 13;
    region->EStep = 1;
    region->AxisBind = false;
    region->DispData.X = {10, 11, 12, 13};
    region->DispData.Y = {0, 0, 0, 0};
    region->DispData.setFullRange();
    x->addChild(std::move(region));
    x->polStart = 0;
    x->polEnd = polEnd;
    x->polStep = 10;
    x->azStart = 0;
    x->azEnd = azEnd;
    x->azStep = 10;
    x->CreateDataSpace();
    for (int p = 0; p < x->getWaveCount(); ++p)
        for (int a = 0; a < x->getWaveCount(p); ++a) {
            auto w = TWave::createCopy(&x->getRegion(0)->DispData);
            for (int i = 0; i < 4; ++i)
                w->Y[std::size_t(i)] = 1000 * x->getPolAngle(p) + x->getAzAngle(a) + 100 * w->X[std::size_t(i)];
            w->note = "measured";
            x->Waves[std::size_t(p)][std::size_t(a)][0] = std::move(w);
        }
    x->setPointExpression("1000*Pol + Az", 0);
    return x;
}

float pixel(const TXPD& x, int c, int r) {
    return x.ImgData[0][std::size_t(r)][std::size_t(c)];
}

TEST(ScanImage, CartesianMapsColumnsToAzimuthAndRowsToPolar) {
    test::SettingsScope settings;
    auto x = linearScan(60, 100);
    x->setFrmVar(frExpand, 2);
    TDimInfo ax, ay;
    computeImage(*x, nullptr, 0, 0, &ax, &ay);
    // round(100·2/10) + 1 columns, round(60·2/10) + 1 rows.
    ASSERT_EQ(x->ImgData[0].size(), 13u);
    ASSERT_EQ(x->ImgData[0][0].size(), 21u);
    EXPECT_FLOAT_EQ(pixel(*x, 0, 0), 0);
    EXPECT_FLOAT_EQ(pixel(*x, 3, 0), 15);        // φ = 3·10/2
    EXPECT_FLOAT_EQ(pixel(*x, 3, 5), 25015);     // θ = 5·10/2
    EXPECT_FLOAT_EQ(pixel(*x, 20, 12), 60100);   // the far corner
    EXPECT_EQ(ax.caption, "Azimuth");
    EXPECT_EQ(ax.step, 5);
    EXPECT_EQ(ay.caption, "Polar");
    const std::vector<double> prms(x->PizzaPrms.begin(), x->PizzaPrms.begin() + 8);
    EXPECT_EQ(prms, (std::vector<double>{0, 60100, 20, 12, 0, 10, 0, 10}));
}

TEST(ScanImage, APointShowsWhereThePixelsSampleIt) {
    test::SettingsScope settings;
    auto x = linearScan(60, 350);
    x->setFrmVar(frExpand, 3);
    x->setFrmVar(frkmax, 3);
    struct Case {
        int plot;
        double rotation;
        double az2, rangeWidth;
    };
    // The plane projections, with and without rotation, and a pizza repeating 0..120 three times.
    const Case cases[] = {{ipCartesian, 0, 60, 360}, {ipPolar, 0, 60, 360}, {ipPolar, 30, 60, 360},
                          {ipPizza, 0, 120, 120},    {ipPizza, 45, 120, 120}, {ipMomentum, 15, 350, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plot);
        SCOPED_TRACE(c.rotation);
        x->setFrmVar(frPlot, c.plot);
        x->setFrmVar(frRot, c.rotation);
        x->setFrmVar(frAz2, c.az2);
        x->setFrmVar(frRW, c.rangeWidth);
        const TImageParams p = TImageParams::fromItem(*x);
        const TImageGeometry g(*x, p, 301, 301);
        for (double polar : {10.0, 25.0, 50.0})
            for (double azimuth : {20.0, 75.0, 110.0}) {
                double column, row;
                ASSERT_TRUE(g.pixelOf(polar, azimuth, column, row)) << polar << " " << azimuth;
                const TPixelSample s = g.sample(int(std::lround(column)), int(std::lround(row)));
                ASSERT_TRUE(s.valid) << polar << " " << azimuth;
                // Within a pixel or two of the geometry's resolution.
                EXPECT_NEAR(s.polar, polar, 1.5) << azimuth;
                EXPECT_NEAR(std::remainder(s.azimuth - azimuth, 360), 0, polar > 20 ? 2 : 5) << polar;
            }
    }
    // The energy maps mark the row of the angle they run along; E vs. k|| marks nothing.
    x->setFrmVar(frPlot, ipEnergyAzimuth);
    const TImageGeometry alongAz(*x, TImageParams::fromItem(*x));
    double column, row;
    ASSERT_TRUE(alongAz.pixelOf(30, 120, column, row));
    EXPECT_TRUE(std::isnan(column));
    EXPECT_NEAR(alongAz.sample(0, int(std::lround(row))).azimuth, 120, 1e-9);
    x->setFrmVar(frPlot, ipEnergyMomentum);
    EXPECT_FALSE(TImageGeometry(*x, TImageParams::fromItem(*x)).pixelOf(30, 120, column, row));
}

TEST(ScanImage, PolarCompensationDividesByAPowerOfTheCosine) {
    test::SettingsScope settings;
    for (double power : {0.0, 1.0, 2.0}) {
        auto x = linearScan();
        x->setFrmVar(frPolComp, power);
        computeImage(*x);
        const double theta = 40;
        EXPECT_NEAR(pixel(*x, 2, 4), 40020 / std::pow(std::cos(theta * 3.141 / 180), power), 0.01) << power;
    }
}

// The pixel of the 71 x 71 circle (expansion 1) at column c, row r: its polar angle and raw azimuth.
double circlePolar(int c, int r, double polEnd) {
    return std::hypot(c - 35.0, 35.0 - r) * polEnd / (35 - 2.1);
}

TEST(ScanImage, PolarPlotWrapsTheAzimuthIntoTheMeasuredRange) {
    test::SettingsScope settings;
    auto x = linearScan(60, 360);
    x->setFrmVar(frPlot, ipPolar);
    computeImage(*x);
    ASSERT_EQ(x->ImgData[0].size(), 71u);
    // Right of the centre: azimuth 0; above it (row 0 is the bottom): 90; below it: 270.
    const double t = circlePolar(45, 35, 60);
    EXPECT_NEAR(pixel(*x, 45, 35), 1000 * t + 0, 0.01);
    EXPECT_NEAR(pixel(*x, 35, 45), 1000 * t + 90, 0.01);
    EXPECT_NEAR(pixel(*x, 35, 25), 1000 * t + 270, 0.01);
    // A rotation turns the picture.
    x->setFrmVar(frRot, 30);
    computeImage(*x);
    EXPECT_NEAR(pixel(*x, 45, 35), 1000 * t + 30, 0.01);
    // Beyond the largest polar angle nothing is shown.
    EXPECT_TRUE(std::isnan(pixel(*x, 0, 0)));
}

TEST(ScanImage, PizzaFoldsEveryAzimuthIntoTheMeasuredSector) {
    test::SettingsScope settings;
    struct Case {
        bool mirror;
        double rw;
        int c, r;
        double azimuth; // after folding into az1..az2 = 0..60
    };
    const Case cases[] = {
        {false, 60, 45, 35, 0},  // raw 0
        {false, 60, 35, 45, 30}, // raw 90 → 30 into the second sector
        {false, 60, 25, 25, 45}, // raw 225
        {true, 60, 25, 25, 15},  // raw 225 mirrored: 105 into a double sector, 120 − 105
        {true, 60, 35, 45, 30},  // raw 90 mirrored: 90 → 120 − 90
        {false, 0, 25, 35, 30},  // no range width: 360°; raw 180 is the middle of 0..60
    };
    for (const Case& k : cases) {
        auto x = linearScan();
        x->setFrmVar(frPlot, ipPizza);
        x->setFrmVar(frMirror, k.mirror);
        x->setFrmVar(frRW, k.rw);
        computeImage(*x);
        const double t = circlePolar(k.c, k.r, 60);
        EXPECT_NEAR(pixel(*x, k.c, k.r), 1000 * t + k.azimuth, 0.02)
            << "mirror " << k.mirror << " rw " << k.rw << " pixel " << k.c << "," << k.r;
    }
}

TEST(ScanImage, CircleProjectionsKeepTheirAspectRatioAtAnySize) {
    test::SettingsScope settings;
    auto x = linearScan(60, 360);
    x->setFrmVar(frPlot, ipPolar);
    const TImageGeometry g(*x, TImageParams::fromItem(*x), 101, 51);
    EXPECT_EQ(g.lastColumn(), 100);
    EXPECT_EQ(g.lastRow(), 50);
    // The same distance from the centre (50, 25) across and up gives the same polar angle.
    EXPECT_DOUBLE_EQ(g.sample(70, 25).polar, g.sample(50, 45).polar);
    EXPECT_NEAR(g.sample(50, 45).azimuth, 90, 1e-12);
    // The axes share one step.
    EXPECT_EQ(g.dimX().step, g.dimY().step);
}

TEST(ScanImage, EnergyMapsReadTheSpectraAtTheCursor) {
    test::SettingsScope settings;
    auto x = linearScan();
    x->polA = 20;
    x->azA = 30;
    x->setFrmVar(frPlot, ipEnergyAzimuth);
    TDimInfo ax, ay;
    computeImage(*x, nullptr, 0, 0, &ax, &ay);
    // Columns are the energies 10..13, rows the azimuth 0..60.
    ASSERT_EQ(x->ImgData[0].size(), 7u);
    ASSERT_EQ(x->ImgData[0][0].size(), 4u);
    EXPECT_NEAR(pixel(*x, 2, 3), 20000 + 30 + 1200, 0.01);
    EXPECT_EQ(ax.caption, "Kinetic energy");
    EXPECT_FALSE(ax.reverse);

    x->setFrmVar(frPlot, ipEnergyPolar);
    computeImage(*x);
    EXPECT_NEAR(pixel(*x, 1, 5), 50000 + 30 + 1100, 0.01);
}

TEST(ScanImage, FermiEdgeCompensationDividesByTheEdgeAtEachEnergy) {
    test::SettingsScope settings;
    const auto edge = [](double e, double pos, double wid) { return 1 / (std::exp(-4 * (e - pos) / wid) + 1); };
    const double raw = 20000 + 30 + 1200; // polar 20, azimuth 30, 12 eV
    struct Case {
        const char* pos;
        double wid;
        double expected;
    };
    const Case cases[] = {
        {"11.5", 0.5, raw / edge(12, 11.5, 0.5)},
        {"fit", 1, raw / edge(12, 11, 2)}, // the first peak's pos and wid of the spectrum's own fit
        {"fit", 2, raw},                   // there is no second peak: no compensation
    };
    for (const Case& k : cases) {
        auto x = linearScan();
        x->getRegion(0)->fitcurve.addPeak(std::make_unique<TCurveGauss>());
        for (auto& row : x->Waves)
            for (auto& point : row)
                point[0]->fitCoefs = {11, 1, 2}; // pos, amp, wid
        x->polA = 20;
        x->setFrmVar(frPlot, ipEnergyAzimuth);
        x->setFrmVar(frFEnorm, 1);
        x->setFrmVar(frFEpos, std::string(k.pos));
        x->setFrmVar(frFEwid, k.wid);
        computeImage(*x);
        EXPECT_NEAR(pixel(*x, 2, 3), k.expected, 1e-3 * k.expected) << k.pos << " " << k.wid;
    }
}

TEST(ScanImage, MomentumRowsBeyondTheFreeElectronLimitStayEmpty) {
    test::SettingsScope settings;
    auto x = linearScan(90, 60);
    x->azA = 20;
    x->setFrmVar(frPlot, ipEnergyMomentum);
    computeImage(*x);
    // q = sin 90° · 1.278e17 · √((10 − 5.22) · 1.602e-19), rows = round(1e10 · 2 / q) + 1.
    const double q = 1.278e17 * std::sqrt((10 - 5.22) * 1.602e-19);
    const int rows = int(std::round(2e10 / q)) + 1;
    EXPECT_EQ(rows, 180);
    ASSERT_EQ(int(x->ImgData[0].size()), rows);
    for (int c = 0; c < 4; ++c) {
        const double energy = 10 + c;
        const double limit = 1.28e19 * std::sqrt((energy - 5.22) * 1.602e-19);
        for (int r = 0; r < rows; ++r) {
            const double arg = r * q / limit;
            if (arg > 1) {
                EXPECT_TRUE(std::isnan(pixel(*x, c, r))) << c << "," << r;
            } else {
                const double theta = std::asin(arg) * kDeg;
                EXPECT_NEAR(pixel(*x, c, r), 1000 * theta + 20 + 100 * energy, 0.02) << c << "," << r;
            }
        }
    }
}

TEST(ScanImage, ImpossibleSizesAreRefusedBeforeAnythingIsAllocated) {
    test::SettingsScope settings;
    struct Case {
        const char* name;
        void (*change)(TXPD&);
    };
    const Case cases[] = {
        {"zero azimuth step", [](TXPD& x) { x.azStep = 0; }},
        {"azimuth end below its start", [](TXPD& x) { x.azEnd = -50; }},
        {"not a number", [](TXPD& x) { x.polEnd = std::nan(""); }},
        {"beyond the pixel budget", [](TXPD& x) { x.azStep = 1e-6; }},
        {"energies below the work function", [](TXPD& x) {
             x.setFrmVar(frPlot, ipEnergyMomentum);
             x.setFrmVar(frWF, 20.0);
         }},
        {"zero energy step", [](TXPD& x) {
             x.setFrmVar(frPlot, ipEnergyPolar);
             x.getRegion(0)->EStep = 0;
         }},
        {"unknown projection", [](TXPD& x) { x.setFrmVar(frPlot, 7); }},
    };
    for (const Case& k : cases) {
        auto x = linearScan();
        k.change(*x);
        try {
            computeImage(*x);
            ADD_FAILURE() << k.name << ": no error";
        } catch (const EOrdexaError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot compute image"), std::string::npos) << k.name << ": " << e.what();
        }
    }
}

TEST(ScanImage, ExpansionIsClampedToOneToTwenty) {
    test::SettingsScope settings;
    for (auto [expand, side] : {std::pair{0, 71}, {50, 1401}, {3, 211}}) {
        auto x = linearScan();
        x->setFrmVar(frPlot, ipPizza);
        x->setFrmVar(frExpand, expand);
        const TImageGeometry g(*x, TImageParams::fromItem(*x));
        EXPECT_EQ(g.lastColumn() + 1, side) << expand;
    }
}

TEST(ScanImage, WithoutValuesTheImageIsEmptyAndTheRangeUntouched) {
    test::SettingsScope settings;
    auto x = linearScan();
    x->setPointExpression("", 0);
    x->fitprm = 0; // a fit coefficient, and no spectrum has been fitted
    computeImage(*x);
    for (const auto& row : x->ImgData[0])
        for (float v : row)
            EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(x->PizzaPrms[0], 1e100);
    EXPECT_EQ(x->PizzaPrms[1], -1e100);
    const TRgbImage image = drawImage(*x, 0, 0, 0, 1);
    EXPECT_EQ(image.pixel(3, 3), 0xFFFFFFu);

    // No spectra at all: one pixel.
    auto empty = linearScan();
    for (auto& row : empty->Waves)
        for (auto& point : row)
            for (auto& w : point)
                w.reset();
    computeImage(*empty);
    ASSERT_EQ(empty->ImgData[0].size(), 1u);
    EXPECT_EQ(empty->ImgData[0][0].size(), 1u);
}

// The map evaluates every pixel in single precision. A nearest-point pixel is its grid value rounded to
// single precision, to the bit; divided by the polar compensation it is rounded once more (the division
// takes the single-precision value), so within a few units in the last place. A bilinear pixel agrees
// to single precision. A pixel whose stencil takes the point without a value has none; its neighbours
// that do not take it keep theirs.
TEST(ScanImage, ThePixelMapGivesThePerPixelValues) {
    test::SettingsScope settings;
    for (int plot : {ipCartesian, ipPolar, ipPizza, ipMomentum}) {
        for (int interpolation : {0, 1}) {
            for (double polComp : {0.0, 1.0}) {
                auto x = linearScan(60, 120);
                x->setPointExpression("sin(Pol/7)*cos(Az/9) + Pol/100", 0);
                x->Waves[3][5][0].reset(); // polar 30, azimuth 50: a point without a value
                x->setFrmVar(frPlot, plot);
                x->setFrmVar(frInterpol, interpolation);
                x->setFrmVar(frPolComp, polComp);
                x->setFrmVar(frExpand, 2);
                computeImage(*x);
                const TImageParams p = TImageParams::fromItem(*x);
                const TImageGeometry g(*x, p);
                int holes = 0, values = 0;
                for (int r = 0; r <= g.lastRow(); ++r)
                    for (int c = 0; c <= g.lastColumn(); ++c) {
                        const TPixelSample s = g.sample(c, r);
                        double v = s.valid ? x->interpolateArea(s.polar, s.azimuth, 0, interpolation) : std::nan("");
                        v /= std::pow(std::cos(s.polar * 3.141 / 180), polComp);
                        const float got = pixel(*x, c, r);
                        const std::string where = std::to_string(plot) + " " + std::to_string(interpolation) + " " +
                                                  std::to_string(polComp) + " at " + std::to_string(c) + "," +
                                                  std::to_string(r);
                        if (std::isnan(v)) {
                            ASSERT_TRUE(std::isnan(got)) << where;
                            holes += s.valid;
                            continue;
                        }
                        ++values;
                        if (interpolation == 0 && polComp == 0)
                            ASSERT_EQ(got, float(v)) << where;
                        else if (interpolation == 0)
                            ASSERT_FLOAT_EQ(got, float(v)) << where;
                        else
                            ASSERT_NEAR(got, v, 1e-6 * std::max(1.0, std::fabs(v))) << where;
                    }
                // The hole shows, exactly where the per-pixel interpolation has one.
                EXPECT_GT(holes, 0) << plot << " " << interpolation;
                EXPECT_GT(values, holes) << plot << " " << interpolation;
            }
        }
    }
}

// A map reads up to a row and a point beyond each pixel's cell: a grid of another shape is refused
// before anything is read, fewer rows as much as fewer points.
TEST(ScanImage, ThePixelMapRefusesAGridOfAnotherShape) {
    test::SettingsScope settings;
    auto x = linearScan(60, 120);
    x->setFrmVar(frPlot, ipPizza);
    const TImageParams p = TImageParams::fromItem(*x);
    const TImagePixelMap map(*x, TImageGeometry(*x, p), p);
    std::vector<std::vector<float>> rows;
    map.apply(TImagePixelMap::readGrid(*x), rows);
    EXPECT_EQ(int(rows.size()), map.height());
    for (double polEnd : {30.0, 60.0}) {
        auto other = linearScan(polEnd, polEnd == 60 ? 60 : 120);
        EXPECT_THROW(map.apply(TImagePixelMap::readGrid(*other), rows), EOrdexaError) << polEnd;
    }
}

TEST(ScanImage, NormalisationAndFiltersWorkOnTheComputedLines) {
    test::SettingsScope settings;
    // Two rows of 1, 3 and 2, 6 with one hole: "X" normalisation divides each row by its mean.
    std::vector<std::vector<float>> rows = {{1, 3, NAN}, {2, 6, 4}};
    TImageParams p;
    p.xNorm = true;
    filterImageRows(rows, p, nullptr);
    EXPECT_FLOAT_EQ(rows[0][0], 0.5f);
    EXPECT_FLOAT_EQ(rows[0][1], 1.5f);
    EXPECT_TRUE(std::isnan(rows[0][2]));
    EXPECT_FLOAT_EQ(rows[1][2], 1.0f);

    // "Y" normalisation by the column's mean; a zero mean leaves the column alone.
    rows = {{1, 0}, {3, 0}};
    p = TImageParams();
    p.yNorm = true;
    filterImageRows(rows, p, nullptr);
    EXPECT_FLOAT_EQ(rows[0][0], 0.5f);
    EXPECT_FLOAT_EQ(rows[1][0], 1.5f);
    EXPECT_EQ(rows[1][1], 0.0f);

    // The high-pass of a constant line is 0 everywhere; holes count as 0 and become numbers.
    rows = {{5, 5, 5, 5, 5}, {5, NAN, 5, 5, 5}};
    p = TImageParams();
    p.xHighPass = true;
    p.xHighPassWidth = 1;
    filterImageRows(rows, p, nullptr);
    for (float v : rows[0])
        EXPECT_NEAR(v, 0, 1e-5);
    EXPECT_FALSE(std::isnan(rows[1][1]));
    EXPECT_LT(rows[1][1], 0);
}

TEST(ScanImage, DrawingPutsRowZeroAtTheBottomAndHolesInWhite) {
    test::SettingsScope settings;
    TXPD x;
    x.addChild(std::make_unique<TXPSRegion>());
    x.ImgData = {{{0, 1}, {NAN, 0.5f}}};
    x.PizzaPrms = {0, 1, 1, 1, 0, 1, 0, 1};
    const TRgbImage image = drawImage(x, 0, 0, 0, 1);
    ASSERT_EQ(image.width(), 2);
    ASSERT_EQ(image.height(), 2);
    EXPECT_EQ(image.pixel(0, 1), getPaletteColor(0, 0, 1, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), getPaletteColor(0, 0, 1, 0, 1));
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(image.pixel(1, 0), getPaletteColor(0, 0, 1, 0, 0.5));
}

TEST(ScanImage, TheTwoDimensionalWaveHoldsTheGridOrTheSpectra) {
    test::SettingsScope settings;
    auto x = linearScan(20, 30);
    auto grid = make2DWave(*x);
    ASSERT_EQ(grid->xLen(), 4);
    ASSERT_EQ(grid->yLen(), 3);
    EXPECT_EQ(grid->getValue(3, 2), 20030);
    EXPECT_EQ(grid->DimInfo[0].caption, "Azimuth");
    EXPECT_EQ(grid->DimInfo[1].caption, "Polar Angle");

    x->pol = 1;
    x->setFrmVar(frPlot, ipEnergyAzimuth);
    // Energies 10..13 in steps of 1: four points, as the region counts them.
    auto spectra = make2DWave(*x);
    ASSERT_EQ(spectra->xLen(), 4);
    ASSERT_EQ(spectra->yLen(), 4);
    EXPECT_EQ(spectra->getValue(2, 3), 10000 + 30 + 1200);
    EXPECT_EQ(spectra->DimInfo[0].caption, "Kinetic Energy");
    EXPECT_EQ(spectra->DimInfo[0].units, "eV");
    // A missing spectrum gives no values.
    x->Waves[1][2][0].reset();
    spectra = make2DWave(*x);
    EXPECT_TRUE(std::isnan(spectra->getValue(0, 2)));
}

} // namespace
} // namespace ordexa
