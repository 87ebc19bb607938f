// The backgrounds and the kind table of the line-shape family: construction per kind, linear,
// Shirley, composite, ranged and Fermi-edge values, their areas and the mouse gestures.
#include "waves/Wave.h"
#include "fitting/Backgrounds.h"
#include "fitting/CurveVar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace ordexa {
namespace {

// Used as the bound of coefficients that have no limit.
constexpr double inf = std::numeric_limits<double>::infinity();

// t runs from 0 at the first point to 1 at the last, so n must be at least 2. A logistic step of
// steepness 20, centred at t = 0.5, falls from high to low, and a Gaussian of height 50 sits on
// it: t = 0 gives about high, t = 1 about low, and the centre gives low + (high − low) / 2 + 50.
TWave spectrum(int n, double x0, double dx, double high, double low) {
    // A peak on a step from `high` (first points) to `low` (last points).
    TWave w(n);
    for (int i = 0; i < n; ++i) {
        const double x = x0 + i * dx;
        const double t = double(i) / (n - 1);
        w.X[std::size_t(i)] = x;
        w.Y[std::size_t(i)] =
            low + (high - low) / (1 + std::exp((t - 0.5) * 20)) + 50 * std::exp(-std::pow((t - 0.5) * 10, 2));
    }
    return w;
}

TEST(CurveVarKinds, NamesCoefficientsLimitsAndFlags) {
    // One kind code with its axis and everything the constructor must set up: name, coefficient
    // names, initial values, bounds, fixed flags and whether it is a background.
    struct Row {
        int typ;
        TAxis axis;
        const char* name;
        std::vector<std::string> coefs;
        std::vector<double> values;
        std::vector<double> lower;
        std::vector<double> upper;
        std::vector<bool> fixed;
        bool bck;
    };
    // The name's suffix is not always the axis passed: code 1 on the kinetic axis is "Shirley_B".
    // Codes 8 and 12 have no name and no coefficients; 8 counts as a background and 12 does not.
    const std::vector<Row> rows = {
        {-1, axisKin, "PRM", {"prm"}, {0}, {-inf}, {inf}, {false}, false},
        {0, axisKin, "Linear_B", {"ofsL", "ofsR"}, {0, 0}, {-inf, -inf}, {inf, inf}, {false, false}, true},
        {1, axisKin, "Shirley_B", {"ofs", "amp"}, {0, 1}, {-inf, 0}, {inf, inf}, {false, false}, true},
        {2, axisBind, "Shirley_K", {"ofs", "amp"}, {0, 1}, {-inf, 0}, {inf, inf}, {false, false}, true},
        {3,
         axisKin,
         "FermiEdge_B",
         {"pos", "wid", "ofs"},
         {0, 0.2, 0},
         {-inf, 0, -inf},
         {inf, inf, inf},
         {false, false, false},
         true},
        {4,
         axisBind,
         "FermiEdge_K",
         {"pos", "wid", "ofs"},
         {0, 0.2, 0},
         {-inf, 0, -inf},
         {inf, inf, inf},
         {false, false, false},
         true},
        {5,
         axisKin,
         "CompBck",
         {"ofs", "ramp", "intconst"},
         {0, 0, 0},
         {-inf, -inf, 0},
         {inf, inf, inf},
         {false, false, false},
         true},
        {6,
         axisBind,
         "RangedShirley_B",
         {"ofs", "amp", "left", "right"},
         {0, 1, 0, 0},
         {-inf, 0, -inf, -inf},
         {inf, inf, inf, inf},
         {false, true, false, false},
         true},
        {7,
         axisKin,
         "RangedLinear_K",
         {"ofsL", "ofsR", "posL", "posR"},
         {0, 0, 0, 0},
         {-inf, -inf, -inf, -inf},
         {inf, inf, inf, inf},
         {true, true, true, true},
         true},
        {8, axisKin, "", {}, {}, {}, {}, {}, true},
        {12, axisKin, "", {}, {}, {}, {}, {}, false},
        {13,
         axisBind,
         "Voigt",
         {"pos", "amp", "lwid", "gwid"},
         {0, 1, 0.1, 0.1},
         {-inf, 0, 0, 0.001},
         {inf, inf, inf, inf},
         {false, false, false, false},
         false},
        {14,
         axisBind,
         "D-S_B",
         {"pos", "amp", "wid", "asm"},
         {0, 1, 0.1, 0},
         {-inf, 0, 0.001, 0},
         {inf, inf, inf, 0.3},
         {false, false, false, false},
         false},
        {15,
         axisKin,
         "D-S°G_K",
         {"pos", "amp", "lwid", "lasm", "gwid"},
         {0, 1, 0.1, 0, 0.1},
         {-inf, 0, 0.001, 0, 0},
         {inf, inf, inf, 0.3, inf},
         {false, false, false, false, false},
         false},
        {16,
         axisBind,
         "L°G",
         {"pos", "amp", "lwid", "gwid"},
         {0, 1, 0.1, 0.1},
         {-inf, 0, 0.001, 0},
         {inf, inf, inf, inf},
         {false, false, false, false},
         false},
        {17,
         axisKin,
         "2xG*L",
         {"pos", "amp", "wid", "shape", "split", "ratio"},
         {0, 1, 0.1, 0.5, 1, 2},
         {-inf, 0, 0.001, 0, -inf, 1},
         {inf, inf, inf, 1, inf, 3},
         std::vector<bool>(6, false),
         false},
        {18,
         axisKin,
         "2xL°G",
         {"pos", "amp", "lwid", "gwid", "split", "ratio"},
         {0, 1, 0.1, 0.1, 1, 0.5},
         {-inf, 0, 0.001, 0, -inf, 1},
         {inf, inf, inf, inf, inf, 3},
         std::vector<bool>(6, false),
         false},
        {19,
         axisKin,
         "2xVoigt",
         {"pos", "amp", "lwid", "gwid", "split", "ratio"},
         {0, 1, 0.1, 0.1, 1, 0.5},
         {-inf, 0, 0, 0.001, -inf, 1},
         {inf, inf, inf, inf, inf, 3},
         std::vector<bool>(6, false),
         false},
        {20,
         axisBind,
         "2xD-S°G_B",
         {"pos", "amp", "lwid", "lasm", "gwid", "split", "ratio"},
         {0, 1, 0.1, 0, 0.1, 0, 0},
         {-inf, 0, 0.001, 0, 0, -inf, 1},
         {inf, inf, inf, 0.3, inf, inf, 3},
         std::vector<bool>(7, false),
         false},
        // The loss backgrounds keep C and D above 0 (K finite at every loss) and fixed at first.
        {21, axisBind, "Tougaard", {"B", "C"}, {2866, 1643}, {0, 0.001}, {inf, inf}, {false, true}, true},
        {22,
         axisKin,
         "Tougaard3",
         {"B", "C", "D"},
         {345, 551, 436},
         {0, 0.001, 0.001},
         {inf, inf, inf},
         {false, true, true},
         true},
        {23, axisBind, "ShirleyActive", {"ofs", "amp"}, {0, 1}, {-inf, 0}, {inf, inf}, {false, false}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typ);
        TCurveVar c(r.typ, r.axis);
        EXPECT_EQ(c.name, r.name);
        EXPECT_EQ(c.typ, r.typ);
        EXPECT_EQ(c.axis, r.axis);
        EXPECT_EQ(c.coefNames, r.coefs);
        EXPECT_EQ(c.coefs, r.values);
        EXPECT_EQ(c.coefMin, r.lower);
        EXPECT_EQ(c.coefMax, r.upper);
        // coefFix is copied into a vector<bool> so that it compares with the row whatever its own
        // container type is.
        EXPECT_EQ(std::vector<bool>(c.coefFix.begin(), c.coefFix.end()), r.fixed);
        EXPECT_EQ(c.isBck(), r.bck);
        EXPECT_EQ(c.isPrm(), r.typ == -1);
    }
    // The one-argument constructor is for the kinetic axis; codes 8-12 give 0 everywhere.
    EXPECT_EQ(TCurveVar(6).name, "RangedShirley_K");
    // Code 10 is among 8..12, so the value, the value by index and the area are all 0 even after
    // an update.
    TCurveVar none(10);
    TWave w(3);
    none.update(&w, -1);
    EXPECT_EQ(none.getY(1), 0);
    EXPECT_EQ(none.getYbyIndex(1), 0);
    EXPECT_EQ(none.getPrm(prmArea), 0);
}

// The line runs from ofsL at the first X to ofsR at the last: from (10, 2) to (14, 6), so X 12
// gives 4 and index 3 (X 13) gives 5. The area is the trapezoid, width 4 times mean height 4.
TEST(Backgrounds, LinearBetweenTheDataEnds) {
    TWave data(5);
    data.X = {10, 11, 12, 13, 14};
    TCurveVar c(curvekind::linear);
    c.coefs = {2, 6};
    c.update(&data, -1);
    EXPECT_DOUBLE_EQ(c.getY(10), 2);
    EXPECT_DOUBLE_EQ(c.getY(12), 4);
    EXPECT_DOUBLE_EQ(c.getY(14), 6);
    EXPECT_DOUBLE_EQ(c.getYbyIndex(3), 5);
    EXPECT_DOUBLE_EQ(c.getPrm(prmArea), 4 * 4);
    EXPECT_EQ(c.getPrm(prmFwhm), 0);
    // The gesture's line evaluated at the data ends.
    c.manualDraw(std::vector<double>{11, 1, 13, 5});
    EXPECT_DOUBLE_EQ(c.coefs[0], -1);
    EXPECT_DOUBLE_EQ(c.coefs[1], 7);
    // Data of one X: the left offset everywhere (no division by a zero span).
    TWave single(1);
    single.X = {3};
    c.update(&single, -1);
    EXPECT_EQ(c.getY(3), c.coefs[0]);
    EXPECT_EQ(c.getY(4), c.coefs[0]);
}

// 201 points from 280 by 0.05. The stored curve is the Shirley background minus its lower end
// value, which is kept in originalOffset, so its lower end is exactly 0. The value is amp · curve
// + ofs, and the area is the curve's integral times amp, without the offset.
TEST(Backgrounds, ShirleyIsOffsetToZeroAtItsLowerEnd) {
    for (int typ : {curvekind::shirleyB, curvekind::shirleyK}) {
        SCOPED_TRACE(typ);
        const TWave data = spectrum(201, 280, 0.05, 400, 100); // first value above the last
        TCurveVar s(typ);
        s.update(&data, -1);
        std::unique_ptr<TWave> bck;
        data.ShirleyBackground(bck, typ == curvekind::shirleyB);
        const double lowEnd = std::min(bck->Y.front(), bck->Y.back());
        EXPECT_EQ(s.originalOffset, lowEnd);
        EXPECT_DOUBLE_EQ(s.wave.Y.back(), bck->Y.back() - lowEnd);
        EXPECT_EQ(std::min(s.wave.Y.front(), s.wave.Y.back()), 0);
        for (int i : {0, 57, 200})
            EXPECT_DOUBLE_EQ(s.wave.Y[i], bck->Y[i] - lowEnd);
        s.coefs = {10, 0.5};
        EXPECT_DOUBLE_EQ(s.getYbyIndex(57), 0.5 * s.wave.Y[57] + 10);
        EXPECT_DOUBLE_EQ(s.getY(data.X[57]), s.getYbyIndex(57));
        // 280.025 lies halfway between X[0] = 280 and X[1] = 280.05, so the curve is interpolated
        // linearly before amp and ofs apply.
        EXPECT_DOUBLE_EQ(s.getY(280.025), 0.5 * (s.wave.Y[0] + s.wave.Y[1]) / 2 + 10);
        EXPECT_DOUBLE_EQ(s.getPrm(prmArea), s.wave.integrate(0) * 0.5);
        EXPECT_EQ(s.getPrm(prmFwhm), 0);
        // An update without data keeps the curve.
        const auto before = s.wave.Y;
        s.update(nullptr, -1);
        EXPECT_EQ(s.wave.Y, before);
    }
    // The data's first value above its last: the stored curve ends at 0 and the offset is the
    // background's last value.
    const TWave data = spectrum(101, 0, 0.1, 300, 50);
    TCurveVar s(curvekind::shirleyK);
    s.update(&data, -1);
    EXPECT_EQ(s.wave.Y.back(), 0);
    EXPECT_GT(s.wave.Y.front(), 0);
    EXPECT_GT(s.originalOffset, 0);
}

// The edge is 1 / (exp(u) + 1) with u = 4 · sigma · (x − pos) / wid: x 0.05 and wid 0.2 give u =
// 1. Above u = 100 the result is exactly 0. A zero width gives a step, 0.5 at the edge itself,
// falling with x for sigma 1 and rising for sigma -1.
TEST(Backgrounds, FermiEdge) {
    using background::fermiEdge;
    struct Row {
        double x, pos, wid;
        int sigma;
        double expected;
    };
    const std::vector<Row> rows = {
        {0, 0, 0.2, 1, 0.5},
        {0.05, 0, 0.2, 1, 1 / (std::exp(1.0) + 1)},
        {0.05, 0, 0.2, -1, 1 / (std::exp(-1.0) + 1)},
        {-0.1, 0, 0.2, 1, 1 / (std::exp(-2.0) + 1)},
        {5.01, 0, 0.2, 1, 0}, // u = 100.2 > 100
        {4.99, 0, 0.2, 1, 1 / (std::exp(99.8) + 1)},
        {-50, 0, 0.2, 1, 1}, // exp underflows to 0
        {1, 0, 0, 1, 0},     // zero width: a step, kinetic edge falls with x
        {-1, 0, 0, 1, 1},
        {0, 0, 0, 1, 0.5},
        {1, 0, 0, -1, 1}, // binding edge rises with x
        {-1, 0, 0, -1, 0},
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(fermiEdge(r.x, r.pos, r.wid, r.sigma), r.expected)
            << r.x << " " << r.wid << " " << r.sigma;

    TCurveVar kin(curvekind::fermiEdgeK), bind(curvekind::fermiEdgeB);
    // With pos 10 and wid 1, x 10.25 gives u = ±1.
    kin.coefs = bind.coefs = {10, 1, 7};
    // ofs is not part of the value (the model adds it).
    EXPECT_DOUBLE_EQ(kin.getY(10.25), 1 / (std::exp(1.0) + 1));
    EXPECT_DOUBLE_EQ(bind.getY(10.25), 1 / (std::exp(-1.0) + 1));
    EXPECT_EQ(kin.getPrm(prmArea), 0);
    // pos becomes the midpoint of X 9 and 11, ofs takes the second point's y value 3, and wid is
    // 1.
    kin.manualDraw(std::vector<double>{9, 5, 11, 3});
    EXPECT_EQ(kin.coefs, (std::vector<double>{10, 1, 3})); // pos, wid, ofs
}

// Trapezoids over Y 1..5 give a total of (1 + 5) / 2 · 4 = 12. On the kinetic axis each point
// holds the integral from that point to the end (12, 10.5, 8, 4.5, 0); on the binding axis it
// holds the integral from the start to that point.
TEST(Backgrounds, CompositeGrowsTowardTheHighBindingEnergyEnd) {
    TWave data(5);
    data.X = {0, 1, 2, 3, 4};
    data.Y = {1, 2, 3, 4, 5};
    // Ascending kinetic axis: the integral from the first point; ascending binding axis: to the end.
    TCurveVar kin(curvekind::compBck, axisKin), bind(curvekind::compBck, axisBind);
    kin.update(&data, -1);
    bind.update(&data, -1);
    EXPECT_EQ(kin.wave.Y, (std::vector<double>{12, 10.5, 8, 4.5, 0}));
    EXPECT_EQ(bind.wave.Y, (std::vector<double>{0, 1.5, 4, 7.5, 12}));
    // The value is intconst · curve + ramp · x + ofs; at X 2.5 the curve is interpolated to (8 +
    // 4.5) / 2 = 6.25.
    kin.coefs = {1, 0.5, 2}; // ofs, ramp, intconst
    EXPECT_DOUBLE_EQ(kin.getY(2), 2 * 8 + 2 * 0.5 + 1);
    EXPECT_DOUBLE_EQ(kin.getYbyIndex(3), 2 * 4.5 + 3 * 0.5 + 1);
    EXPECT_DOUBLE_EQ(kin.getY(2.5), 2 * 6.25 + 2.5 * 0.5 + 1);
    // Fewer than two points leave the previous curve.
    TWave one(1);
    kin.update(&one, -1);
    EXPECT_EQ(kin.wave.N(), 5);
}

// The Shirley background is computed on X 2..8 only and shifted by its minimum. Points below the
// range keep the first value and points above it keep the last; the area is integrated over the
// range alone.
TEST(Backgrounds, RangedShirley) {
    const TWave data = spectrum(101, 0, 0.1, 300, 100);
    TCurveVar r(curvekind::rangedShirley, axisKin);
    r.coefs = {0, 1, 2, 8};
    r.update(&data, -1);
    const std::unique_ptr<TWave> part = data.getRangeWave(2, 8);
    std::unique_ptr<TWave> bck;
    part->ShirleyBackground(bck, false);
    double minimum = inf;
    for (double y : bck->Y)
        minimum = std::min(minimum, y);
    EXPECT_DOUBLE_EQ(r.wave.Y[50], bck->interpolateByX(5) - minimum);
    EXPECT_DOUBLE_EQ(r.wave.Y[0], bck->Y.front() - minimum);
    EXPECT_DOUBLE_EQ(r.wave.Y[100], bck->Y.back() - minimum);
    EXPECT_DOUBLE_EQ(r.getPrm(prmArea), r.wave.integrateRange(2, 8));
    // Changing the range takes effect at the next update with data.
    r.coefs[2] = 4;
    const auto before = r.wave.Y;
    // An update without data leaves the curve unchanged even though the range coefficient has
    // changed.
    r.update(nullptr, 2);
    EXPECT_EQ(r.wave.Y, before);

    // left > right: no point is inside; the midpoint (5) decides between first and last value.
    TCurveVar rev(curvekind::rangedShirley, axisKin);
    rev.coefs = {0, 1, 8, 2};
    rev.update(&data, -1);
    for (int i = 0; i < 101; ++i)
        EXPECT_EQ(rev.wave.Y[i], data.X[i] < 5 ? rev.wave.Y[0] : rev.wave.Y[100]) << i;
    // The gesture's x values set left and right; its y values do not enter.
    rev.manualDraw(std::vector<double>{1, 0, 3, 0});
    EXPECT_EQ(rev.coefs[2], 1);
    EXPECT_EQ(rev.coefs[3], 3);
}

// Between posL 10 and posR 20 the line runs from ofsL 1 to ofsR 3, so X 15 gives 2; outside the
// range the value is 0. The area is the width 10 times the mean height 2.
TEST(Backgrounds, RangedLinear) {
    TCurveVar r(curvekind::rangedLinear);
    r.coefs = {1, 3, 10, 20};
    EXPECT_DOUBLE_EQ(r.getY(15), 2);
    EXPECT_DOUBLE_EQ(r.getY(10), 1);
    EXPECT_DOUBLE_EQ(r.getY(20), 3);
    EXPECT_EQ(r.getY(9.99), 0);
    EXPECT_EQ(r.getY(20.01), 0);
    EXPECT_DOUBLE_EQ(r.getPrm(prmArea), 10 * 2);
    // A range of zero width gives 0 even at its own end.
    r.coefs = {1, 3, 10, 10};
    EXPECT_EQ(r.getY(10), 0);
    // The y values of the gesture become the offsets (7, 8) and its x values become the positions
    // (5, 9).
    r.manualDraw(std::vector<double>{5, 7, 9, 8});
    EXPECT_EQ(r.coefs, (std::vector<double>{7, 8, 5, 9}));
}

TEST(CurveVarKinds, ManualDrawOfThePeaks) {
    // The gesture runs from (10, 7) to (12, 1): a drop of 6 over a width of 2. Code 14 gets amp 6
    // and wid 1, and code 13 gets amp 24 with both widths 2. For codes 17 and 20, pos is the
    // second x (12) on the kinetic axis and the first x (10) on the binding axis.
    const std::vector<double> g = {10, 7, 12, 1};
    struct Row {
        int typ;
        TAxis axis;
        std::vector<double> expected;
    };
    const std::vector<Row> rows = {
        {13, axisKin, {10, 6 * 2 * 2, 2, 2}},       {14, axisKin, {10, 6, 1, 0}},
        {15, axisKin, {10, 12, 0.5, 0, 0.5}},       {16, axisKin, {10, 6, 1, 1}},
        {17, axisKin, {12, 12, 0.1, 0.5, 2, 2}},    {17, axisBind, {10, 12, 0.1, 0.5, 2, 2}},
        {19, axisBind, {10, 12, 0.1, 0.1, 2, 0.5}}, {20, axisKin, {12, 12, 0.1, 0, 0.1, 2, 0}},
    };
    for (const auto& r : rows) {
        TCurveVar c(r.typ, r.axis);
        c.manualDraw(g);
        EXPECT_EQ(c.coefs, r.expected) << r.typ << " " << r.axis;
    }
    // Background codes like these, and the parameter kind, leave their coefficients untouched by
    // the peak gesture.
    for (int ignoring : {-1, 1, 2, 5, 9}) {
        TCurveVar c(ignoring);
        const auto before = c.coefs;
        c.manualDraw(g);
        EXPECT_EQ(c.coefs, before) << ignoring;
    }
}

} // namespace
} // namespace ordexa
