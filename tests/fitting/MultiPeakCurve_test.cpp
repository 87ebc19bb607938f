// Multi-peak model: evaluation with Fermi edges, the global numbering under structural changes,
// calculated coefficients (rewriting of area/fwhm, update order, errors), areas and widths of known
// peaks, a doublet with a tied area ratio, curve output on a one-point wave.
#include "WaveTestHelpers.h"
#include "fitting/CurveShapes.h"
#include "fitting/CurveVar.h"
#include "fitting/MultiPeakCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace ordexa {
namespace {

std::unique_ptr<TCurve> gaussAt(double pos, double amp, double wid) {
    auto g = std::make_unique<TCurveGauss>();
    g->coefs = {pos, amp, wid};
    return g;
}

std::unique_ptr<TCurve> fermi(double pos, double wid, double ofs) {
    auto f = std::make_unique<TCurveVar>(curvekind::fermiEdgeK, axisKin);
    f->coefs = {pos, wid, ofs};
    return f;
}

TWave grid(double from, double to, double step) {
    TWave w;
    for (double x = from; x <= to + step / 2; x += step)
        w.add(x, 0);
    return w;
}

std::string compileError(TMultiPeakCurve& m, int index, const std::string& text) {
    m.setCoefCalc(index, text);
    return m.compileExpressions();
}

TEST(MultiPeakCurve, FermiEdgeMultipliesTheSumAndOnlyTheLastOneActs) {
    TMultiPeakCurve m;
    m.addPeak(gaussAt(0, 10, 1));
    m.addPeak(fermi(0, 0.2, 5));
    EXPECT_DOUBLE_EQ(m.getY(0), 0.5 * 10 + 5);

    // An earlier edge far away with a large offset changes nothing; the later one acts.
    m.addPeak(fermi(-50, 0.2, 100), 0);
    EXPECT_DOUBLE_EQ(m.getY(0), 0.5 * 10 + 5);
    m.exchangePeaks(0, 2);
    // Now the edge at -50 is last: at x = 0 (well above it, kinetic) its value is 0.
    EXPECT_NEAR(m.getY(0), 100, 1e-12);

    // Indexed evaluation over the bound wave agrees with getY at every point.
    TWave data = grid(-1, 1, 0.25);
    m.assignWave(&data);
    for (int i = 0; i < data.N(); ++i)
        EXPECT_DOUBLE_EQ(m.getYbyIndex(i), m.getY(data.X[std::size_t(i)])) << i;
    EXPECT_EQ(m.getYbyIndex(-1), 0);
    EXPECT_EQ(m.getYbyIndex(data.N()), 0);
}

TEST(MultiPeakCurve, NumberingFollowsInsertDeleteAndExchange) {
    TMultiPeakCurve m;
    m.addPeak(gaussAt(1, 1, 1));
    m.addPeak(std::make_unique<TCurveLinear>());
    m.addPeak(gaussAt(3, 3, 3), 0);
    ASSERT_EQ(m.coefCount, 8);
    std::vector<int> peakOf, coefInPeak;
    for (int g = 0; g < m.coefCount; ++g) {
        peakOf.push_back(m.peakOf(g));
        coefInPeak.push_back(m.coefInPeak(g));
    }
    EXPECT_EQ(peakOf, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2}));
    EXPECT_EQ(coefInPeak, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(m.peakOf(8), -1);
    EXPECT_EQ(m.getCoefExp(0), "pos1");
    EXPECT_EQ(m.getCoefExp(7), "q3");
    EXPECT_EQ(*m.getCoef(3), 1);
    EXPECT_EQ(m.getCoef(8), nullptr);
    EXPECT_EQ(m.getIndex(2, 1), 7);
    EXPECT_EQ(m.getIndex(2, 2), -1);
    EXPECT_EQ(m.getIndex(3, 0), -1);

    struct Case {
        const char* name;
        int index;
    } cases[] = {{"amp2", 4},  {"AMP2", 4},  {"k3", 6},     {"amp", -1},
                 {"amp4", -1}, {"amp0", -1}, {"nope1", -1}, {"pos99999999999", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(m.getCoefIndex(c.name), c.index) << c.name;

    // Texts are not rewritten: after deleting the first component "pos2" names the former third.
    m.setCoefCalc(1, "pos2");
    m.setCoefCalc(4, "2 * 3");
    ASSERT_EQ(m.compileExpressions(), "");
    auto removed = m.deletePeak(0, false);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->coefs[0], 3);
    ASSERT_EQ(m.coefCount, 5);
    EXPECT_EQ(m.getCoefCalcExp(1), "2 * 3");
    EXPECT_EQ(m.getCoefCalcExp(0), "");
    EXPECT_TRUE(m.isCalculated(1));

    // An exchange carries the expression with its component.
    m.exchangePeaks(0, 1);
    EXPECT_EQ(m.getPeak(0)->name, "Linear");
    EXPECT_EQ(m.getCoefCalcExp(3), "2 * 3");
    EXPECT_TRUE(m.isCalculated(3));
    EXPECT_FALSE(m.isCalculated(1));
    m.exchangePeaks(0, 5);
    EXPECT_EQ(m.getPeak(0)->name, "Linear");

    m.deleteAllPeaks();
    EXPECT_EQ(m.coefCount, 0);
    // No expression outlives its component.
    m.addPeak(gaussAt(1, 1, 1));
    for (int g = 0; g < m.coefCount; ++g)
        EXPECT_EQ(m.getCoefCalcExp(g), "") << g;
}

TEST(MultiPeakCurve, AreaAndFwhmWordsAreRewrittenWithTheModelKey) {
    TMultiPeakCurve m;
    m.addPeak(gaussAt(0, 1, 1));
    const std::string h = std::to_string(m.evaluator->handle());
    struct Case {
        const char* text;
        const char* converted; // nullptr: the error below
        const char* error;
    } cases[] = {
        {"area", "area(H,0)", nullptr},
        {"2*area1+area", "2*area(H,1)+area(H,0)", nullptr},
        {"fwhm1/2", "fwhm(H,1)/2", nullptr},
        {"area1 ' comment area9", "area(H,1) ", nullptr},
        {"myarea1 + areas + Area1 + area_x", "myarea1 + areas + Area1 + area(H,0)_x", nullptr},
        {"area0", "area(H,0)", nullptr},
        {"area2", nullptr, "Bad index of area parameter"},
        {"fwhm", nullptr, "Fwhm parameter must have an index"},
        {"fwhm0", nullptr, "Bad index of fwhm parameter"},
        {"fwhm2", nullptr, "Bad index of fwhm parameter"},
        {"area12345678901", nullptr, "Bad index of area parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.converted) {
            std::string expected = c.converted;
            for (std::size_t p; (p = expected.find('H')) != std::string::npos;)
                expected.replace(p, 1, h);
            EXPECT_EQ(m.convertExpression(c.text), expected);
        } else {
            EXPECT_EQ(compileError(m, 0, c.text), c.error);
            EXPECT_FALSE(m.isCalculated(0));
        }
    }

    // A call written with a number cannot reach a model: the word is always rewritten, so the text
    // never compiles to a call with a typed key.
    TMultiPeakCurve other;
    other.addPeak(gaussAt(0, 5, 2));
    const std::string typed = "area(" + std::to_string(other.evaluator->handle()) + ",1)";
    EXPECT_NE(compileError(m, 0, typed), "");
    EXPECT_FALSE(m.isCalculated(0));
    // Each model's own words reach only that model.
    EXPECT_DOUBLE_EQ(m.evaluateExpression("area1"), 1 * 1 * shape::gaussAreaFactor);
    EXPECT_DOUBLE_EQ(other.evaluateExpression("area1"), 5 * 2 * shape::gaussAreaFactor);
}

TEST(MultiPeakCurve, FirstCompileErrorStopsThePassAndTheModelStaysUsable) {
    TMultiPeakCurve m;
    m.addPeak(gaussAt(0, 1, 1));
    m.addPeak(gaussAt(5, 2, 1));
    m.setCoefCalc(1, "pos2 * 2");
    m.setCoefCalc(2, "nosuchname1");
    m.setCoefCalc(4, "amp1");
    const std::string error = m.compileExpressions();
    EXPECT_NE(error.find("nosuchname1"), std::string::npos) << error;
    EXPECT_TRUE(m.isCalculated(1));
    EXPECT_FALSE(m.isCalculated(2));
    EXPECT_FALSE(m.isCalculated(4));
    m.update(nullptr, -1);
    EXPECT_EQ(m.getPeak(0)->coefs[1], 10);
    EXPECT_EQ(m.getPeak(1)->coefs[1], 2);
    // Texts are kept; fixing the bad one compiles all.
    m.setCoefCalc(2, "wid2");
    EXPECT_EQ(m.compileExpressions(), "");
    EXPECT_TRUE(m.isCalculated(4));
    EXPECT_TRUE(std::isnan(m.evaluateExpression("   ")));
    // A model that never had components still knows the constants and its total area.
    TMultiPeakCurve fresh;
    EXPECT_DOUBLE_EQ(fresh.evaluateExpression("2 * pi"), 2 * 3.141592653589793);
    EXPECT_EQ(fresh.evaluateExpression("area"), 0);
}

TEST(MultiPeakCurve, UpdateCalculatesBeforeAndAfterTheComponents) {
    TMultiPeakCurve m;
    m.addPeak(gaussAt(1, 1, 1));
    m.addPeak(gaussAt(0, 0, 1));
    // amp1 depends on pos2, which is calculated later in index order: one update still settles both,
    // because the calculation runs before and after the components are updated.
    m.setCoefCalc(1, "pos2 * 2");
    m.setCoefCalc(3, "pos1 + 1");
    ASSERT_EQ(m.compileExpressions(), "");
    m.update(nullptr, 0);
    EXPECT_EQ(m.getPeak(1)->coefs[0], 2);
    EXPECT_EQ(m.getPeak(0)->coefs[1], 4);

    // A NaN result and an evaluation error leave the value as it was.
    auto prm = std::make_unique<TCurveVar>(curvekind::prm);
    prm->coefs[0] = test::NaN;
    m.addPeak(std::move(prm));
    m.setCoefCalc(4, "prm3 * 2");
    m.setCoefCalc(5, "1/(pos1-pos1)");
    ASSERT_EQ(m.compileExpressions(), "");
    m.getPeak(1)->coefs[1] = 7;
    m.getPeak(1)->coefs[2] = 3;
    m.update(nullptr, -1);
    EXPECT_EQ(m.getPeak(1)->coefs[1], 7);
    EXPECT_EQ(m.getPeak(1)->coefs[2], 3);
    EXPECT_THROW(m.calculateCoef(5), EEvaluationError);
}

TEST(MultiPeakCurve, TiedCachedShapeFollowsItsExpressionOnASingleCoefficientUpdate) {
    // The second component is a convolved shape whose curve is cached; its position follows pos1.
    TWave data = grid(360, 380, 0.05);
    TMultiPeakCurve m;
    m.addPeak(gaussAt(368, 10, 1));
    m.addPeak(std::make_unique<TCurveVar>(curvekind::doniachSunjicGauss, axisBind));
    m.setCoefCalc(3, "pos1 + 6");
    ASSERT_EQ(m.compileExpressions(), "");
    m.assignWave(&data);
    *m.getCoef(0) = 369;
    m.update(nullptr, 0);
    EXPECT_EQ(*m.getCoef(3), 375);
    // The same model rebuilt from scratch gives the same values.
    std::vector<double> afterStep;
    for (int i = 0; i < data.N(); ++i)
        afterStep.push_back(m.getYbyIndex(i));
    m.update(nullptr, -1);
    for (int i = 0; i < data.N(); ++i)
        ASSERT_EQ(afterStep[std::size_t(i)], m.getYbyIndex(i)) << i;
    // And the tied peak did move: its maximum is near 375.
    const TCurve& ds = *m.getPeak(1);
    EXPECT_GT(const_cast<TCurve&>(ds).getY(375), const_cast<TCurve&>(ds).getY(374));
}

TEST(MultiPeakCurve, AreasAndWidthsOfKnownPeaks) {
    TWave data = grid(270, 300, 0.1);
    for (std::size_t i = 0; i < data.X.size(); ++i)
        data.Y[i] = 5 + shape::gauss(data.X[i] - 285, 100, 1.5) + (data.X[i] > 285 ? 20 : 0);

    TMultiPeakCurve m;
    m.addPeak(std::make_unique<TCurveVar>(curvekind::shirleyB, axisBind));
    m.addPeak(gaussAt(284, 100, 1.5));
    m.addPeak(gaussAt(287, 40, 2));
    m.addPeak(std::make_unique<TCurveLinear>());
    // The loss backgrounds have an area of their own, which the total leaves out.
    m.addPeak(std::make_unique<TCurveVar>(curvekind::tougaard, axisBind));
    m.addPeak(std::make_unique<TCurveVar>(curvekind::shirleyActive, axisBind));
    m.assignWave(&data);
    EXPECT_GT(m.getPeak(4)->getPrm(prmArea), 0);
    EXPECT_GT(m.getPeak(5)->getPrm(prmArea), 0);
    const double a2 = 100 * 1.5 * shape::gaussAreaFactor, a3 = 40 * 2 * shape::gaussAreaFactor;
    // Lines, the Shirley and the loss backgrounds carry no peak area.
    EXPECT_NEAR(m.getPrm(prmArea), a2 + a3, 1e-9);
    EXPECT_NEAR(m.evaluateExpression("area"), a2 + a3, 1e-9);
    EXPECT_NEAR(m.evaluateExpression("area3 / area2"), a3 / a2, 1e-12);
    // The width of a Gaussian is its full width at half maximum.
    EXPECT_NEAR(m.evaluateExpression("fwhm2"), 1.5, 1e-3);
    EXPECT_NEAR(m.evaluateExpression("fwhm3"), 2, 1e-3);

    // A ranged Shirley instead counts.
    m.deletePeak(0);
    auto ranged = std::make_unique<TCurveVar>(curvekind::rangedShirley, axisBind);
    ranged->coefs = {0, 1, 275, 295};
    m.addPeak(std::move(ranged), 0);
    m.update(m.wave.get(), -1);
    const double rangedArea = m.getPeak(0)->getPrm(prmArea);
    EXPECT_NE(rangedArea, 0);
    EXPECT_NEAR(m.getPrm(prmArea), a2 + a3 + rangedArea, 1e-9);

    // The data's own quantities.
    EXPECT_DOUBLE_EQ(m.getPrm(prmDataMesh), m.wave->getMesh());
    EXPECT_DOUBLE_EQ(m.getPrm(prmDataIntegralPerMesh), m.wave->integrate(0) / m.wave->getMesh());
    EXPECT_EQ(m.getPrm(7), 0);
}

TEST(MultiPeakCurve, DoubletWithTiedAreaRatio) {
    // A 3d doublet: the 3/2 component's area is tied to 2/3 of the 5/2 one, its position 6 eV away
    // and its width equal.
    TMultiPeakCurve m;
    m.addPeak(gaussAt(368.2, 1000, 0.8));
    m.addPeak(gaussAt(0, 0, 1));
    m.setCoefCalc(3, "pos1 + 6");
    m.setCoefCalc(4, "2/3 * area1 / (1.064 * wid2)");
    m.setCoefCalc(5, "wid1");
    ASSERT_EQ(m.compileExpressions(), "");
    for (double wid1 : {0.8, 1.3, 2.1}) {
        m.getPeak(0)->coefs[2] = wid1;
        m.update(nullptr, 2);
        EXPECT_DOUBLE_EQ(m.getPeak(1)->coefs[0], 374.2);
        EXPECT_DOUBLE_EQ(m.getPeak(1)->coefs[2], wid1);
        EXPECT_NEAR(m.getPeak(1)->getPrm(prmArea) / m.getPeak(0)->getPrm(prmArea), 2.0 / 3.0, 1e-12) << wid1;
    }
    // The fixed-ratio partner sums into the curve.
    EXPECT_NEAR(m.getY(374.2), m.getPeak(1)->coefs[1] + m.getPeak(0)->getY(374.2), 1e-9);
}

TEST(MultiPeakCurve, BoundWaveCoefficientsAndIndependentParameterLimits) {
    TWave data = grid(0, 10, 1);
    data.x1 = 2;
    data.x2 = 5;
    data.fitCoefs = {3.5, 7};
    TMultiPeakCurve m;
    m.addPeak(gaussAt(0, 1, 1));
    m.assignWave(&data);
    ASSERT_TRUE(m.wave);
    EXPECT_EQ(m.wave->X, (std::vector<double>{2, 3, 4, 5}));
    std::vector<double> coefs;
    m.saveCoefs(coefs);
    EXPECT_EQ(coefs, (std::vector<double>{3.5, 7, 1}));
    m.assignWave(nullptr);
    EXPECT_FALSE(m.wave);

    auto prm = std::make_unique<TCurveVar>(curvekind::prm);
    prm->coefMin[0] = 0;
    prm->coefMax[0] = 1;
    m.addPeak(std::move(prm));
    struct Case {
        double value;
        bool within;
    } cases[] = {{0.5, true}, {0, true}, {1, true}, {-0.01, false}, {1.01, false}};
    for (const Case& c : cases) {
        *m.getCoef(3) = c.value;
        EXPECT_EQ(m.checkIndPrmLimits(), c.within) << c.value;
    }
}

TEST(MultiPeakCurve, CurveOutputOnAOnePointWave) {
    TMultiPeakCurve m;
    m.addPeak(std::make_unique<TCurveVar>(curvekind::shirleyB, axisBind));
    m.addPeak(gaussAt(1, 10, 1));
    TWave one = test::makeWave({1}, {4});
    m.assignWave(&one);
    std::vector<std::unique_ptr<TWave>> waves;
    m.makeWaves(waves, true, true, true, true);
    ASSERT_EQ(waves.size(), 3u);
    for (const auto& w : waves) {
        ASSERT_EQ(w->N(), 1);
        EXPECT_TRUE(std::isfinite(w->Y[0]));
    }
    const auto drawn = m.displayGrid();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->X, (std::vector<double>{1}));
    // The peak is offset by 1.1 min - 0.1 max = 4 and drawn in the second colour (green).
    EXPECT_DOUBLE_EQ(waves[2]->Y[0], 10 + 4);
    EXPECT_EQ(waves[2]->color, 0x008000u);
    EXPECT_EQ(TMultiPeakCurve::componentColor(0), 0x0000FFu);
    EXPECT_EQ(TMultiPeakCurve::componentColor(15), 0x0000FFu);

    // On an evenly spaced wave the peaks are sampled at the data's spacing over its range.
    TWave data = grid(0, 2, 0.5);
    m.assignWave(&data);
    waves.clear();
    m.makeWaves(waves, false, false, true, false);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0]->X, data.X);
    EXPECT_DOUBLE_EQ(waves[0]->Y[2], 10);
    // A view draws at twice the data's density.
    EXPECT_EQ(m.displayGrid()->X, (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2}));
    m.assignWave(nullptr);
    EXPECT_FALSE(m.displayGrid());
}

} // namespace
} // namespace ordexa
