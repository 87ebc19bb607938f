/*
 * Tests the simulated analyzer. It checks the pure signal and count functions against fixed
 * reference values, the default and configured channel offsets, the state flags, and how one
 * exposure lays out per-channel energies and counts. It also covers seed reproducibility, the
 * acquisition window a region computes from the analyzer, dwell timing, and the global analyzer
 * slot with its stored channel count. Each test opens a SettingsScope, so its setDefault calls
 * stay inside that test. Tests that acquire but do not time the dwell call setTimeScale(0) first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SettingsScope.h"
#include "acquisition/AnalSimulator.h"
#include "support/Config.h"
#include "data/XPSRegion.h"

namespace ordexa {
namespace {

using test::SettingsScope;

// Values computed independently (by hand from the line table, checked with a calculator script).
TEST(AnalSimulator, SignalMatchesHandComputedValues) {
    // Most rows pair a binding and a kinetic energy that sum to 1249.1 eV, which is 1253.6 - 4.5
    // (photon energy minus work function). The Auger row is placed by kinetic energy instead.
    struct Case {
        double eb, ekin, ep, expected;
    };
    const Case cases[] = {
        {933, 316.1, 20, 312.59393753551717},   // top of the strongest core line plus tails
        {0, 1249.1, 20, 2.1165252857850776},    // valence band at the Fermi edge (F = 1/2)
        {-1, 1250.1, 10, 0.01655824422934203},  // above the Fermi edge
        {500, 916, 50, 36.76420060433889},      // on the Auger line (kinetic energy)
        {77.5, 1171.6, 20, 18.100113743001895}, // between the 3p doublet lines
    };
    // The tolerance scales with the expected value, e.g. 312.59 allows about ±3.1e-7.
    for (const Case& c : cases)
        EXPECT_NEAR(simulatedSignal(c.eb, c.ekin, c.ep), c.expected, 1e-9 * c.expected) << c.eb;

    // Channel, dwell, photon-energy and mesh-current factors.
    EXPECT_NEAR(simulatedCounts(0, 9, 316.1, 1253.6, 4.5, 20, 100, 0), 6813.809601155389, 1e-7);
    // This row matches the line above except for the channel index, so the different result comes
    // from the channel factor alone.
    EXPECT_NEAR(simulatedCounts(4, 9, 316.1, 1253.6, 4.5, 20, 100, 0), 6866.728919654867, 1e-7);
    EXPECT_NEAR(simulatedCounts(8, 9, 316.1, 1253.6, 4.5, 20, 100, 2.5), 17087.402469141885, 1e-7);
}

// With nothing configured there are nine channels, with offsets spread evenly from -0.1 (i = 0) to
// +0.1 (i = 8) in steps of 0.025. These offsets are later multiplied by the pass energy.
TEST(AnalSimulator, DefaultsWithoutConfiguration) {
    SettingsScope settings("sim-defaults");
    TAnalSimulator sim;
    ASSERT_EQ(sim.channelCount, 9);
    ASSERT_EQ(sim.chDelta.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(sim.chDelta[static_cast<std::size_t>(i)], -0.1 + 0.025 * i, 1e-15) << i;
    EXPECT_FALSE(sim.isOpened);
    EXPECT_FALSE(sim.isStandBy);
    EXPECT_EQ(sim.className(), "TAnalSimulator");
}

// With three channels the outer offsets stay at ±0.1, and Channel2Delta replaces the middle one.
// The key counts from 1, so it lands in chDelta[1].
TEST(AnalSimulator, ConfiguredChannels) {
    SettingsScope settings("sim-config");
    setDefault("Analyzer", "SimulationChannelCount", 3);
    setDefault("Phoibos", "Channel2Delta", 0.02);
    TAnalSimulator sim;
    ASSERT_EQ(sim.channelCount, 3);
    EXPECT_DOUBLE_EQ(sim.chDelta[0], -0.1);
    EXPECT_DOUBLE_EQ(sim.chDelta[1], 0.02);
    EXPECT_DOUBLE_EQ(sim.chDelta[2], 0.1);

    // A single channel gets offset 0 instead of a spread divided by count - 1 = 0.
    setDefault("Analyzer", "SimulationChannelCount", 1);
    TAnalSimulator single;
    ASSERT_EQ(single.chDelta.size(), 1u);
    EXPECT_EQ(single.chDelta[0], 0.0); // no 0/0
}

TEST(AnalSimulator, SwitchingSetsTheFlags) {
    SettingsScope settings("sim-switch");
    TAnalSimulator sim;
    sim.setTimeScale(0);
    sim.open();
    EXPECT_TRUE(sim.isOpened);
    sim.standBy();
    EXPECT_TRUE(sim.isStandBy);
    sim.resumeStandBy();
    EXPECT_FALSE(sim.isStandBy);
    sim.close();
    EXPECT_FALSE(sim.isOpened);
    // The four-argument overload is expected to throw EAnalyzerException here.
    EXPECT_THROW(sim.setRegionParameters(20, 100, 1000, "Mode"), EAnalyzerException);
    TAnalyzerValue value = 3.5;
    // setParameter and getParameter both return 1, and the value read back is the one written.
    EXPECT_EQ(sim.setParameter(1, value), 1);
    EXPECT_EQ(sim.getParameter(1, value), 1);
    EXPECT_EQ(std::get<double>(value), 3.5);
}

// One exposure: every channel sees its own energy (with at most 0.1 eV jitter) and counts within the
// noise band above the noise-free value.
TEST(AnalSimulator, ExposureLayoutEnergiesAndCounts) {
    SettingsScope settings("sim-acquire");
    TAnalSimulator sim;
    sim.setTimeScale(0);
    // The work function is set directly, so the energies below convert to binding energy as 1253.6
    // - Ekin - 4.5.
    sim.WF = 4.5;
    sim.setExcitation({1253.6, 0});
    sim.setRegionParameters(320, 320, 20, 100, 1000, "Mode");
    sim.setEnergy(316.1);
    EXPECT_EQ(sim.getEnergy(), 316.1);
    // x starts with two stale entries; acquire replaces both vectors with one entry per channel.
    std::vector<double> x{1, 2}, y;
    sim.acquire(x, y);
    ASSERT_EQ(x.size(), 9u);
    ASSERT_EQ(y.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        const auto c = static_cast<std::size_t>(i);
        // The nominal energy is the set energy plus pass energy times offset: channel 0 gives
        // 316.1 - 2 = 314.1, and channel 4 gives 316.1.
        const double nominal = 316.1 + 20 * (-0.1 + 0.025 * i);
        EXPECT_GE(x[c], nominal - 0.1) << i;
        EXPECT_LT(x[c], nominal + 0.1) << i;
        const double counts = simulatedCounts(i, 9, x[c], 1253.6, 4.5, 20, 100, 0);
        // Counts are whole numbers. They lie between the floor of the noise-free value and that
        // value plus half of sqrt(counts/10) plus 2.
        EXPECT_EQ(y[c], std::round(y[c])) << i;
        EXPECT_GE(y[c], std::floor(counts)) << i;
        EXPECT_LE(y[c], std::ceil(counts + 0.5 * std::sqrt(counts / 10) + 2)) << i;
    }
    // Channel 4 sits on the 933 eV line: thousands of counts, far above the background channels.
    EXPECT_GT(y[4], 5000);
    EXPECT_LT(y[0], y[4] / 2);
}

// x is collected along with y, so the energy jitter must also follow the seed. The loop takes 40
// steps from 540 to 559.5 eV.
TEST(AnalSimulator, SameSeedSameCountsOtherSeedOtherCounts) {
    SettingsScope settings("sim-seed");
    auto run = [](std::uint64_t seed) {
        TAnalSimulator sim(seed);
        sim.setTimeScale(0);
        sim.WF = 4.5;
        sim.setExcitation({1486.6, 0});
        sim.setRegionParameters(540, 540, 50, 50, 1000, "");
        std::vector<double> all, x, y;
        for (double e = 540; e < 560; e += 0.5) {
            sim.setEnergy(e);
            sim.acquire(x, y);
            all.insert(all.end(), x.begin(), x.end());
            all.insert(all.end(), y.begin(), y.end());
        }
        return all;
    };
    const auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// A kinetic-energy region 300 .. 302 eV in 0.5 eV steps at pass energy 20 with the default 9 channels:
// channel offsets -2 .. +2 eV, so the analyzer starts at 298 eV and takes (302 + 2 - 298) / 0.5 + 2 =
// 14 steps; every channel passes over the whole window.
TEST(AnalSimulator, RegionWindowAndLayout) {
    SettingsScope settings("sim-region");
    auto measure = [] {
        TAnalSimulator sim;
        sim.setTimeScale(0);
        TXPSRegion region;
        region.AxisBind = false;
        region.EStart = 300;
        region.EEnd = 302;
        region.EStep = 0.5;
        region.EPass = 20;
        // The region takes its channel count (9) and offsets from the analyzer. At pass energy 20
        // the offsets become -0.1 * 20 = -2 up to +2.
        region.computeAcqParams(sim.getChannelCount(), sim);
        EXPECT_DOUBLE_EQ(region.AcqStart, 298);
        EXPECT_EQ(region.AcqStep, 0.5);
        EXPECT_EQ(region.AcqCount, 14);
        EXPECT_EQ(region.AcqCh.size(), 9u);
        for (std::size_t c = 0; c < region.AcqCh.size(); ++c)
            EXPECT_NEAR(region.AcqCh[c], -2 + 0.5 * static_cast<double>(c), 1e-12);
        sim.WF = 4.5;
        sim.setExcitation({1253.6, 0});
        sim.setRegionParameters(298, 298, region.EPass, region.Dwell, region.UDet, region.Mode);
        std::vector<std::vector<double>> counts;
        std::vector<double> x, y;
        for (int j = 0; j < region.AcqCount; ++j) {
            const double e = region.AcqStart + j * region.AcqStep;
            sim.setEnergy(e);
            sim.acquire(x, y);
            for (int c = 0; c < 9; ++c) {
                const auto i = static_cast<std::size_t>(c);
                // The jitter bound of 0.1 gets 1e-12 of slack for the floating-point sum.
                EXPECT_NEAR(x[i], e + region.AcqCh[i], 0.1 + 1e-12) << j << " " << c;
            }
            counts.push_back(y);
        }
        return counts;
    };
    const auto first = measure();
    EXPECT_EQ(first.size(), 14u);
    // Two default-constructed simulators give identical counts, so the default seed is the same on
    // every construction.
    EXPECT_EQ(first, measure()); // repeatable
}

// Without setTimeScale(0), acquire blocks for the dwell. The test expects at least 41 ms to pass
// for a 40 ms dwell.
TEST(AnalSimulator, WaitsForTheDwellTime) {
    SettingsScope settings("sim-dwell");
    TAnalSimulator sim;
    sim.setRegionParameters(100, 100, 10, 40, 1000, "");
    std::vector<double> x, y;
    const auto start = std::chrono::steady_clock::now();
    sim.acquire(x, y);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(41));
}

// A channel count of 0 falls back to the stored LastChannelCount (5 here). channelDelta returns 0
// for an index outside the channels. Destruction stores the current count, even 0.
TEST(Analyzer, ChannelCountFallbackAndStoredOnDestruction) {
    SettingsScope settings("sim-count");
    setDefault("Analyzer", "LastChannelCount", 5);
    {
        TAnalSimulator sim;
        sim.channelCount = 0;
        EXPECT_EQ(sim.getChannelCount(), 5);
        EXPECT_EQ(sim.channelDelta(-1), 0);
        EXPECT_EQ(sim.channelDelta(100), 0);
        sim.channelCount = 7;
        EXPECT_EQ(sim.getChannelCount(), 7);
    }
    EXPECT_EQ(getDefault("Analyzer", "LastChannelCount", 0), 7);
    {
        TAnalSimulator sim;
        sim.channelCount = 0;
    }
    EXPECT_EQ(getDefault("Analyzer", "LastChannelCount", -1), 0);
}

// setAnalyzer owns the instance. Replacing it with null destroys it, which stores its channel
// count of 4.
TEST(Analyzer, GlobalAnalyzerIsTheRegionsAnalyzer) {
    SettingsScope settings("sim-global");
    setAnalyzer(std::make_unique<TAnalSimulator>());
    ASSERT_NE(analyzer(), nullptr);
    EXPECT_EQ(&regionAnalyzer(), static_cast<IRegionAnalyzer*>(analyzer()));
    analyzer()->channelCount = 4;
    setAnalyzer(nullptr);
    EXPECT_EQ(analyzer(), nullptr);
    EXPECT_EQ(getDefault("Analyzer", "LastChannelCount", 0), 4);
    EXPECT_EQ(regionAnalyzer().getChannelCount(), 4); // the null analyzer reads the stored count
}

// AnalyzerLensModeNames replaces the whole vector, so "stale" goes. Without LensModeCount it
// yields 24 numbered names; with a count of 2, index 1 takes LensMode1Name and index 0 keeps its
// number.
TEST(Analyzer, LensModeNamesFromSettingsWithoutDevice) {
    SettingsScope settings("sim-modes");
    setAnalyzer(std::make_unique<TAnalSimulator>());
    std::vector<std::string> names{"stale"};
    AnalyzerLensModeNames(names);
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names[0], "0");
    EXPECT_EQ(names[23], "23");
    setDefault("Phoibos", "LensModeCount", 2);
    setDefault("Phoibos", "LensMode1Name", "Medium Area");
    AnalyzerLensModeNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"0", "Medium Area"}));
    setAnalyzer(nullptr);
}

} // namespace
} // namespace ordexa
