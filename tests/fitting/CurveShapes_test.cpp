// The closed-form shapes: coefficient tables, values on every branch with the program's constants,
// areas and widths, fixing, limits and the mouse gestures; the TCurve helpers around them.
#include "waves/Wave.h"
#include "fitting/CurveShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ordexa {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// One expected coefficient: its name, starting value and lower and upper limits.
struct CoefRow {
    const char* name;
    double value, lower, upper;
};

// Checks the name and count first; the ASSERT returns early on a count mismatch, so the loop never
// indexes past rows. It then compares every accessor's value and checks that no coefficient starts
// fixed.
void expectCoefs(TCurve& c, const char* name, const std::vector<CoefRow>& rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(c.name, name);
    ASSERT_EQ(c.coefCount, int(rows.size()));
    for (int j = 0; j < c.coefCount; ++j) {
        EXPECT_EQ(*c.getCoefName(j), rows[j].name);
        EXPECT_EQ(*c.getCoef(j), rows[j].value) << rows[j].name;
        EXPECT_EQ(*c.getCoefMin(j), rows[j].lower) << rows[j].name;
        EXPECT_EQ(*c.getCoefMax(j), rows[j].upper) << rows[j].name;
        EXPECT_FALSE(*c.getCoefFix(j)) << rows[j].name;
    }
}

TEST(CurveShapes, CoefficientTables) {
    TCurveLorenz l;
    // Widths have a lower limit of 1e-10 and amplitudes a lower limit of 0, the G*L shape is held
    // between 0 and 1, and the line's coefficients are unbounded.
    expectCoefs(l, "Lorenz", {{"pos", 0, -inf, inf}, {"amp", 1, 0, inf}, {"wid", 1, 1e-10, inf}});
    TCurveGauss g;
    expectCoefs(g, "Gauss", {{"pos", 0, -inf, inf}, {"amp", 1, 0, inf}, {"wid", 1, 1e-10, inf}});
    TCurveGLSum s;
    expectCoefs(s, "G+L",
                {{"pos", 0, -inf, inf},
                 {"lamp", 1, 0, inf},
                 {"lwid", 1, 1e-10, inf},
                 {"gamp", 1, 0, inf},
                 {"gwid", 1, 1e-10, inf}});
    TCurveGLProd p;
    expectCoefs(p, "G*L",
                {{"pos", 0, -inf, inf}, {"amp", 1, 0, inf}, {"wid", 1, 1e-10, inf}, {"shape", 0.5, 0, 1}});
    TCurveLinear k;
    expectCoefs(k, "Linear", {{"k", 1, -inf, inf}, {"q", 0, -inf, inf}});
}

TEST(CurveShapes, AccessorsOutsideTheRangeGiveNothing) {
    TCurveGauss g;
    for (int bad : {-1, 3, 100}) {
        // Any index outside 0..coefCount-1, negative or too large, returns nullptr from every
        // accessor.
        EXPECT_EQ(g.getCoef(bad), nullptr);
        EXPECT_EQ(g.getCoefName(bad), nullptr);
        EXPECT_EQ(g.getCoefFix(bad), nullptr);
        EXPECT_EQ(g.getCoefMin(bad), nullptr);
        EXPECT_EQ(g.getCoefMax(bad), nullptr);
    }
    // getCoefIndex ignores case but needs the whole name: "width" is not "wid" and gives -1.
    EXPECT_EQ(g.getCoefIndex("WID"), 2);
    EXPECT_EQ(g.getCoefIndex("Amp"), 1);
    EXPECT_EQ(g.getCoefIndex("width"), -1);
    g.coefNames[1].clear();
    // A coefficient whose name has been cleared also reads as nullptr from getCoefName.
    EXPECT_EQ(g.getCoefName(1), nullptr);
}

// A curve with fewer names than coefficients, to see the letter names of the base constructor.
class Bare : public TCurve {
public:
    // One name for three coefficients, so the base constructor supplies "B" and "C" for the rest.
    Bare() : TCurve("bare", {"first"}, 3) {}
    double getY(double x) override { return x; }
    double getYbyIndex(int) override { return 0; }
    double getPrm(int) override { return 0; }
};

TEST(CurveShapes, BaseConstructorNamesMissingCoefficientsByLetterAndLoadsConstraints) {
    Bare b;
    EXPECT_EQ(b.coefNames, (std::vector<std::string>{"first", "B", "C"}));
    const double lower[] = {-1, -2};
    const double upper[] = {5};
    // Limits are given for only the first coefficients; the remaining entries stay at -inf and
    // +inf.
    b.loadConstrains(lower, upper);
    EXPECT_EQ(b.coefMin, (std::vector<double>{-1, -2, -inf}));
    EXPECT_EQ(b.coefMax, (std::vector<double>{5, inf, inf}));
    EXPECT_FALSE(b.isBck());
    EXPECT_FALSE(b.isPrm());
}

// Values at points that exercise each branch; the expected values are written from the formulas
// with the program's constants, independently of the shape code.
TEST(CurveShapes, ValueTable) {
    // The G*L expectations below use this value.
    const double ln2c = -0.69314718;
    struct Row {
        const char* what;
        std::unique_ptr<TCurve> curve;
        std::vector<double> coefs;
        double x;
        double expected;
    };
    std::vector<Row> rows;
    // The rows hold unique_ptr, so they can only be moved into the vector; the lambda does this
    // for each row.
    auto add = [&](const char* what, std::unique_ptr<TCurve> c, std::vector<double> k, double x, double e) {
        rows.push_back({what, std::move(c), std::move(k), x, e});
    };
    add("lorentz centre", std::make_unique<TCurveLorenz>(), {2, 3, 0.5}, 2, 3);
    add("lorentz half width", std::make_unique<TCurveLorenz>(), {2, 3, 0.5}, 2.25, 1.5);
    // 2*(10 - 0)/1 = 20, and squared that is 400, so the value is 1/(1 + 400).
    add("lorentz far", std::make_unique<TCurveLorenz>(), {0, 1, 1}, 10, 1 / (1 + 400.0));
    // A zero width gives 0 instead of dividing by zero; the same holds for Gauss and G*L.
    add("lorentz zero width", std::make_unique<TCurveLorenz>(), {0, 1, 0}, 0, 0);
    add("gauss centre", std::make_unique<TCurveGauss>(), {1, 4, 2}, 1, 4);
    add("gauss half width", std::make_unique<TCurveGauss>(), {0, 1, 1}, 0.5,
        std::exp(-std::pow(0.5 / 0.60056, 2)));
    add("gauss zero width", std::make_unique<TCurveGauss>(), {0, 1, 0}, 0, 0);
    // The Lorentzian part is 2/(1 + (2*0.5/1)^2) = 1, and the Gaussian part uses its own width of
    // 2.
    add("G+L both", std::make_unique<TCurveGLSum>(), {0, 2, 1, 3, 2}, 0.5,
        2 / (1 + 1.0) + 3 * std::exp(-std::pow(0.5 / (0.60056 * 2), 2)));
    // A zero width switches that component off, so only the other amplitude remains at the centre.
    add("G+L no lorentzian", std::make_unique<TCurveGLSum>(), {0, 2, 0, 3, 2}, 0, 3);
    add("G+L no gaussian", std::make_unique<TCurveGLSum>(), {0, 2, 1, 3, 0}, 0, 2);
    // Here 2*(x - pos)/wid = 2*0.7/2 = 0.7 and 0.7^2 = 0.49. Shape 0 gives the pure exponential
    // and shape 1 the pure Lorentzian.
    add("G*L gaussian end", std::make_unique<TCurveGLProd>(), {0, 5, 2, 0}, 0.7, 5 * std::exp(ln2c * 0.49));
    add("G*L lorentzian end", std::make_unique<TCurveGLProd>(), {0, 5, 2, 1}, 0.7, 5 / (1 + 0.49));
    // At shape 0.3 the exponent is scaled by 1 - 0.3 = 0.7, and the Lorentzian term by 0.3, with
    // 2*(1.5 - 1)/1 = 1.
    add("G*L mixed", std::make_unique<TCurveGLProd>(), {1, 2, 1, 0.3}, 1.5,
        2 * std::exp(0.7 * ln2c * 1.0) / (0.3 * 1.0 + 1));
    add("G*L zero width", std::make_unique<TCurveGLProd>(), {0, 5, 0, 0.5}, 0, 0);
    add("line", std::make_unique<TCurveLinear>(), {2, -1}, 3, 5);
    for (auto& r : rows) {
        r.curve->coefs = r.coefs;
        EXPECT_DOUBLE_EQ(r.curve->getY(r.x), r.expected) << r.what;
        // getYbyIndex gives 0 for every shape in this table.
        EXPECT_EQ(r.curve->getYbyIndex(0), 0) << r.what;
    }
}

TEST(CurveShapes, GaussianAtHalfWidthIsNotQuiteHalf) {
    TCurveGauss g;
    g.coefs = {0, 1, 1};
    // The rounded constant places the half-width value at 0.4999986, so an exact comparison with
    // 0.5 must fail.
    EXPECT_NEAR(g.getY(0.5), 0.4999986, 5e-8);
    EXPECT_NE(g.getY(0.5), 0.5);
}

TEST(CurveShapes, AreasAndWidths) {
    TCurveLorenz l;
    l.coefs = {1, 2, 0.5};
    // The Lorentzian area is amp*wid*1.570796, and the measured width agrees with wid to 0.1%.
    EXPECT_DOUBLE_EQ(l.getPrm(prmArea), 2 * 0.5 * 1.570796);
    EXPECT_NEAR(l.getPrm(prmFwhm), 0.5, 0.5e-3);
    EXPECT_EQ(l.getPrm(2), 0);

    TCurveGauss g;
    g.coefs = {1, 2, 0.5};
    EXPECT_DOUBLE_EQ(g.getPrm(prmArea), 2 * 0.5 * 1.064);
    // 0.60056 is 1/(2 sqrt(ln 2)) to 5 digits: the true width is within 1e-5 of wid.
    EXPECT_NEAR(g.getPrm(prmFwhm), 0.5, 1e-3);

    TCurveGLSum s;
    s.coefs = {0, 2, 1, 3, 0.5};
    // The G+L area is the sum of both component areas. The width is checked through its meaning:
    // at w/2 the value is half the peak to about 0.1%.
    EXPECT_DOUBLE_EQ(s.getPrm(prmArea), 2 * 1 * 1.570796 + 3 * 0.5 * 1.064);
    const double w = s.getPrm(prmFwhm);
    EXPECT_NEAR(s.getY(w / 2), s.getY(0) / 2, s.getY(0) / 2 / 1000 * 1.01);

    TCurveGLProd p;
    p.coefs = {0, 2, 3, 0.5};
    // The expected value is a polynomial-plus-exponential factor taken at shape 0.5, times amp*wid
    // = 2*3.
    EXPECT_DOUBLE_EQ(p.getPrm(prmArea), (0.35 * 0.0625 + 1.04 + 9e-8 * std::exp(7.5)) * 2 * 3);
    // The product is only at its ends a shape of FWHM wid; in between the width is narrower, and
    // getPrm measures the true one.
    const double pw = p.getPrm(prmFwhm);
    EXPECT_LT(pw, 3);
    // At half the measured width the value is 1, half of amp 2.
    EXPECT_NEAR(p.getY(pw / 2), 1, 1e-3);
    p.coefs[3] = 0;
    // Back at shape 0, the measured width returns to wid = 3 within 0.1%.
    EXPECT_NEAR(p.getPrm(prmFwhm), 3, 3e-3);

    TCurveLinear k;
    // A line has no area or width, so both parameters give 0.
    EXPECT_EQ(k.getPrm(prmArea), 0);
    EXPECT_EQ(k.getPrm(prmFwhm), 0);
}

TEST(CurveShapes, FixSelectsBySubstringOfTheName) {
    TCurveGLSum s;
    // Mask 2 fixes the two amplitude coefficients, lamp and gamp. Adding 4 | 1 then covers the
    // widths and pos, so every coefficient is fixed. Unfixing with 2 releases only the amplitudes.
    s.fix(2, true);
    EXPECT_EQ(s.coefFix, (std::deque<bool>{false, true, false, true, false}));
    s.fix(4 | 1, true);
    EXPECT_EQ(s.coefFix, (std::deque<bool>{true, true, true, true, true}));
    s.fix(2, false);
    EXPECT_EQ(s.coefFix, (std::deque<bool>{true, false, true, false, true}));

    TCurveGLProd p;
    p.fix(8, true);
    // On G*L, mask 8 fixes only shape. On the line, the same mask fixes both k and q.
    EXPECT_EQ(p.coefFix, (std::deque<bool>{false, false, false, true}));
    TCurveLinear k;
    k.fix(8, true);
    EXPECT_EQ(k.coefFix, (std::deque<bool>{true, true}));
}

TEST(CurveShapes, ManualDrawTable) {
    const std::vector<double> gesture = {10, 7, 13, 1}; // pressed at (10, 7), now at (13, 1)
    TCurveLorenz l;
    l.manualDraw(gesture);
    // pos comes from the press x, 10. amp is the press height minus the current height, 7 - 1 = 6,
    // and wid is (13 - 10)/2 = 1.5.
    EXPECT_EQ(l.coefs, (std::vector<double>{10, 6, 1.5}));
    TCurveGauss g;
    g.manualDraw(gesture);
    EXPECT_EQ(g.coefs, (std::vector<double>{10, 6, 1.5}));
    TCurveGLSum s;
    s.manualDraw(gesture);
    // G+L splits that height between its two amplitudes, 3 each, and gives both widths 1.5.
    EXPECT_EQ(s.coefs, (std::vector<double>{10, 3, 1.5, 3, 1.5}));
    TCurveGLProd p;
    p.coefs[3] = 0.9;
    p.manualDraw(gesture);
    // G*L takes the full 13 - 10 = 3 as its width and resets shape from 0.9 to 0.5.
    EXPECT_EQ(p.coefs, (std::vector<double>{10, 6, 3, 0.5}));
    TCurveLinear k;
    k.manualDraw(gesture);
    // The line is made to pass through both points of the gesture.
    EXPECT_DOUBLE_EQ(k.getY(10), 7);
    EXPECT_DOUBLE_EQ(k.getY(13), 1);

    // Too few values, and a line gesture without horizontal movement, change nothing.
    TCurveGauss untouched;
    // A gesture of fewer than four values is ignored, and so is a line gesture with no horizontal
    // movement, which would otherwise divide by zero.
    untouched.manualDraw(std::vector<double>{1, 2, 3});
    EXPECT_EQ(untouched.coefs, (std::vector<double>{0, 1, 1}));
    TCurveLinear vertical;
    vertical.manualDraw(std::vector<double>{2, 1, 2, 5});
    EXPECT_EQ(vertical.coefs, (std::vector<double>{1, 0}));
}

TEST(CurveShapes, GetWaveAndFillWave) {
    TCurveLinear k;
    k.coefs = {2, 1};
    // A zero step returns nullptr instead of an empty wave.
    EXPECT_EQ(k.getWave(0, 1, 0), nullptr);

    // (1 - 0)/0.25 = 4 steps give 5 points, with Y = 2x + 1 at each of them.
    auto up = k.getWave(0, 1, 0.25);
    ASSERT_EQ(up->N(), 5);
    EXPECT_EQ(up->X, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(up->Y, (std::vector<double>{1, 1.5, 2, 2.5, 3}));

    // A negative step walks downward: (0 - 1)/-0.5 = 2 steps, 3 points.
    auto down = k.getWave(1, 0, -0.5);
    ASSERT_EQ(down->N(), 3);
    EXPECT_EQ(down->X, (std::vector<double>{1, 0.5, 0}));

    // (x2 - x1) / step = 2.5 rounds to even: 2 steps, 3 points.
    EXPECT_EQ(k.getWave(0, 1, 0.4)->N(), 3);
    // A range against the step direction has no point.
    EXPECT_EQ(k.getWave(1, 0, 0.5)->N(), 0);

    TWave w(3);
    w.X = {-1, 0, 4};
    // fillWave keeps the given X and writes 2x + 1 into Y: -1, 1 and 9.
    k.fillWave(w);
    EXPECT_EQ(w.Y, (std::vector<double>{-1, 1, 9}));
}

TEST(CurveShapes, FindXofYAndFindFWHM) {
    TCurveLinear k;
    k.coefs = {2, 0};
    // Already there: tolerance 0 returns the start.
    EXPECT_EQ(k.findXofY(1.5, 7, 3), 1.5);
    // A secant step on a line lands on the answer.
    EXPECT_DOUBLE_EQ(k.findXofY(0, 1, 5), 2.5);

    TCurveLorenz l;
    l.coefs = {3, 1, 0.8};
    // Starting guesses both below and above the true width 0.8 converge to it within 0.1%.
    EXPECT_NEAR(l.findFWHM(3, 0.6), 0.8, 0.8e-3);
    EXPECT_NEAR(l.findFWHM(3, 1.2), 0.8, 0.8e-3);

    // A shape that never reaches yf: the search ends after its iterations with the last point.
    TCurveGauss flat;
    flat.coefs = {0, 0, 1};
    EXPECT_EQ(flat.findXofY(0, 1, 0), 0); // tol 0
    TCurveLinear constant;
    constant.coefs = {0, 1};
    // With a constant line that never reaches the target, the result must still be a finite
    // number.
    EXPECT_TRUE(std::isfinite(constant.findXofY(0, 1, 5)));
}

} // namespace
} // namespace ordexa
