// The graph view's pipeline and quantification, without a display: the order of the steps, the
// background choice, the waterfall steps and the label captions.
#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "ui/logic/GraphModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ordexa;

namespace {

// A region on the kinetic axis whose display data are y(x) at x = from, from + step, ... (n points).
std::unique_ptr<TXPSRegion> makeRegion(const std::string& title, double from, double step, int n,
                                       double (*y)(double)) {
    auto r = std::make_unique<TXPSRegion>();
    r->Title = title;
    r->AxisBind = false;
    r->EExcit = 1486.6;
    r->FAT = 0;
    TWave w(n);
    for (int i = 0; i < n; ++i) {
        w.X[std::size_t(i)] = from + i * step;
        w.Y[std::size_t(i)] = y(w.X[std::size_t(i)]);
    }
    w.setFullRange();
    r->DispData = w;
    r->EStart = from;
    r->EEnd = from + (n - 1) * step;
    return r;
}

double flat100(double) {
    return 100;
}
double peak(double x) {
    return 10 + 100 * std::exp(-(x - 105) * (x - 105));
}

// The trapezoid sum of f over the grid, written out by hand.
double trapezoid(const std::vector<double>& x, const std::vector<double>& y) {
    double s = 0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
        s += (y[i] + y[i + 1]) / 2 * (x[i + 1] - x[i]);
    return s;
}

} // namespace

TEST(GraphModel, AreaComesAfterTransmissionAndBeforeSubtractionNormalisationAndWaterfall) {
    TExperimentFolder folder;
    auto* r = static_cast<TXPSRegion*>(folder.addChild(makeRegion("flat", 100, 1, 11, flat100)));
    r->FAT = 1;
    GraphModel m;
    m.options.bckType = 3; // zero background: the area is the integral of the displayed curve
    m.options.showFolder = false;
    m.options.transmission = true;
    m.assignRegions({r});
    std::vector<double> x, y;
    for (int i = 0; i <= 10; ++i) {
        x.push_back(100 + i);
        y.push_back(100 * std::pow(100.0 + i, -1));
    }
    const double corrected = trapezoid(x, y);
    EXPECT_NEAR(m.info(0).area, corrected, 1e-12);
    EXPECT_NEAR(m.info(0).wave2.Y[0], 1, 1e-12);

    // Later steps change the curve, never the area.
    struct Step {
        const char* name;
        void (*set)(GraphOptions&);
    };
    const Step later[] = {
        {"subtract", [](GraphOptions& o) { o.bckSubtract = true; }},
        {"zero offset", [](GraphOptions& o) { o.zeroOffset = true; }},
        {"normalise to maximum", [](GraphOptions& o) { o.normalize = true, o.normalizeHow = 4; }},
        {"waterfall", [](GraphOptions& o) { o.waterfall = true; }},
    };
    for (const Step& s : later) {
        s.set(m.options);
        m.update();
        EXPECT_NEAR(m.info(0).area, corrected, 1e-12) << s.name;
    }
    // Without the transmission the area is that of the raw counts (times AreaMult).
    m.options = GraphOptions{};
    m.options.bckType = 3;
    r->AreaMult = 2;
    m.update();
    EXPECT_NEAR(m.info(0).area, 2 * 1000, 1e-9);
}

TEST(GraphModel, BackgroundKindFollowsTheSpectrumsWidth) {
    struct Case {
        double step; // 11 points: width 10 * step
        int bckType;
        bool filled;
        double bckAtStart; // expected background at the first point
    };
    // Linear through the means of 5 end points; constant (minimum) beyond the 200 eV width.
    const Case cases[] = {
        {1, 1, true, -1},    // linear: checked against the end means below
        {25, 1, false, 10},  // 250 eV: constant minimum, not filled
        {1, 3, true, 0},     // zero
        {1, 2, true, 10},    // constant minimum
        {20, 3, false, 10},  // exactly 200 eV: the limit is inclusive
    };
    for (const Case& c : cases) {
        TExperimentFolder folder;
        auto* r = static_cast<TXPSRegion*>(folder.addChild(makeRegion("p", 100, c.step, 11, peak)));
        // Make the minimum exactly 10 for the wide cases.
        for (double& v : r->DispData.Y)
            v = std::max(v, 10.0);
        GraphModel m;
        m.options.bckType = c.bckType;
        m.assignRegions({r});
        const GraphWaveInfo& wi = m.info(0);
        EXPECT_EQ(wi.bckFill, c.filled) << c.step << " " << c.bckType;
        ASSERT_EQ(wi.bck.N(), 11);
        if (c.bckAtStart >= 0) {
            EXPECT_NEAR(wi.bck.Y[0], c.bckAtStart, 1e-6) << c.step << " " << c.bckType;
        } else {
            double first = 0, last = 0;
            for (int i = 0; i < 5; ++i) {
                first += r->DispData.Y[std::size_t(i)] / 5;
                last += r->DispData.Y[std::size_t(10 - i)] / 5;
            }
            EXPECT_NEAR(wi.bck.Y[0], first, 1e-9);
            EXPECT_NEAR(wi.bck.Y[10], last, 1e-9);
        }
    }
}

TEST(GraphModel, WaterfallLiftsBySpectrumOrByGroupAndAFlatSetStaysFinite) {
    TExperimentFolder a, b;
    auto* r1 = static_cast<TXPSRegion*>(a.addChild(makeRegion("1", 100, 1, 11, peak)));
    auto* r2 = static_cast<TXPSRegion*>(a.addChild(makeRegion("2", 100, 1, 11, peak)));
    auto* r3 = static_cast<TXPSRegion*>(b.addChild(makeRegion("3", 100, 1, 11, peak)));
    double lo = 1e300, hi = -1e300;
    for (double v : r1->DispData.Y) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    struct Case {
        std::vector<TXPSRegion*> regions;
        double gap;
        bool absolute;
        std::vector<int> steps;
    };
    const double height = hi - lo;
    const Case cases[] = {
        {{r1, r2}, 0.5, false, {0, 1}},    // one group: by spectrum
        {{r1, r2, r3}, 1, false, {0, 0, 1}}, // two groups: by group
        {{r1, r3}, -0.5, false, {0, 1}},   // inverted
        {{r1, r2}, 7, true, {0, 1}},       // absolute gap
    };
    for (const Case& c : cases) {
        GraphModel m;
        m.options.waterfall = true;
        m.options.gap = c.gap;
        m.options.gapAbs = c.absolute;
        m.assignRegions(c.regions);
        const double step = c.absolute ? c.gap : height * c.gap;
        for (int i = 0; i < m.count(); ++i)
            EXPECT_NEAR(m.info(i).wave2.Y[0] - c.regions[std::size_t(i)]->DispData.Y[0], c.steps[std::size_t(i)] * step,
                        1e-9)
                << "gap " << c.gap << " spectrum " << i;
        if (!c.absolute) {
            EXPECT_DOUBLE_EQ(m.wfLastRel, c.gap);
            EXPECT_NEAR(m.wfLastAbs, step, 1e-9);
        } else {
            EXPECT_NEAR(m.wfLastRel, c.gap / height, 1e-12);
        }
    }
    // Flat curves: no height to relate an absolute gap to; nothing becomes Inf or NaN.
    TExperimentFolder f;
    auto* flat1 = static_cast<TXPSRegion*>(f.addChild(makeRegion("f1", 100, 1, 5, flat100)));
    auto* flat2 = static_cast<TXPSRegion*>(f.addChild(makeRegion("f2", 100, 1, 5, flat100)));
    for (bool absolute : {false, true}) {
        GraphModel m;
        m.options.waterfall = true;
        m.options.gapAbs = absolute;
        m.options.normalize = true;
        m.options.normalizeHow = 6; // <0,1> of a flat curve
        m.assignRegions({flat1, flat2});
        EXPECT_TRUE(std::isfinite(m.wfLastRel));
        for (int i = 0; i < m.count(); ++i)
            for (double v : m.info(i).wave2.Y)
                EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(GraphModel, QuantificationCaptions) {
    // Three regions of known areas: flat 100 over 10 eV with a zero background = 1000 each, scaled
    // by AreaMult.
    struct Region {
        const char* folder;
        double areaMult, fat, cross, asym, eStart;
        bool binding;
    };
    struct Case {
        const char* name;
        std::vector<Region> regions;
        int captionType, relType;
        std::vector<std::string> captions;
    };
    // L = 1 - (1.5 cos^2(45 deg) - 0.5) * 2 / 2 = 0.75 for Asym 2.
    const Case cases[] = {
        {"absolute area", {{"a", 1, 0, 1, 0, 100, false}, {"a", 2, 0, 1, 0, 100, false}}, 1, 0, {"1000", "2000"}},
        {"A/T with FAT 0 leaves A", {{"a", 1, 0, 1, 0, 100, false}}, 2, 0, {"1000"}},
        // Ek = 105 (kinetic): A * 105^-1
        {"A/T", {{"a", 1, 1, 1, 0, 100, false}}, 2, 0, {"9.52381"}},
        {"A/C with Asym 0 divides by Cross", {{"a", 1, 0, 4, 0, 100, false}}, 3, 0, {"250"}},
        {"A/C with Asym", {{"a", 1, 0, 1, 2, 100, false}}, 3, 0, {"1333.333"}},
        {"relative to all", {{"a", 1, 0, 1, 0, 100, false}, {"a", 3, 0, 1, 0, 100, false}}, 1, 1, {"25 %", "75 %"}},
        {"relative to max", {{"a", 1, 0, 1, 0, 100, false}, {"a", 4, 0, 1, 0, 100, false}}, 1, 2, {"25 %", "100 %"}},
        {"relative to mean", {{"a", 1, 0, 1, 0, 100, false}, {"a", 3, 0, 1, 0, 100, false}}, 1, 3, {"50 %", "150 %"}},
        {"first area 0", {{"a", 0, 0, 1, 0, 100, false}, {"a", 1, 0, 1, 0, 100, false}}, 1, 4, {"N/A", "N/A"}},
        {"all in group", {{"a", 1, 0, 1, 0, 100, false}, {"b", 3, 0, 1, 0, 100, false}}, 1, 5, {"100 %", "100 %"}},
        // Binding energy above the excitation energy: no kinetic energy to correct by.
        {"A/T with Ek <= 0", {{"a", 1, 1, 1, 0, 1500, true}}, 2, 0, {"N/A"}},
        {"Cross 0", {{"a", 1, 0, 0, 0, 100, false}}, 3, 0, {"N/A"}},
        {"nothing", {{"a", 1, 0, 1, 0, 100, false}}, 0, 0, {""}},
    };
    for (const Case& c : cases) {
        TExperimentFolder a, b;
        std::vector<TXPSRegion*> regions;
        for (const Region& shape : c.regions) {
            auto r = makeRegion(shape.folder, shape.eStart, 1, 11, flat100);
            r->AreaMult = shape.areaMult;
            r->FAT = shape.fat;
            r->Cross = shape.cross;
            r->Asym = shape.asym;
            r->AxisBind = shape.binding;
            TExperimentItem& parent = std::string(shape.folder) == "a" ? static_cast<TExperimentItem&>(a) : b;
            regions.push_back(static_cast<TXPSRegion*>(parent.addChild(std::move(r))));
        }
        GraphModel m;
        m.options.bckType = 3;
        m.options.captionType = c.captionType;
        m.options.relType = c.relType;
        m.assignRegions(regions);
        ASSERT_EQ(m.count(), int(c.captions.size())) << c.name;
        for (int i = 0; i < m.count(); ++i)
            EXPECT_EQ(m.info(i).caption, c.captions[std::size_t(i)]) << c.name << " #" << i;
    }
}

TEST(GraphModel, TitlesGroupsAndColours) {
    TExperimentFolder a, b;
    a.Title = "12 - Gold";
    b.Title = "Silver";
    a.color = 0x0000FF;
    b.color = 0x00FF00;
    auto* r1 = static_cast<TXPSRegion*>(a.addChild(makeRegion("Au 4f", 100, 1, 5, peak)));
    auto* r2 = static_cast<TXPSRegion*>(b.addChild(makeRegion("Ag 3d", 100, 1, 5, peak)));
    auto empty = std::make_unique<TXPSRegion>();
    auto* r3 = static_cast<TXPSRegion*>(a.addChild(std::move(empty)));
    r3->DispData = TWave();
    GraphModel m;
    m.assignRegions({r1, r2, r3});
    ASSERT_EQ(m.count(), 2); // no display data: skipped
    ASSERT_EQ(m.groupCount(), 2);
    EXPECT_EQ(m.info(0).title, "[12 - Gold] Au 4f");
    EXPECT_EQ(m.info(1).groupIndex, 1);
    // Several groups: the colour of the group's parent.
    EXPECT_EQ(m.info(0).color, 0x0000FFu);
    EXPECT_EQ(m.info(1).color, 0x00FF00u);
    struct Case {
        int how;
        bool name;
        const char* title;
    };
    const Case cases[] = {{1, true, "[12] Au 4f"}, {2, true, "[Gold] Au 4f"}, {2, false, "[Gold]"}};
    for (const Case& c : cases) {
        m.options.showFolderHow = c.how;
        m.options.showName = c.name;
        m.update();
        EXPECT_EQ(m.info(0).title, c.title);
    }
    // Plain waves take their captions, or "Wave" and their number.
    GraphModel w;
    w.assignWaves({r1->DispData, r2->DispData}, {"first"});
    EXPECT_EQ(w.info(0).title, "first");
    EXPECT_EQ(w.info(1).title, "Wave1");
    // Chart legend lines go before the title.
    GraphModel legend;
    legend.options.showFolder = false;
    legend.assignRegions({r1}, {"L"});
    EXPECT_EQ(legend.info(0).title, "\"L\" Au 4f");
}

TEST(GraphModel, OptionsRoundTripAndMenuMarks) {
    GraphOptions o;
    o.waterfall = true;
    o.gap = -0.25;
    o.captionType = 4;
    o.useConstBckFor = 150.5;
    std::vector<std::pair<std::string, std::string>> saved = o.save();
    GraphOptions back;
    back.load([&](std::string_view key) -> std::optional<std::string> {
        for (const auto& [k, v] : saved)
            if (k == key)
                return v;
        return std::nullopt;
    });
    EXPECT_EQ(back.save(), saved);
    EXPECT_EQ(back.gap, -0.25);
    // A stored text that is no number keeps the default.
    GraphOptions bad;
    bad.load([](std::string_view key) -> std::optional<std::string> {
        return key == "SmoothW" ? std::optional<std::string>("1,5") : std::nullopt;
    });
    EXPECT_EQ(bad.smoothW, 1);
    EXPECT_EQ(matchingEntry(waterfallGaps(), 0.5), 2);
    EXPECT_EQ(matchingEntry(waterfallGaps(), std::fabs(-0.5)), 2);
    EXPECT_EQ(matchingEntry(smoothWidths(), 0.3), -1);
}

TEST(GraphModel, TheYAxisCaptionSaysWhatTheNormalisationDividedBy) {
    GraphOptions o;
    EXPECT_EQ(yAxisCaption(o), "Counts");
    o.normalize = true;
    o.normX1 = 280;
    o.normX2 = 290.5;
    o.normX = 284.25;
    const std::pair<int, const char*> cases[] = {
        {0, "Counts / area of full wave"}, {1, "Counts / area of range"},
        {2, "Counts / area of <280, 290.5>"}, {3, "Counts / counts at 284.25"},
        {4, "Counts / maximum"},           {5, "Counts / mean around maximum"},
        {6, "Counts scaled to <0, 1>"},    {7, "Counts x area coefficient"},
    };
    for (const auto& [how, caption] : cases) {
        o.normalizeHow = how;
        EXPECT_EQ(yAxisCaption(o), caption) << how;
    }
}
