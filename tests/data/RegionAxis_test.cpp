// Energies and spectra of a region, computed by hand: axis conversion, the acquisition window, the
// display point count and spectrum, transmission correction, the excitation energy.
#include "data/XPSRegion.h"

#include <gtest/gtest.h>

#include "SettingsScope.h"
#include "WaveTestHelpers.h"
#include "support/Config.h"
#include "data/RegionInstruments.h"
#include "support/Errors.h"
#include "support/SimpleLock.h"

#include <cmath>
#include <vector>

namespace ordexa {
namespace {

using test::makeWave;

class FakeAnalyzer : public IRegionAnalyzer {
public:
    explicit FakeAnalyzer(std::vector<double> deltas) : deltas_(std::move(deltas)) {}
    int getChannelCount() const override { return int(deltas_.size()); }
    double channelDelta(int c) const override { return deltas_.at(std::size_t(c)); }

private:
    std::vector<double> deltas_;
};

class FakeMonochromator : public IRegionMonochromator {
public:
    double current = 0;
    bool canMove = true;
    int reloads = 0;
    std::vector<double> moves;
    void reload() override { ++reloads; }
    double energy() const override { return current; }
    bool moveTo(double e) override {
        moves.push_back(e);
        if (canMove)
            current = e;
        return canMove;
    }
};

TEST(RegionAxis, CreationTakesTheSettings) {
    test::SettingsScope settings;
    {
        TXPSRegion region;
        EXPECT_EQ(region.EStart, 535);
        EXPECT_EQ(region.EEnd, 527);
        EXPECT_EQ(region.EStep, -0.1);
        EXPECT_EQ(region.DwellSmart, 100);
        EXPECT_DOUBLE_EQ(region.EExcit, 1253.6);
        EXPECT_TRUE(region.AxisBind);
        EXPECT_EQ(region.UDet, 1000);
        EXPECT_EQ(region.FAT, -1);
        EXPECT_EQ(region.icon, 2);
    }
    setDefault("XPSRegion", "Dwell", 40.0);
    setDefault("XPSRegion", "Step", 0.05);
    setDefault("XPSRegion", "Bind", false);
    setDefault("XPSRegion", "LensMode", "LargeArea:40V");
    TXPSRegion region;
    EXPECT_EQ(region.Dwell, 40);
    EXPECT_EQ(region.DwellSmart, 40);
    EXPECT_EQ(region.EStep, 0.05);
    EXPECT_FALSE(region.AxisBind);
    EXPECT_EQ(region.Mode, "LargeArea:40V");
}

TEST(RegionAxis, SwitchAxisConvertsWindowAndWave) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.AxisBind = true;
    region.EExcit = 1000;
    region.EStart = 290;
    region.EEnd = 280;
    region.EStep = -0.5;
    region.DispData = makeWave({280, 285, 290}, {1, 2, 3});
    region.DispData.x1 = 281;
    region.DispData.x2 = 289;
    region.switchAxis(nullptr, false);
    // E - lo, E - hi and a falling step.
    EXPECT_FALSE(region.AxisBind);
    EXPECT_EQ(region.EStart, 720);
    EXPECT_EQ(region.EEnd, 710);
    EXPECT_EQ(region.EStep, -0.5);
    EXPECT_EQ(region.DispData.X, (std::vector<double>{710, 715, 720}));
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(region.DispData.x1, 711);
    EXPECT_EQ(region.DispData.x2, 719);

    // Back, with the work function: E - hi, E - lo and a rising step.
    region.AxisConvUsesWF = true;
    region.WF = 4;
    region.switchAxis(nullptr, false);
    EXPECT_TRUE(region.AxisBind);
    EXPECT_EQ(region.EStart, 276);
    EXPECT_EQ(region.EEnd, 286);
    EXPECT_EQ(region.EStep, 0.5);
    EXPECT_EQ(region.DispData.X, (std::vector<double>{276, 281, 286}));

    // Only a wave: the region's window and axis stay.
    TWave w = makeWave({100, 200}, {1, 2});
    region.switchAxis(&w, true);
    EXPECT_EQ(w.X, (std::vector<double>{796, 896}));
    EXPECT_TRUE(region.AxisBind);
    EXPECT_EQ(region.EStart, 276);
    region.switchAxis(nullptr, true); // nothing at all
    EXPECT_EQ(region.DispData.X, (std::vector<double>{276, 281, 286}));
}

TEST(RegionAxis, SwitchAxisWithoutExcitationOnlyFlipsAndSorts) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.EExcit = 0;
    region.AxisBind = false;
    region.EStart = 10;
    region.EEnd = 20;
    region.DispData = makeWave({3, 1, 2}, {30, 10, 20});
    region.switchAxis(nullptr, false);
    EXPECT_TRUE(region.AxisBind);
    EXPECT_EQ(region.EStart, 10);
    EXPECT_EQ(region.EEnd, 20);
    EXPECT_EQ(region.DispData.X, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{10, 20, 30}));
}

TEST(RegionAxis, AcquisitionWindow) {
    test::SettingsScope settings;
    // Offsets -1, 0, +1 eV at pass energy 20.
    const FakeAnalyzer analyzer({-0.05, 0, 0.05});
    TXPSRegion region;
    region.AxisBind = false;
    region.EPass = 20;
    region.EStart = 535;
    region.EEnd = 527;
    region.EStep = -0.125;
    region.computeAcqParams(3, analyzer);
    EXPECT_EQ(region.AcqStart, 526);
    EXPECT_EQ(region.AcqStep, 0.125);
    EXPECT_EQ(region.AcqCount, 82);
    EXPECT_EQ(region.AcqCh, (std::vector<double>{-1, 0, 1}));
    EXPECT_EQ(region.EStart, 527);
    EXPECT_EQ(region.EEnd, 535);

    // Binding energy: offsets negated, window kept falling; the step pointing the wrong way is
    // turned first. Channel 2 disabled: lo = -0 ... hi = +1.
    TXPSRegion bind;
    bind.AxisBind = true;
    bind.EPass = 20;
    bind.EStart = 290;
    bind.EEnd = 280;
    bind.EStep = 0.5;
    bind.Channeltrons = {true, true, false};
    bind.computeAcqParams(3, analyzer);
    EXPECT_EQ(bind.EStep, -0.5);
    EXPECT_EQ(bind.AcqCh, (std::vector<double>{1, 0, -1}));
    EXPECT_EQ(bind.AcqStart, 291);                        // s + hi
    EXPECT_EQ(bind.AcqCount, int((291 - 280) / 0.5) + 2); // |(e + lo - start) / step| + 2
    EXPECT_EQ(bind.AcqStep, -0.5);

    // Smart mode: sets spread over the window less the channel span.
    TXPSRegion smart;
    smart.AxisBind = false;
    smart.Smart = true;
    smart.NSets = 5;
    smart.EPass = 20;
    smart.EStart = 110;
    smart.EEnd = 100;
    smart.EStep = -1;
    smart.computeAcqParams(3, analyzer);
    EXPECT_EQ(smart.AcqStart, 101);
    EXPECT_EQ(smart.AcqStep, (110 - 1 - 101) / 4.0);
    EXPECT_EQ(smart.AcqCount, 5);

    // No channel enabled: the bounds stay at +-1000 (start = s + lo). A zero step does nothing.
    TXPSRegion none;
    none.AxisBind = false;
    none.EStart = 100;
    none.EEnd = 110;
    none.EStep = 1;
    none.Channeltrons = {false};
    none.computeAcqParams(1, analyzer);
    EXPECT_EQ(none.AcqStart, 1100);
    none.EStep = 0;
    none.AcqStart = 7;
    none.computeAcqParams(1, analyzer);
    EXPECT_EQ(none.AcqStart, 7);
}

TEST(RegionAxis, DisplayPointCountUsesTheAbsoluteStep) {
    test::SettingsScope settings;
    struct Case {
        double start, end, step;
        int count;
    };
    for (const Case& c : std::vector<Case>{{535, 527, -0.125, 65},
                                           {527, 535, -0.125, 65}, // step pointing away from the end
                                           {0, 1.25, 0.5, 3},      // 2.5 rounds to even
                                           {0, 1.75, 0.5, 5},      // 3.5 rounds to even
                                           {10, 10, 1, 1}}) {
        TXPSRegion region;
        region.EStart = c.start;
        region.EEnd = c.end;
        region.EStep = c.step;
        EXPECT_EQ(region.displayPointCount(), c.count) << c.start << " " << c.end << " " << c.step;
    }
    TXPSRegion region;
    region.Title = "C 1s";
    region.EStep = 0;
    try {
        region.displayPointCount();
        FAIL() << "zero step accepted";
    } catch (const EOrdexaError& e) {
        EXPECT_STREQ(e.what(), "Region \"C 1s\" has a zero energy step");
    }
    region.EStep = 1e-300;
    EXPECT_THROW(region.displayPointCount(), EOrdexaError);
}

TEST(RegionAxis, DisplaySpectrumFromChannels) {
    test::SettingsScope settings;
    const FakeAnalyzer analyzer({0, 0, 0});
    TXPSRegion region;
    region.AxisBind = true;
    region.EExcit = 1000;
    region.EStart = 902;
    region.EEnd = 900;
    region.EStep = -1;
    region.Dwell = 100;
    // Kinetic 98, 99, 100. Channel 0 rises 10 per eV from 97; channel 1 is flat 5 and ends at 99,
    // so 100 takes its last value. The analyzer's third channel has no wave.
    region.AcqData = {makeWave({101, 97}, {40, 0}), makeWave({90, 99}, {5, 5})};
    TSimpleLock lock;
    region.computeDispWave(analyzer, &lock);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(region.DispData.X, (std::vector<double>{900, 901, 902}));
    // (interpolated sum) / 100 ms * 1000.
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{350, 250, 150}));
    EXPECT_EQ(region.DispData.x1, 900);
    EXPECT_EQ(region.DispData.x2, 902);
    EXPECT_TRUE(std::isnan(region.DispData.area));
    // S0 = 60, S1 = 15, T = 75, m = 2.
    ASSERT_EQ(region.ChannelCalib.size(), 3u);
    EXPECT_DOUBLE_EQ(region.ChannelCalib[0], 75.0 / 60 / 2);
    EXPECT_DOUBLE_EQ(region.ChannelCalib[1], 75.0 / 15 / 2);
    EXPECT_EQ(region.ChannelCalib[2], 1);
    // The channel waves themselves are left alone.
    EXPECT_EQ(region.AcqData[0].X, (std::vector<double>{101, 97}));

    // A disabled channel contributes nothing and gets gain 1.
    region.Channeltrons = {true, false};
    region.computeDispWave(analyzer, nullptr);
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{300, 200, 100}));
    EXPECT_EQ(region.ChannelCalib, (std::vector<double>{1, 1, 1}));

    region.EStep = 0;
    EXPECT_THROW(region.computeDispWave(analyzer, nullptr), EOrdexaError);
}

TEST(RegionAxis, DisplaySpectrumInSmartMode) {
    test::SettingsScope settings;
    const FakeAnalyzer analyzer({0, 0});
    TXPSRegion region;
    region.AxisBind = false;
    region.Smart = true;
    region.AcqCount = 2;
    region.Dwell = 500;
    region.ChannelCalib = {1, 2};
    // The third wave lies beyond the analyzer's channels; channel 1 has only one set so far. Two gains
    // for three waves are too few: all become 1.
    region.AcqData = {makeWave({10, 11, 12}, {1, 2, 3}), makeWave({20}, {4}), makeWave({30}, {9})};
    region.computeDispWave(analyzer, nullptr);
    EXPECT_EQ(region.DispData.X, (std::vector<double>{10, 11, 20}));
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{2, 4, 8}));
    EXPECT_EQ(region.ChannelCalib, (std::vector<double>{1, 1, 1}));
    region.ChannelCalib = {1, 2, 1};
    region.computeDispWave(analyzer, nullptr);
    EXPECT_EQ(region.DispData.Y, (std::vector<double>{2, 4, 16}));
}

TEST(RegionAxis, TransmissionCorrection) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.FAT = -1;
    region.EExcit = 1000;
    region.AxisBind = false;
    TWave w = makeWave({100, 400}, {2, 3});
    const auto copy = region.getTransmissionCorrectionCopy(&w);
    EXPECT_EQ(copy->Y, (std::vector<double>{200, 1200}));
    EXPECT_EQ(w.Y, (std::vector<double>{2, 3}));
    region.AxisBind = true; // kinetic = 1000 - X
    region.getTransmissionCorrection(w);
    EXPECT_EQ(w.Y, (std::vector<double>{1800, 1800}));
    region.FAT = 0.5;
    w = makeWave({100}, {1});
    region.getTransmissionCorrection(w);
    EXPECT_DOUBLE_EQ(w.Y[0], 1 / 30.0);
    for (auto [excit, fat] : {std::pair{0.0, -1.0}, std::pair{1000.0, 0.0}}) {
        region.EExcit = excit;
        region.FAT = fat;
        w = makeWave({100}, {1});
        region.getTransmissionCorrection(w);
        EXPECT_EQ(w.Y[0], 1);
    }
    EXPECT_EQ(region.getTransmissionCorrectionCopy(nullptr), nullptr);
}

TEST(RegionAxis, ExcitationEnergyFollowsTheMonochromator) {
    test::SettingsScope settings;
    TXPSRegion region;
    FakeMonochromator mono;
    region.UseMono = false;
    EXPECT_TRUE(region.updateExcitEnergy(mono));
    EXPECT_EQ(mono.reloads, 0);

    region.UseMono = true;
    region.EExcit = 1486.6;
    mono.current = 1486.63; // within 0.05 eV: left as it is
    EXPECT_TRUE(region.updateExcitEnergy(mono));
    EXPECT_TRUE(mono.moves.empty());
    EXPECT_DOUBLE_EQ(region.EExcit, 1486.6);

    mono.current = 1485.6; // one step of a scan in 1 eV steps: moved
    EXPECT_TRUE(region.updateExcitEnergy(mono));
    EXPECT_EQ(mono.moves, (std::vector<double>{1486.6}));
    mono.moves.clear();

    mono.current = 600;
    EXPECT_TRUE(region.updateExcitEnergy(mono));
    EXPECT_EQ(mono.moves, (std::vector<double>{1486.6}));
    EXPECT_DOUBLE_EQ(region.EExcit, 1486.6);

    mono.current = 600;
    mono.canMove = false;
    EXPECT_FALSE(region.updateExcitEnergy(mono));

    region.EExcit = 0; // unknown: taken from the monochromator
    EXPECT_TRUE(region.updateExcitEnergy(mono));
    EXPECT_EQ(region.EExcit, 600);

    setDefault("Monochromator", "energyEpsilon", 1000.0);
    region.EExcit = 1486.6;
    mono.moves.clear();
    EXPECT_TRUE(region.updateExcitEnergy(mono));
    EXPECT_TRUE(mono.moves.empty());

    // Without a monochromator installed nothing can move.
    region.EExcit = 5000;
    EXPECT_FALSE(region.updateExcitEnergy());
}

TEST(RegionAxis, ChannelEnable) {
    test::SettingsScope settings;
    TXPSRegion region;
    region.Channeltrons = {true, false};
    EXPECT_FALSE(region.isChannelEnabled(-1));
    EXPECT_TRUE(region.isChannelEnabled(0));
    EXPECT_FALSE(region.isChannelEnabled(1));
    EXPECT_TRUE(region.isChannelEnabled(2));
}

} // namespace
} // namespace ordexa
