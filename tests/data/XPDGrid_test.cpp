// Point values and the operations on the grid of a scan.
#include "XPDTestHelpers.h"

#include "data/AdaptiveAzStep.h"
#include "fitting/CurveShapes.h"
#include "support/Errors.h"

#include "SettingsScope.h"

#include <cmath>

namespace ordexa {
namespace {

// A scan of rows x points with one region whose spectra have four points on X = 10, 11, 12, 13.
std::unique_ptr<TXPD> makeScan(int rows, int points, double polStep = 2, double azStep = 10) {
    auto x = std::make_unique<TXPD>();
    auto region = std::make_unique<TXPSRegion>();
    region->DispData.X = {10, 11, 12, 13};
    region->DispData.Y = {0, 0, 0, 0};
    region->DispData.setFullRange();
    x->addChild(std::move(region));
    x->polStart = 0;
    x->polStep = polStep;
    x->polEnd = polStep * (rows - 1);
    x->azStart = 0;
    x->azStep = azStep;
    x->azEnd = azStep * (points - 1);
    x->CreateDataSpace();
    return x;
}

TWave& putSpectrum(TXPD& x, int a, int p, std::vector<double> y, const char* note = "measured") {
    auto w = TWave::createCopy(&x.getRegion(0)->DispData);
    w->Y = std::move(y);
    w->note = note;
    w->Az = x.getAzAngle(a);
    w->Pol = x.getPolAngle(p);
    x.Waves[std::size_t(p)][std::size_t(a)][0] = std::move(w);
    return *x.Waves[std::size_t(p)][std::size_t(a)][0];
}

// A grid whose every point has the cached value `value(a, p)`.
std::unique_ptr<TXPD> valueGrid(int rows, int points, double (*value)(int, int)) {
    auto x = makeScan(rows, points);
    for (int p = 0; p < rows; ++p)
        for (int a = 0; a < points; ++a)
            putSpectrum(*x, a, p, {1, 1, 1, 1}).area = value(a, p);
    return x;
}

TEST(ScanPoints, ValuesComeFromTheChosenQuantityAndAreCached) {
    test::SettingsScope settings;
    auto x = makeScan(1, 3);
    TMultiPeakCurve& model = x->getRegion(0)->fitcurve;
    model.addPeak(std::make_unique<TCurveGauss>());
    TWave& w0 = putSpectrum(*x, 0, 0, {1, 3, 3, 1});
    TWave& w1 = putSpectrum(*x, 1, 0, {2, 4, 4, 2});

    EXPECT_TRUE(std::isnan(x->getPoint(2, 0, 0, -1, -4))); // no spectrum
    EXPECT_TRUE(std::isnan(w0.area));
    // The model's integral of the spectrum, cached.
    EXPECT_DOUBLE_EQ(x->getPoint(0, 0, 0, -1, -4), w0.integrate(0));
    EXPECT_EQ(w0.area, x->getPoint(0, 0, 0, -1, -4));
    w0.area = 42;
    EXPECT_EQ(x->getPoint(0, 0, 0, -1, -4), 42);

    // Without coefficients, fit quantities have no value. A missing value is stored as "not computed",
    // so it is computed again once the coefficients are there.
    EXPECT_TRUE(std::isnan(x->getPoint(1, 0, 0, -1, 0)));
    EXPECT_TRUE(std::isnan(x->getPoint(1, 0, 0, 0, 1)));
    EXPECT_TRUE(std::isnan(w1.area));
    w1.fitCoefs = {11, 2};
    EXPECT_EQ(x->getPoint(1, 0, 0, 0, 1), 2);
    EXPECT_EQ(x->getPoint(1, 0, 0, 0, 0), 2); // the cached value, whatever is asked
    x->clearArea();
    EXPECT_EQ(x->getPoint(1, 0, 0, 0, 0), 11);
    x->clearArea();
    EXPECT_TRUE(std::isnan(x->getPoint(1, 0, 0, 0, 2))); // fewer coefficients than the index
    x->clearArea();
    w1.fitCoefs = {11, 2, 1};
    // The peak's area (quantity -prm - 1 = 0) and the model's total area.
    const double area = x->getPoint(1, 0, 0, 0, -1);
    EXPECT_DOUBLE_EQ(area, 2 * 1 * shape::gaussAreaFactor);
    x->clearArea();
    EXPECT_DOUBLE_EQ(x->getPoint(1, 0, 0, -1, 0), area);
    x->clearArea();
    EXPECT_TRUE(std::isnan(x->getPoint(1, 0, 0, 5, 0))); // no such peak
}

TEST(ScanPoints, ExpressionsSeeThePointVariablesAndTheModel) {
    test::SettingsScope settings;
    auto x = makeScan(2, 2);
    x->typ = rtCIS;
    x->PolTitle = "Tilt";
    TXPSRegion& region = *x->getRegion(0);
    region.EStart = 80;
    region.AxisBind = false;
    region.fitcurve.addPeak(std::make_unique<TCurveGauss>());
    putSpectrum(*x, 1, 1, {0, 0, 0, 0}).fitCoefs = {12, 3, 1};
    x->setPointExpression("A + 100*Tilt + 1000*amp1 + Ek", 0);
    ASSERT_TRUE(x->fitExp);
    // rtCIS: A = hv = the azimuth value 10; kinetic axis: Ek is the start energy.
    EXPECT_DOUBLE_EQ(x->getPoint(1, 1, 0, -1, -4), 10 + 200 + 3000 + 80);
    x->clearArea();
    region.AxisBind = true;
    x->setPointExpression("Ek + Eb", 0);
    EXPECT_DOUBLE_EQ(x->getPoint(1, 1, 0, -1, -4), 10);
    // The model's own expressions never see the point names.
    EXPECT_FALSE(region.fitcurve.evaluator->hasVar("Ek"));
    EXPECT_THROW(x->setPointExpression("nonsense +", 0), EExpressionError);
    EXPECT_FALSE(x->fitExp);
    x->clearArea();
    x->setPointExpression("1/0", 0);
    EXPECT_TRUE(std::isnan(x->getPoint(1, 1, 0, -1, -4)));
}

TEST(ScanPoints, TheFormChoosesTheQuantity) {
    test::SettingsScope settings;
    auto x = makeScan(1, 1);
    x->getRegion(0)->fitcurve.addPeak(std::make_unique<TCurveGauss>());
    const struct {
        int peak, quantity;
        const char* expression;
        int fitpeak, fitprm;
        bool withExpression;
    } cases[] = {
        {0, 0, "", -1, -5, false},  {0, 4, "", -1, -1, false},   {0, 9, "", -1, -5, false},
        {1, 0, "", 0, -1, false},   {1, 2, "", 0, 1, false},     {1, 4, "", 0, -1, false},
        {7, 3, "", -1, -2, false},  {0, 0, "P*2", -1, -5, true}, {0, 0, "'P*2", -1, -5, false},
        {0, 0, "(", -1, -5, false},
    };
    for (const auto& c : cases) {
        x->setFrmVar(frPeak, TFrmValue(c.peak));
        x->setFrmVar(frPeakPrm, TFrmValue(c.quantity));
        x->setFrmVar(frFitExp, TFrmValue(c.expression));
        x->applyPointValueSettings();
        EXPECT_EQ(x->fitpeak, c.fitpeak) << c.peak << "/" << c.quantity;
        EXPECT_EQ(x->fitprm, c.fitprm) << c.peak << "/" << c.quantity;
        EXPECT_EQ(bool(x->fitExp), c.withExpression) << c.expression;
    }
}

TEST(ScanPoints, ComputeAreaCanNormaliseEachRow) {
    auto x = valueGrid(2, 3, [](int a, int p) { return double((p + 1) * (a + 1)); });
    x->getWaveByIndex(1, 1, 0)->area = TWave::NaN;
    x->getWaveByIndex(1, 1, 0)->fitCoefs.clear();
    x->fitprm = 0; // the model's total area: no value without coefficients
    x->computeArea();
    EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->area, 6);
    x->setFrmVar(frPolComp, TFrmValue("-10"));
    x->computeArea();
    // Row 0: 1 2 3 over their mean 2; row 1: 2, (none), 6 over 4.
    EXPECT_DOUBLE_EQ(x->getWaveByIndex(0, 0, 0)->area, 0.5);
    EXPECT_DOUBLE_EQ(x->getWaveByIndex(2, 0, 0)->area, 1.5);
    EXPECT_DOUBLE_EQ(x->getWaveByIndex(2, 1, 0)->area, 1.5);
    EXPECT_TRUE(std::isnan(x->getWaveByIndex(1, 1, 0)->area));
}

TEST(ScanPoints, ScansRunAlongARowOrDownAColumn) {
    auto x = valueGrid(3, 4, [](int a, int p) { return a + 10.0 * p; });
    x->getWaveByIndex(2, 1, 0)->area = TWave::NaN;
    x->fitprm = 0;
    auto az = x->getScan(0, 0, 1, 0);
    EXPECT_EQ(az->X, (std::vector<double>{0, 10, 30}));
    EXPECT_EQ(az->Y, (std::vector<double>{10, 11, 13}));
    auto pol = x->getScan(1, 3, 0, 0);
    EXPECT_EQ(pol->X, (std::vector<double>{0, 2, 4}));
    EXPECT_EQ(pol->Y, (std::vector<double>{3, 13, 23}));
    x->typ = rtMC;
    EXPECT_EQ(x->getScan(0, 0, 0, 0)->X, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(x->getScan(2, 0, 0, 0), nullptr);
}

TEST(ScanGrid, ReinterpolateRebuildsOnlyBetweenMeasuredPoints) {
    auto x = makeScan(1, 7);
    putSpectrum(*x, 0, 0, {9, 9, 9, 9}, "");
    putSpectrum(*x, 1, 0, {8, 8, 8, 8}, "interpolated");
    putSpectrum(*x, 2, 0, {0, 3, 6, 9}, " Measured ");
    putSpectrum(*x, 3, 0, {7, 7, 7, 7}, "old");
    putSpectrum(*x, 5, 0, {3, 6, 9, 12}, "measured");
    putSpectrum(*x, 6, 0, {5, 5, 5, 5}, "interpolated");
    x->reinterpolate(-1);
    for (auto [a, t] : {std::pair{3, 1.0 / 3}, {4, 2.0 / 3}}) {
        const TWave* w = x->getWaveByIndex(a, 0, 0);
        ASSERT_TRUE(w) << a;
        EXPECT_EQ(w->note, "interpolated");
        EXPECT_EQ(w->Az, 10.0 * a);
        EXPECT_TRUE(std::isnan(w->area));
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(w->Y[i], (1 - t) * (3.0 * i) + t * (3.0 * i + 3)) << a << " " << i;
    }
    EXPECT_EQ(x->getWaveByIndex(0, 0, 0)->Y[0], 9);
    EXPECT_EQ(x->getWaveByIndex(1, 0, 0)->Y[0], 8);
    EXPECT_EQ(x->getWaveByIndex(6, 0, 0)->Y[0], 5);
}

TEST(ScanGrid, LocalEqualisationScalesEachPointBetweenItsNeighbours) {
    auto flat = valueGrid(3, 3, [](int, int) { return 5.0; });
    EXPECT_EQ(flat->pointAround(1, 1, 1.5, 2), 1);

    auto x = valueGrid(3, 3, [](int a, int p) { return double(a + 3 * p); });
    // By index (mode 2), radius 1: the cross around (1, 1) holds 1, 3, 4, 5, 7.
    EXPECT_DOUBLE_EQ(x->pointAround(1, 1, 1, 2), 0.5);
    EXPECT_DOUBLE_EQ(x->pointAround(0, 0, 1, 2), 0);
    EXPECT_TRUE(std::isnan(x->pointAround(5, 5, 1, 2)));
    x->localEqualization(1, 2);
    EXPECT_DOUBLE_EQ(x->getWaveByIndex(1, 1, 0)->area, 0.5);
    EXPECT_DOUBLE_EQ(x->getWaveByIndex(2, 2, 0)->area, 1);
    // In angles (mode 0) the rows are 2 degrees apart, the points 10.
    auto y = valueGrid(3, 3, [](int a, int p) { return double(a + 3 * p); });
    EXPECT_DOUBLE_EQ(y->pointAround(1, 1, 2.5, 0), 0.5); // 1 (p-1), 4 itself, 7 (p+1)
}

TEST(ScanGrid, SmoothingWeighsBySolidAngle) {
    auto flat = valueGrid(4, 4, [](int, int) { return 3.0; });
    flat->getWaveByIndex(3, 3, 0)->area = TWave::NaN;
    flat->getWaveByIndex(3, 3, 0)->fitCoefs.clear();
    flat->fitprm = 0;
    EXPECT_TRUE(std::isnan(flat->smoothPoint(3, 2, 5, 1))); // a neighbour without value
    auto constant = valueGrid(4, 4, [](int, int) { return 3.0; });
    constant->smoothArea(5, 1, true);
    for (int p = 0; p < 4; ++p)
        for (int a = 0; a < 4; ++a)
            EXPECT_NEAR(constant->getWaveByIndex(a, p, 0)->area, 0, 1e-12) << a << "," << p;

    // Two rows at 0 and 2 degrees: the centre has weight polStep/4, the ring its polar angle.
    auto x = valueGrid(2, 1, [](int, int p) { return p == 0 ? 1.0 : 5.0; });
    const double d = 2.0 / 4; // distance 2 over a radius of 4
    const double expected = (0.5 * 1 + 2 * (1 - d * d) * 5) / (0.5 + 2 * (1 - d * d));
    EXPECT_DOUBLE_EQ(x->smoothPoint(0, 0, 4, 1), expected);
    const double linear = (0.5 * 1 + 2 * (1 - d) * 5) / (0.5 + 2 * (1 - d));
    EXPECT_DOUBLE_EQ(x->smoothPoint(0, 0, 4, 0), linear);
    x->smoothArea(4, 1, false);
    EXPECT_DOUBLE_EQ(x->getWaveByIndex(0, 0, 0)->area, expected);
}

TEST(ScanGrid, BilinearInterpolationOnTheGrid) {
    auto x = valueGrid(3, 3, [](int a, int p) { return a * 10.0 + p; });
    EXPECT_EQ(x->interpolateArea(2, 10, 0, 1), 11);
    EXPECT_DOUBLE_EQ(x->interpolateArea(3, 15, 0, 1), 15 + 1.5);
    EXPECT_DOUBLE_EQ(x->interpolateArea(1, 20, 0, 1), 20.5); // at azEnd: no azimuth neighbour
    EXPECT_DOUBLE_EQ(x->interpolateArea(4, 5, 0, 1), 5 + 2); // at polEnd: no next row
    EXPECT_EQ(x->interpolateArea(3.2, 14, 0, 0), 12);        // nearest point
    EXPECT_TRUE(std::isnan(x->interpolateArea(5, 5, 0, 1)));
    EXPECT_TRUE(std::isnan(x->interpolateArea(1, -1, 0, 1)));
    x->getWaveByIndex(2, 1, 0)->area = TWave::NaN;
    x->getWaveByIndex(2, 1, 0)->fitCoefs.clear();
    x->fitprm = 0;
    EXPECT_TRUE(std::isnan(x->interpolateArea(3, 15, 0, 1)));

    // Intensities at an energy; a missing spectrum counts 0.
    auto s = makeScan(2, 2);
    putSpectrum(*s, 0, 0, {0, 2, 4, 6});
    putSpectrum(*s, 1, 0, {10, 12, 14, 16});
    putSpectrum(*s, 0, 1, {20, 22, 24, 26});
    EXPECT_DOUBLE_EQ(s->interpolatePoint(0, 5, 11.5, 0, 1), (3 + 13) / 2.0);
    EXPECT_DOUBLE_EQ(s->interpolatePoint(2, 5, 11, 0, 1), 22 / 2.0);
}

TEST(ScanGrid, AngleAreaIntegralIsASolidAngleMean) {
    auto x = valueGrid(3, 2, [](int a, int p) { return 1.0 + p + a; });
    // Rows 0 and 1 (half width 2.5 over steps of 2): row 0 weighs 0.25 per point, row 1 weighs 1.
    EXPECT_DOUBLE_EQ(x->getAngleAreaIntegral(0, 2.5), (0.25 * (1 + 2) + 1 * (2 + 3)) / (0.25 * 2 + 2));
    EXPECT_DOUBLE_EQ(x->getAngleAreaIntegral(0, 100), (0.25 * 3 + 1 * 5 + 2 * (3 + 4)) / (0.25 * 2 + 2 + 4));
    // Below the first row there are no weights: no value, never a division by zero.
    x->polStart = 1;
    EXPECT_TRUE(std::isnan(x->getAngleAreaIntegral(0, 0.5)));
    EXPECT_TRUE(std::isnan(x->getAngleAreaIntegral(3, 100)));
}

TEST(ScanEdit, MergeAddsScaledSourcesPointByPoint) {
    auto dst = makeScan(2, 3);
    dst->Title = "target";
    auto src = makeScan(2, 3);
    src->Title = "source";
    putSpectrum(*dst, 0, 0, {1, 1, 1, 1});
    putSpectrum(*src, 1, 0, {2, 2, 2, 2});
    putSpectrum(*dst, 1, 0, {3, 3, 3, 3});
    putSpectrum(*src, 2, 1, {4, 4, 4, 4});
    // Target at (az, pol) takes the source at (az - 10, pol): a source offset of -10 in azimuth.
    const int n = dst->mergeData(*src, 0, 2, 10, 1, 0, 2, 0, 20, 0, -10);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(dst->getWaveByIndex(0, 0, 0)->Y[0], 2 * 1 + 1); // no source at -10
    EXPECT_EQ(dst->getWaveByIndex(1, 0, 0)->Y[0], 2 * 3 + 1); // the source at 0 is empty
    ASSERT_TRUE(dst->getWaveByIndex(2, 0, 0));                // only the source at 10 has one
    EXPECT_EQ(dst->getWaveByIndex(2, 0, 0)->Y[0], 10 * 2 + 1);
    EXPECT_EQ(dst->getWaveByIndex(1, 1, 0), nullptr);
    EXPECT_EQ(dst->Notes.front(), "Merged with source");
    const int m = dst->mergeData(*src, 0, 1, 10, 0, 0, 2, 0, 20, 0, 0);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(dst->getWaveByIndex(1, 0, 0)->Y[0], 7 + 10 * 2);
    ASSERT_TRUE(dst->getWaveByIndex(2, 1, 0));
    EXPECT_EQ(dst->getWaveByIndex(2, 1, 0)->Y[0], 40);
    EXPECT_EQ(dst->getWaveByIndex(2, 1, 0)->Az, 20);
    EXPECT_EQ(dst->getWaveByIndex(2, 1, 0)->Pol, 2);
    // All regions pairwise needs the same number of regions.
    src->addChild(std::make_unique<TXPSRegion>());
    const auto notes = dst->Notes;
    EXPECT_EQ(dst->mergeData(*src, -1, 1, 1, 0, -100, 100, -100, 100, 0, 0), 0);
    EXPECT_EQ(dst->Notes, notes);
}

TEST(ScanEdit, CorrectFromShiftsAndScalesTheRestOfTheGrid) {
    auto x = makeScan(2, 3);
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < 3; ++a)
            putSpectrum(*x, a, p, {1, 2, 3, 4});
    x->correctFrom(1, 0, 2, 1);
    EXPECT_EQ(x->getWaveByIndex(0, 0, 0)->Y, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(x->getWaveByIndex(1, 0, 0)->Y, (std::vector<double>{1, 1, 1, 2}));
    EXPECT_EQ(x->getWaveByIndex(0, 1, 0)->Y, (std::vector<double>{1, 1, 1, 2}));
    x->correctFrom(2, 1, -2, 10);
    EXPECT_EQ(x->getWaveByIndex(2, 1, 0)->Y, (std::vector<double>{10, 20, 20, 20}));
    EXPECT_EQ(x->getWaveByIndex(1, 1, 0)->Y, (std::vector<double>{1, 1, 1, 2}));

    // A falling energy axis turns the shift round; a shift beyond the spectrum fills it.
    auto y = makeScan(1, 1);
    TWave& w = putSpectrum(*y, 0, 0, {1, 2, 3, 4});
    w.X = {13, 12, 11, 10};
    y->correctFrom(0, 0, 2, 1);
    EXPECT_EQ(w.Y, (std::vector<double>{3, 4, 4, 4}));
    y->correctFrom(0, 0, -9, 1);
    EXPECT_EQ(w.Y, (std::vector<double>{3, 3, 3, 3}));
}

TEST(ScanEdit, CalibrationAverageSettingsCopyAndAxisSwitch) {
    test::SettingsScope settings;
    auto x = makeScan(3, 2);
    EXPECT_EQ(x->avgCalibWaves(0), nullptr);
    for (int p : {0, 2}) {
        auto c = std::make_unique<TWave>(2);
        c->X = {1, 2};
        c->Y = {double(p), double(p + 1)};
        x->CalibWaves[std::size_t(p)][0] = std::move(c);
    }
    const auto mean = x->avgCalibWaves(0);
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->Y, (std::vector<double>{1, 2}));

    TXPSRegion& region = *x->getRegion(0);
    region.fitcurve.addPeak(std::make_unique<TCurveGauss>());
    region.fitcurve.getPeak(0)->coefs = {5, 6, 7};
    TWave& a = putSpectrum(*x, 0, 0, {1, 1, 1, 1});
    TWave& b = putSpectrum(*x, 1, 1, {1, 1, 1, 1});
    b.fitCoefs = {1, 2};
    TWave src;
    src.x1 = 10.5;
    src.x2 = 12.5;
    src.fitCoefs = {0, 9};
    x->copyRegSettings(src, true, false, 1);
    EXPECT_EQ(a.x1, 10.5);
    EXPECT_EQ(b.x2, 12.5);
    EXPECT_TRUE(a.fitCoefs.empty());
    EXPECT_EQ(b.fitCoefs, (std::vector<double>{1, 9}));
    x->copyRegSettings(src, false, true, -1);
    EXPECT_EQ(a.fitCoefs, (std::vector<double>{5, 6, 7}));

    region.EExcit = 100;
    region.AxisBind = true;
    x->CalibWaves[1][0] = TWave::createCopy(&region.DispData);
    x->switchEnergyAxis(0);
    // As the region converts its own spectrum: 100 - X; the calibration spectra go along.
    EXPECT_EQ(a.X, (std::vector<double>{87, 88, 89, 90}));
    EXPECT_EQ(b.X, a.X);
    EXPECT_EQ(x->CalibWaves[1][0]->X, a.X);
    EXPECT_EQ(x->CalibWaves[0][0]->X, (std::vector<double>{98, 99}));
}

TEST(AdaptiveAzStep, StepGrowsTowardsTheNormal) {
    const struct {
        double pol, expected;
    } cases[] = {{0, 12}, {30, 2}, {-30, 2}, {60, 2}, {15, 4}, {-15, 4}, {2, 12}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(computeAdaptiveAzStep(c.pol, 30, 2, 2, 12), c.expected) << c.pol;
}

TEST(AdaptiveAzStep, PlanAndListing) {
    TXPD x;
    x.setFrmVar(frPrm1, TFrmValue(20));  // reference polar angle
    x.setFrmVar(frAzStep, TFrmValue(2)); // minimum step
    x.setFrmVar(frPrm3, TFrmValue(9));   // maximum step, lowered to 8
    x.setFrmVar(frPolFrom, TFrmValue(0));
    x.setFrmVar(frPolTo, TFrmValue(20));
    x.setFrmVar(frPolStep, TFrmValue(10));
    x.setFrmVar(frAzFrom, TFrmValue(0));
    x.setFrmVar(frAzTo, TFrmValue(10));
    AzStepPlan plan = planAdaptiveAzSteps(x);
    ASSERT_TRUE(plan.usable);
    ASSERT_EQ(plan.rows.size(), 3u);
    EXPECT_EQ(plan.rows[0].step, 8);  // at the normal: the maximum
    EXPECT_EQ(plan.rows[0].count, 3); // ceil(10 / 8) + 1
    EXPECT_EQ(plan.rows[1].rawStep, 4);
    EXPECT_EQ(plan.rows[1].count, 4);
    EXPECT_EQ(plan.rows[2].step, 2);
    EXPECT_EQ(plan.rows[2].count, 6);
    EXPECT_EQ(plan.total, 13);
    EXPECT_EQ(azStepListing(plan), "Pol\tAzStep\t(AzStep)\tCount\r\n"
                                   "------\t------------\t-------------\t--------\r\n"
                                   "   0.000\t   8.000\t   8.000\t3\r\n"
                                   "  10.000\t   4.000\t   4.000\t4\r\n"
                                   "  20.000\t   2.000\t   2.000\t6\r\n"
                                   "\t\t\t--------\r\n\t\tTotal\t13");
    // A falling polar range and azimuth range are counted with their magnitudes.
    x.setFrmVar(frPolFrom, TFrmValue(20));
    x.setFrmVar(frPolTo, TFrmValue(0));
    x.setFrmVar(frPolStep, TFrmValue(-10));
    x.setFrmVar(frAzFrom, TFrmValue(10));
    x.setFrmVar(frAzTo, TFrmValue(0));
    EXPECT_EQ(planAdaptiveAzSteps(x).total, 13);
    // Parameters that describe no plan.
    x.setFrmVar(frPrm3, TFrmValue(1));
    EXPECT_FALSE(planAdaptiveAzSteps(x).usable);
    x.setFrmVar(frPrm3, TFrmValue(9));
    x.setFrmVar(frPolStep, TFrmValue(0));
    EXPECT_FALSE(planAdaptiveAzSteps(x).usable);
}

} // namespace
} // namespace ordexa
