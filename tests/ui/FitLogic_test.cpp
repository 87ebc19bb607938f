// The fit view's rules without widgets: typed cells, initial values of every component kind, peak
// and doublet search, the history of model texts, fix sets and the fit-only sequence, the stop and
// reduction panels, and the fit on a worker thread.
#include "fitting/CurveVar.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "ui/logic/FitComponents.h"
#include "ui/logic/FitLogic.h"
#include "ui/logic/FitRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ordexa;

namespace {

double gauss(double x, double pos, double amp, double fwhm) {
    const double d = (x - pos) / fwhm;
    return amp * std::exp(-4 * std::log(2.0) * d * d);
}

struct Line {
    double pos, amp, fwhm;
};

// A spectrum from 280 to 295 eV in 0.05 eV steps: Gaussian lines on a flat `base`.
TWave spectrum(std::vector<Line> lines, double base = 0) {
    TWave w;
    for (int i = 0; i <= 300; ++i) {
        const double x = 280 + 0.05 * i;
        double y = base;
        for (const Line& l : lines)
            y += gauss(x, l.pos, l.amp, l.fwhm);
        w.add(x, y);
    }
    return w;
}

double coef(TCurve& c, const char* name) {
    const int i = c.getCoefIndex(name);
    EXPECT_GE(i, 0) << name;
    return i < 0 ? NAN : c.coefs[std::size_t(i)];
}

bool fixedOf(TCurve& c, const char* name) {
    return c.coefFix[std::size_t(c.getCoefIndex(name))];
}

// A spectrum and its model bound in a logic, as the view holds them.
struct Bound {
    TWave data;
    TMultiPeakCurve model;
    TFitLogic logic;
    explicit Bound(TWave w, bool inverted = true) : data(std::move(w)) { logic.assign(&data, &model, inverted); }
    void add(int menuIndex) { logic.addComponent(createFitComponent(menuIndex, model, logic.inverted())); }
};

} // namespace

TEST(FitLogic, TypedCellsFollowTheGridRules) {
    Bound b(spectrum({{285, 1000, 1.2}}));
    b.add(4); // a Gaussian: pos, amp, wid
    const int posRow = 1;
    struct Case {
        int column;
        const char* typed;
        bool applied;
        const char* shown;
    };
    const Case cases[] = {
        {TFitLogic::colValue, "285.5", true, "285.5"},
        {TFitLogic::colValue, "abc", false, "285.5"},
        {TFitLogic::colValue, "1,5", false, "285.5"},
        {TFitLogic::colValue, "inf", false, "285.5"},
        {TFitLogic::colFix, "t", true, "True"},
        {TFitLogic::colFix, "x", true, "False"},
        {TFitLogic::colFix, "1", true, "True"},
        {TFitLogic::colFix, "", true, "False"},
        {TFitLogic::colMin, "inf", true, "-INF"},
        {TFitLogic::colMin, "280", true, "280"},
        {TFitLogic::colMin, "abc", false, "280"},
        {TFitLogic::colMin, "nan", false, "280"},
        {TFitLogic::colMin, "-Infinity", true, "-INF"},
        {TFitLogic::colMax, "inf", true, "INF"},
        {TFitLogic::colMax, "290.1234567", true, "290.123"},
        {TFitLogic::colMax, "-inf", true, "INF"},
    };
    for (const Case& c : cases) {
        const TFitLogic::Edit e = b.logic.setCell(posRow, c.column, c.typed);
        EXPECT_EQ(e.applied, c.applied) << c.column << " " << c.typed;
        EXPECT_EQ(b.logic.cell(posRow, c.column), c.shown) << c.column << " " << c.typed;
    }
    EXPECT_EQ(*b.model.getCoef(0), 285.5);
    EXPECT_EQ(*b.model.getCoefMin(0), -INFINITY);
    EXPECT_EQ(*b.model.getCoefMax(0), INFINITY);
    // Every accepted change reaches the spectrum's fit coefficients.
    ASSERT_EQ(b.data.fitCoefs.size(), 3u);
    EXPECT_EQ(b.data.fitCoefs[0], 285.5);

    // The header row, the name columns and rows beyond the model take nothing.
    EXPECT_FALSE(b.logic.setCell(0, TFitLogic::colValue, "1").applied);
    EXPECT_FALSE(b.logic.setCell(1, TFitLogic::colCoefName, "amp").applied);
    EXPECT_FALSE(b.logic.setCell(4, TFitLogic::colValue, "1").applied);
    EXPECT_EQ(b.logic.cell(1, TFitLogic::colCoefName), "pos");

    // A value that went through arithmetic shows rounded for reading; an edit starts from all of it.
    *b.model.getCoef(0) = 75.6999999999943;
    EXPECT_EQ(b.logic.shownCell(posRow, TFitLogic::colValue), "75.7");
    EXPECT_EQ(b.logic.cell(posRow, TFitLogic::colValue), "75.6999999999943");
    EXPECT_EQ(b.logic.shownCell(posRow, TFitLogic::colCoefName), "pos");
}

TEST(FitLogic, ExpressionsCompileKeepOneLineAndToggleAsComments) {
    Bound b(spectrum({{285, 1000, 1.2}, {288, 500, 1.2}}));
    b.add(4);
    b.add(4);
    const int amp2 = 5;
    TFitLogic::Edit e = b.logic.setCell(amp2, TFitLogic::colExpression, "amp1 * 0.5\nignored");
    EXPECT_EQ(e.status, "OK");
    EXPECT_EQ(b.logic.cell(amp2, TFitLogic::colExpression), "amp1 * 0.5");
    EXPECT_DOUBLE_EQ(*b.model.getCoef(4), *b.model.getCoef(1) * 0.5);

    e = b.logic.setCell(amp2, TFitLogic::colExpression, "amp1 * (");
    EXPECT_TRUE(e.hasStatus);
    EXPECT_NE(e.status, "OK");

    b.logic.setCell(amp2, TFitLogic::colExpression, "amp1 * 0.5");
    e = b.logic.toggleCell(amp2, TFitLogic::colExpression);
    EXPECT_EQ(b.logic.cell(amp2, TFitLogic::colExpression), "'amp1 * 0.5");
    EXPECT_FALSE(b.model.isCalculated(4));
    b.logic.toggleCell(amp2, TFitLogic::colExpression);
    EXPECT_TRUE(b.model.isCalculated(4));
    b.logic.toggleCell(1, TFitLogic::colFix);
    EXPECT_EQ(b.logic.cell(1, TFitLogic::colFix), "True");
}

TEST(FitComponents, InitialValuesOfEveryKind) {
    const TWave data = spectrum({{285, 1000, 1.2}}, 100);
    // What peak search sees on an empty model: the data, smoothed.
    TMultiPeakCurve probe;
    probe.update(&data, -1);
    double p = 0, a = 0, w = 1;
    ASSERT_TRUE(autoFind(*smoothedResidual(probe), p, a, w));
    EXPECT_NEAR(p, 285, 0.051);
    EXPECT_NEAR(w, 1.2, 0.25);

    struct Case {
        int index;
        const char* name;
        std::vector<std::pair<const char*, double>> values;
    };
    const double first = data.Y.front(), last = data.Y.back();
    const std::vector<Case> cases{
        {0, "Linear_B", {{"ofsL", first}, {"ofsR", last}}},
        {4, "Gauss", {{"pos", p}, {"amp", a}, {"wid", w}}},
        {5, "Lorenz", {{"pos", p}, {"amp", a}, {"wid", w}}},
        {6, "G+L", {{"pos", p}, {"lamp", a}, {"lwid", w}}},
        {7, "G*L", {{"pos", p}, {"amp", a}, {"wid", w}}},
        {8, "Voigt", {{"pos", p}, {"amp", a * w / 0.75}, {"lwid", w / 1.66}, {"gwid", w / 1.66}}},
        {9, "D-S_B", {{"pos", p}, {"amp", a}, {"wid", w}}},
        {10, "D-S°G_B", {{"pos", p}, {"amp", a / 0.7}, {"lwid", w / 1.7}, {"gwid", w / 1.7}}},
        {11, "L°G", {{"pos", p}, {"amp", a / 0.75}, {"lwid", w / 1.66}, {"gwid", w / 1.66}}},
        {16, "CompBck", {{"ofs", std::min(first, last)}}},
        {17, "RangedLinear_B", {{"posL", 280}, {"posR", 295}}},
    };
    for (const Case& c : cases) {
        TWave copy = data;
        Bound b(copy);
        auto comp = createFitComponent(c.index, b.model, true);
        ASSERT_TRUE(comp) << c.index;
        EXPECT_EQ(comp->name, c.name) << c.index;
        for (const auto& [coefName, value] : c.values)
            EXPECT_NEAR(coef(*comp, coefName), value, 1e-9 * std::max(1.0, std::fabs(value)))
                << c.index << " " << coefName;
    }
    EXPECT_FALSE(createFitComponent(int(fitMenuEntries().size()), probe, true));
    EXPECT_FALSE(createFitComponent(-1, probe, true));
}

TEST(FitComponents, LossBackgroundsStartWhereTheDataSay) {
    ASSERT_EQ(fitMenuEntries().size(), 21u);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(fitMenuRemembersAsBackground(i), i <= 3 || i >= 18) << i;
    // A line on a step that rises 200 toward high binding energy (the last points).
    TWave data = spectrum({{285, 1000, 1.2}}, 100);
    for (int i = 0; i < data.N(); ++i)
        data.Y[std::size_t(i)] += 200 / (1 + std::exp(-(data.X[std::size_t(i)] - 285) / 0.5));
    const double rise = data.Y.back() - data.Y.front();

    // The Tougaard backgrounds reach the data's rise at the low-kinetic-energy end, in either form.
    for (int index : {fitMenuFirstLossBackground, fitMenuFirstLossBackground + 1}) {
        Bound b(data);
        auto t = createFitComponent(index, b.model, true);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->name, index == fitMenuFirstLossBackground ? "Tougaard" : "Tougaard3");
        EXPECT_EQ(static_cast<TCurveVar&>(*t).axis, axisBind);
        EXPECT_EQ(t->getYbyIndex(0), 0);
        EXPECT_NEAR(t->getYbyIndex(data.N() - 1), rise, 1e-9 * rise);
    }

    // The active Shirley starts at the high-kinetic-energy end's level; its amp spreads the rise over
    // the peaks' area, or before there are any over what lies above the data's own Shirley.
    Bound empty(data);
    auto first = createFitComponent(fitMenuFirstLossBackground + 2, empty.model, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "ShirleyActive");
    EXPECT_EQ(coef(*first, "ofs"), data.Y.front());
    const double areaAbove = rise / coef(*first, "amp");
    EXPECT_NEAR(areaAbove, 1000 * 1.2 * 1.0645, 0.1 * 1277);
    Bound withPeak(data);
    withPeak.add(4);
    const double peakArea = withPeak.model.getPeak(0)->getPrm(prmArea);
    auto second = createFitComponent(fitMenuFirstLossBackground + 2, withPeak.model, true);
    EXPECT_NEAR(coef(*second, "amp"), rise / peakArea, 1e-12 * rise / peakArea);
    // Added to the model, it steps by amp times the peak's area between the ends.
    withPeak.logic.addComponent(std::move(second));
    TCurve& shirley = *withPeak.model.getPeak(1);
    EXPECT_NEAR(shirley.getYbyIndex(data.N() - 1) - shirley.getYbyIndex(0), rise, 0.01 * rise);
}

TEST(FitComponents, BackgroundsFollowTheAxisAndTheRange) {
    Bound b(spectrum({{285, 1000, 1.2}}, 100));
    auto shirleyB = createFitComponent(1, b.model, true);
    auto shirleyK = createFitComponent(1, b.model, false);
    EXPECT_EQ(static_cast<TCurveVar&>(*shirleyB).typ, curvekind::shirleyB);
    EXPECT_EQ(static_cast<TCurveVar&>(*shirleyK).typ, curvekind::shirleyK);
    EXPECT_EQ(coef(*shirleyB, "ofs"), static_cast<TCurveVar&>(*shirleyB).originalOffset);

    // A ranged Shirley spans the fit range with fixed ends; beside another background it adds no offset.
    b.data.x1 = 282;
    b.data.x2 = 291;
    b.logic.rebind();
    auto ranged = createFitComponent(fitMenuRangedShirley, b.model, true);
    EXPECT_EQ(coef(*ranged, "left"), 282);
    EXPECT_EQ(coef(*ranged, "right"), 291);
    EXPECT_TRUE(fixedOf(*ranged, "left") && fixedOf(*ranged, "right"));
    EXPECT_NEAR(coef(*ranged, "ofs"), 100, 1e-6);
    EXPECT_FALSE(fixedOf(*ranged, "ofs"));
    b.add(0);
    ranged = createFitComponent(fitMenuRangedShirley, b.model, true);
    EXPECT_EQ(coef(*ranged, "ofs"), 0);
    EXPECT_TRUE(fixedOf(*ranged, "ofs"));

    // A Fermi edge falling from left to right sits where the smoothed data cross their middle.
    TWave edge;
    for (int i = 0; i <= 200; ++i) {
        const double x = -2 + 0.02 * i;
        edge.add(x, 1000 / (1 + std::exp(x / 0.1)) + 50);
    }
    Bound f(edge, false);
    auto fermi = createFitComponent(3, f.model, false);
    EXPECT_EQ(static_cast<TCurveVar&>(*fermi).typ, curvekind::fermiEdgeK);
    EXPECT_NEAR(coef(*fermi, "pos"), 0, 0.05);
    EXPECT_NEAR(coef(*fermi, "ofs"), 50, 5);
}

TEST(FitComponents, AutoFindNeedsBothNeighboursOfTheMaximum) {
    struct Case {
        std::vector<double> y;
        bool found;
        double pos, wid;
    };
    const std::vector<Case> cases{
        {{10, 8, 4, 1, 0}, false, 0, 7},    // maximum at the first point: the width stays
        {{0, 1, 4, 8, 10}, false, 4, 7},    // at the last point
        {{0, 2, 8, 10, 7, 6, 4}, true, 3, 4}, // left half point first, at k = 2: 2 * |3 - 1|
        {{0, 6, 10, 4, 0}, true, 2, 2},     // right side first at k = 1: 2 * |2 - 3|
        {{5, 5, 10, 5, 5}, true, 2, 2},     // exactly half counts
        {{9, 9, 10, 9, 9}, false, 2, 7},    // never half: the width stays
    };
    for (const Case& c : cases) {
        TWave w;
        for (std::size_t i = 0; i < c.y.size(); ++i)
            w.add(double(i), c.y[i]);
        double pos = -1, amp = -1, wid = 7;
        EXPECT_EQ(autoFind(w, pos, amp, wid), c.found);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(amp, 10);
        EXPECT_EQ(wid, c.wid);
    }
    TWave empty;
    double pos = 3, amp = 3, wid = 3;
    EXPECT_FALSE(autoFind(empty, pos, amp, wid));
    EXPECT_EQ(pos, 3);
}

TEST(FitComponents, DoubletSearchFindsTheSecondLine) {
    // 2p lines 3 eV apart, the second half as high.
    Bound b(spectrum({{285, 1000, 1.0}, {288, 500, 1.0}}));
    auto doublet = createFitComponent(13, b.model, true); // G*L doublet: amp as found
    ASSERT_TRUE(doublet);
    EXPECT_NEAR(coef(*doublet, "pos"), 285, 0.06);
    EXPECT_NEAR(coef(*doublet, "split"), 3, 0.11);
    EXPECT_NEAR(coef(*doublet, "ratio"), 2, 0.25);
    EXPECT_EQ(coef(*doublet, "shape"), 0.5);

    // A single line leaves nothing for a second one: the ratio comes from what the first leaves.
    Bound one(spectrum({{285, 1000, 1.0}}));
    auto single = createFitComponent(14, one.model, true);
    ASSERT_TRUE(single);
    EXPECT_NEAR(coef(*single, "pos"), 285, 0.06);
    EXPECT_TRUE(std::isfinite(coef(*single, "ratio")));
}


TEST(FitLogic, FixSetsAndTheFitOnlySequence) {
    Bound b(spectrum({{285, 1000, 1.2}, {288, 500, 1.2}}));
    b.add(4);
    b.add(4);
    *b.model.getCoefFix(5) = true; // wid2 fixed by the user

    std::vector<bool> saved = b.logic.prepareFitOnly(1, 0); // positions only
    EXPECT_EQ(b.logic.fixedFlags(), (std::vector<bool>{false, true, true, false, true, true}));
    b.logic.setFixedFlags(saved);
    EXPECT_EQ(b.logic.fixedFlags(), (std::vector<bool>{false, false, false, false, false, true}));

    saved = b.logic.prepareFitOnly(TFitLogic::fixCurrentPeak, 1); // the second peak, wid2 stays fixed
    EXPECT_EQ(b.logic.fixedFlags(), (std::vector<bool>{true, true, true, false, false, true}));
    b.logic.setFixedFlags(saved);

    b.logic.applyFix(6, true, -1); // Amp+Wid
    EXPECT_EQ(b.logic.fixedFlags(), (std::vector<bool>{false, true, true, false, true, true}));
    b.logic.applyFix(15, false, -1);
    EXPECT_EQ(b.logic.fixedFlags(), std::vector<bool>(6, false));
}

TEST(FitLogic, StopThresholdAndReductionPanels) {
    Bound b(spectrum({{285, 1000, 1.2}}));
    struct Case {
        int exponent;
        const char* text;
        double derrStop;
    };
    for (const Case& c : {Case{4, "<1e-4", 1e-4}, Case{1, "<1e-1", 0.1}, Case{11, "never", 0}, Case{0, "<1e-1", 0.1},
                          Case{12, "never", 0}}) {
        b.logic.setStopExponent(c.exponent);
        EXPECT_EQ(b.logic.stopText(), c.text);
        EXPECT_DOUBLE_EQ(b.logic.derrStop(), c.derrStop);
    }
    EXPECT_EQ(b.model.wave->N(), 301);
    b.logic.setReduction(3);
    EXPECT_EQ(b.logic.reductionText(), "/3x");
    EXPECT_EQ(b.model.wave->N(), 100);
    b.logic.setReduction(0);
    EXPECT_EQ(b.model.wave->N(), 301);
    EXPECT_EQ(TFitLogic::dErrText(1.234e-5), "dErr=1.2e-05");
    EXPECT_EQ(TFitLogic::dErrText(0.0996), "dErr=1.0e-01");
    EXPECT_EQ(TFitLogic::errText(123456), "Err=1.23e5");
}

TEST(FitLogic, DeletingTheFirstOfThreeKeepsTheOthersInOrder) {
    Bound b(spectrum({{285, 1000, 1.2}}));
    b.add(4);
    b.add(5);
    b.add(7);
    b.logic.deleteComponent(0);
    ASSERT_EQ(b.model.peakCount(), 2);
    EXPECT_EQ(b.logic.cell(1, TFitLogic::colPeak), "Lorenz");
    EXPECT_EQ(b.logic.cell(4, TFitLogic::colPeak), "G*L");
    EXPECT_EQ(b.logic.cell(4, TFitLogic::colPeakNo), "2");
    EXPECT_EQ(b.data.fitCoefs.size(), 7u);
    EXPECT_EQ(b.logic.shiftComponent(1, -1), 0);
    EXPECT_EQ(b.logic.cell(1, TFitLogic::colPeak), "G*L");
    EXPECT_EQ(b.logic.shiftComponent(0, -1), 0);
}

TEST(FitRunner, FitsACopyAndHandsBackWhatItReached) {
    Bound b(spectrum({{285, 1000, 1.2}, {287, 400, 1.0}}, 50));
    b.add(0);
    b.add(4);
    b.add(4);
    std::vector<double> before;
    b.model.saveCoefs(before);

    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    int steps = 0;
    TFitRunner::Done result;
    TFitRunner runner;
    runner.onStepReady = [&] {
        ++steps;
        runner.takeStep();
    };
    runner.onDone = [&](TFitRunner::Done d) {
        std::lock_guard lock(m);
        result = std::move(d);
        finished = true;
        cv.notify_all();
    };
    runner.start(b.model, {.method = &levenbergMarquardtFitMethod()});
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }));
    }
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_GT(steps, 0);
    ASSERT_TRUE(result.result.uncertainty);
    std::vector<double> after;
    b.model.saveCoefs(after);
    EXPECT_EQ(after, before); // the view's model is the view's to change
    b.model.loadCoefs(result.coefs);
    EXPECT_NEAR(*b.model.getCoef(2), 285, 0.01);
    EXPECT_NEAR(*b.model.getCoef(5), 287, 0.01);

    // A stop request ends the next run after one step, with the coefficients reached.
    finished = false;
    runner.onStepReady = [&] { runner.stop(); };
    b.model.loadCoefs(before);
    runner.start(b.model, {.method = &quadFitMethod(), .stopExponent = 11});
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }));
    }
    EXPECT_EQ(result.result.outcome, TFitOutcome::stopped);
    EXPECT_EQ(result.coefs.size(), before.size());
}

TEST(FitRunner, AnUnreadStepIsReplacedNotQueued) {
    // A window that draws slowly must not be sent a notice per step: while a notice is unanswered
    // the runner only replaces the step in its mailbox, and the one step read is the newest.
    Bound b(spectrum({{285, 1000, 1.2}, {287, 400, 1.0}}, 50));
    b.add(0);
    b.add(4);
    b.add(4);
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::atomic<int> notices{0};
    TFitRunner::Done result;
    TFitRunner runner;
    runner.onStepReady = [&] { ++notices; };
    runner.onDone = [&](TFitRunner::Done d) {
        std::lock_guard lock(m);
        result = std::move(d);
        finished = true;
        cv.notify_all();
    };
    runner.start(b.model, {.method = &quadFitMethod(), .stopExponent = 11});
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }));
    }
    ASSERT_GT(result.iteration, 1);
    EXPECT_EQ(notices.load(), 1);
    const std::optional<TFitRunner::Step> last = runner.takeStep();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->iteration, result.iteration);
    EXPECT_EQ(last->coefs.size(), result.coefs.size());
    EXPECT_FALSE(runner.takeStep()); // read once

    // Once read, the next step is announced again; a new run starts with an empty mailbox.
    notices = 0;
    finished = false;
    runner.onStepReady = [&] {
        if (++notices == 1)
            runner.takeStep();
    };
    runner.start(b.model, {.method = &quadFitMethod(), .stopExponent = 11});
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }));
    }
    EXPECT_EQ(notices.load(), 2);
    runner.cancel();
    EXPECT_FALSE(runner.takeStep());
}

TEST(FitRunner, AnErrorEndsTheRunAsAFailureWithItsMessage) {
    TWave data = spectrum({{285, 1000, 1.2}});
    data.Y[150] = NAN; // a broken point: no finite cost
    Bound b(data);
    b.add(4);
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    TFitRunner::Done result;
    TFitRunner runner;
    runner.onDone = [&](TFitRunner::Done d) {
        std::lock_guard lock(m);
        result = std::move(d);
        finished = true;
        cv.notify_all();
    };
    runner.start(b.model, {.method = &levenbergMarquardtFitMethod()});
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return finished; }));
    EXPECT_EQ(result.result.outcome, TFitOutcome::failed);
    EXPECT_NE(result.error.find("no finite cost"), std::string::npos) << result.error;
}
