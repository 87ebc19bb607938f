// The channel dialog's rules without a display: the curves of its four views from a region's raw
// counts, the ramp of their colours, the list bars, the "Use:" text and the list's mark actions.
#include "ui/logic/McdSweeps.h"

#include "data/AcqData.h"
#include "data/AcqRecord.h"
#include "data/XPSRegion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ordexa;

namespace {

// Channels, sweeps and steps (no head or tail, no shifts) counting 1000 (c + 1) + 100 s + j.
std::unique_ptr<TAcqData> plainCounts(int channels, int sweeps, int steps, double start = 100,
                                      double delta = 0.1) {
    auto acq = std::make_unique<TAcqData>();
    acq->EKinStart = start;
    acq->EKinDelta = delta;
    acq->EPass = 20;
    acq->setChannelCount(channels);
    acq->setSweepCount(sweeps);
    acq->setStepCounts(0, 0, steps);
    for (int s = 0; s < sweeps; ++s)
        for (int j = 0; j < steps; ++j)
            for (int c = 0; c < channels; ++c)
                acq->counts[std::size_t(c + channels * (j + steps * s))] =
                    std::uint32_t(1000 * (c + 1) + 100 * s + j);
    return acq;
}

double counts(int c, int s, int j) {
    return 1000 * (c + 1) + 100 * s + j;
}

} // namespace

TEST(McdSweeps, EachViewDrawsItsItemsFromTheMarksOfTheOtherList) {
    const auto acq = plainCounts(2, 3, 4);
    McdChoice choice;
    choice.channelMarks = {true, false};
    choice.channelHighlights = {false, true};
    choice.sweepMarks = {true, false, true};
    choice.sweepHighlights = {false, false, true};

    // Channels: the highlighted channel 2 over the marked sweeps 1 and 3.
    auto curves = mcdCurves(*acq, McdMode::Channels, choice);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].title, "Channel2");
    ASSERT_EQ(curves[0].wave.N(), 4);
    for (int j = 0; j < 4; ++j) {
        EXPECT_DOUBLE_EQ(curves[0].wave.Y[std::size_t(j)], counts(1, 0, j) + counts(1, 2, j)) << j;
        EXPECT_NEAR(curves[0].wave.X[std::size_t(j)], 100 + 0.1 * j, 1e-12);
    }

    // Sweeps: the highlighted sweep 3 over the marked channel 1.
    curves = mcdCurves(*acq, McdMode::Sweeps, choice);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].title, "Sweep3");
    for (int j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ(curves[0].wave.Y[std::size_t(j)], counts(0, 2, j)) << j;

    // Result: marked channel 1 over marked sweeps 1 and 3, in counts.
    curves = mcdCurves(*acq, McdMode::Result, choice);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0].title, "Result_in_counts");
    for (int j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ(curves[0].wave.Y[std::size_t(j)], counts(0, 0, j) + counts(0, 2, j)) << j;

    // Every highlighted item is drawn, each in the ramp colour of its place in the list.
    choice.sweepHighlights = {true, true, true};
    curves = mcdCurves(*acq, McdMode::Sweeps, choice);
    ASSERT_EQ(curves.size(), 3u);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(curves[std::size_t(s)].color, mcdRampColor(s, 3)) << s;

    EXPECT_EQ(mcdChartTitle(McdMode::Channels), "Selected channels of marked sweeps");
    EXPECT_EQ(mcdChartTitle(McdMode::Sweeps), "Selected sweeps of marked channels");
    EXPECT_EQ(mcdChartTitle(McdMode::TimeScan), "Timescan of marked channels");
    EXPECT_EQ(mcdChartTitle(McdMode::Result), "Result from marked channels and sweeps");
}

TEST(McdSweeps, ATimeScanDrawsOneCurveOverTheSweepsPerCompleteGroupOfSteps) {
    // 100 nominal steps in groups of 30: curves after steps 30, 60 and 90; the last 10 are not drawn.
    const auto acq = plainCounts(2, 3, 100);
    McdChoice choice;
    choice.channelMarks = {false, true};
    choice.sweepMarks = {true, false, false}; // a time scan is over every sweep, marked or not
    choice.group = 30;
    auto curves = mcdCurves(*acq, McdMode::TimeScan, choice);
    ASSERT_EQ(curves.size(), 3u);
    // Named after the energy in the middle of the group: 100 + 14.5 steps of 0.1, and so on.
    EXPECT_EQ(curves[0].title, "Ek_101.45");
    EXPECT_EQ(curves[1].title, "Ek_104.45");
    EXPECT_EQ(curves[2].title, "Ek_107.45");
    for (std::size_t g = 0; g < 3; ++g) {
        EXPECT_EQ(curves[g].color, mcdRampColor(int(g), 3));
        ASSERT_EQ(curves[g].wave.N(), 3);
        for (int s = 0; s < 3; ++s) {
            double sum = 0;
            for (int j = int(g) * 30; j < int(g) * 30 + 30; ++j)
                sum += counts(1, s, j);
            EXPECT_DOUBLE_EQ(curves[g].wave.X[std::size_t(s)], s + 1);
            EXPECT_DOUBLE_EQ(curves[g].wave.Y[std::size_t(s)], sum) << g << " " << s;
        }
    }

    // Normalised: each curve over its first sweep.
    choice.normalize = true;
    curves = mcdCurves(*acq, McdMode::TimeScan, choice);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_DOUBLE_EQ(curves[0].wave.Y[0], 1);
    EXPECT_DOUBLE_EQ(curves[0].wave.Y[2], (30 * 2200 + 435.0) / (30 * 2000 + 435.0));

    // The group is held to 1 … the step count.
    const std::pair<int, std::size_t> groups[] = {{0, 100}, {1, 100}, {100, 1}, {5000, 1}};
    for (const auto& [group, expected] : groups) {
        choice.group = group;
        EXPECT_EQ(mcdCurves(*acq, McdMode::TimeScan, choice).size(), expected) << group;
    }
}

TEST(McdSweeps, ATimeScanNeedsTwoSweepsAndANormalisedGroupWithoutFirstCountsHasNoPoints) {
    McdChoice choice;
    choice.channelMarks = {true};
    choice.group = 2;
    EXPECT_TRUE(mcdCurves(*plainCounts(1, 1, 4), McdMode::TimeScan, choice).empty());

    auto acq = plainCounts(1, 2, 4);
    for (int j = 0; j < 4; ++j)
        acq->counts[std::size_t(j)] = 0; // sweep 1 counted nothing
    choice.normalize = true;
    const auto curves = mcdCurves(*acq, McdMode::TimeScan, choice);
    ASSERT_EQ(curves.size(), 2u);
    for (const McdCurve& c : curves)
        for (double y : c.wave.Y)
            EXPECT_TRUE(std::isnan(y)) << c.title;
    // No channel marked: a flat zero time scan, not an error.
    choice.channelMarks = {false};
    choice.normalize = false;
    for (const McdCurve& c : mcdCurves(*acq, McdMode::TimeScan, choice))
        for (double y : c.wave.Y)
            EXPECT_EQ(y, 0);
}

TEST(McdSweeps, TheRampRunsFromBlueOverGreenToRed) {
    struct Case {
        int i, n;
        int red, green, blue;
    };
    const Case cases[] = {
        {0, 1, 0, 2, 255},     // a single item is blue
        {0, 0, 0, 2, 255},     // so is an empty list's
        {0, 3, 0, 2, 255},     // first
        {1, 3, 128, 254, 128}, // the middle (127.5 rounds to the even 128)
        {2, 3, 255, 0, 0},     // last
        {1, 2, 255, 0, 0},
    };
    for (const Case& c : cases) {
        const std::uint32_t color = mcdRampColor(c.i, c.n);
        EXPECT_EQ(int(color & 0xFF), c.red) << c.i << " of " << c.n;
        EXPECT_EQ(int(color >> 8 & 0xFF), c.green) << c.i << " of " << c.n;
        EXPECT_EQ(int(color >> 16 & 0xFF), c.blue) << c.i << " of " << c.n;
    }
}

TEST(McdSweeps, TheBarsCountOnlyTheRegionsOwnWindow) {
    // Two channels, one step of head and of tail on each side; the region's window is the three
    // nominal steps 100 … 101 (either order). Channel 2 is shifted one step up, so its last nominal
    // step falls outside the window and its tail step is never in it.
    TXPSRegion region;
    region.EStart = 101;
    region.EEnd = 100;
    region.EStep = -0.5;
    auto acq = std::make_unique<TAcqData>();
    acq->EKinStart = 100;
    acq->EKinDelta = 0.5;
    acq->EPass = 20;
    acq->setChannelCount(2);
    acq->setSweepCount(2);
    acq->setStepCounts(1, 1, 3);
    acq->EKinHeadStart = 99.5;
    acq->channel[1].shift = 0.025; // +0.5 eV
    for (int s = 0; s < 2; ++s)
        for (int j = 0; j < 5; ++j)
            for (int c = 0; c < 2; ++c)
                acq->counts[std::size_t(c + 2 * (j + 5 * s))] =
                    std::uint32_t(1000 * (j == 0 || j == 4) + (s + 1) * 10);
    region.Acq = std::move(acq);
    const McdTotals totals = mcdRelativeTotals(region);
    // Channel 1 at 99.5 … 101.5: steps 1-3 in; channel 2 at 100 … 102: steps 0-2 in, its head's 1000 too.
    ASSERT_EQ(totals.channels.size(), 2u);
    EXPECT_DOUBLE_EQ(totals.channels[0], (3 * 10 + 3 * 20) / (1000.0 + 3 * 10 + 3 * 20 + 1000));
    EXPECT_DOUBLE_EQ(totals.channels[1], 1.0);
    ASSERT_EQ(totals.sweeps.size(), 2u);
    EXPECT_DOUBLE_EQ(totals.sweeps[0], (1000 + 6 * 10) / (1000.0 + 6 * 20));
    EXPECT_DOUBLE_EQ(totals.sweeps[1], 1.0);

    // A region without a step has a window of its start alone: channel 1's step 1, channel 2's head.
    region.EStep = 0;
    const McdTotals start = mcdRelativeTotals(region);
    EXPECT_DOUBLE_EQ(start.channels[0], 30 / 2030.0);
    EXPECT_DOUBLE_EQ(start.sweeps[0], 1020 / 1040.0);
    region.EStep = -0.5;

    // Nothing counted: every bar full.
    std::fill(region.Acq->counts.begin(), region.Acq->counts.end(), 0u);
    const McdTotals empty = mcdRelativeTotals(region);
    EXPECT_EQ(empty.channels, (std::vector<double>{1, 1}));
    EXPECT_EQ(empty.sweeps, (std::vector<double>{1, 1}));
}

TEST(McdSweeps, TheUseLabelJoinsRunsOfMarkedItems) {
    struct Case {
        std::vector<bool> marks;
        const char* text;
    };
    const Case cases[] = {
        {{true, true, true, false, true}, "Use: 1-3, 5"},
        {{false, false}, "Use: "},
        {{}, "Use: "},
        {{false, true}, "Use: 2"},
        {{true, true}, "Use: 1-2"},
        {{true, false, true, false, true, true}, "Use: 1, 3, 5-6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mcdUseLabel(c.marks), c.text);
}

TEST(McdSweeps, MarkActionsActOnTheHighlightedItems) {
    using A = McdMarkAction;
    const std::vector<bool> marks = {true, false, true, false};
    const std::vector<bool> shown = {false, true, true, false};
    struct Case {
        A action;
        std::vector<bool> marks, expected;
    };
    const Case cases[] = {
        {A::Mark, marks, {true, true, true, false}},
        {A::Unmark, marks, {true, false, false, false}},
        {A::CopyMark, marks, shown},
        // One of the two highlighted items unmarked: Space marks both; pressed again it unmarks both.
        {A::Space, marks, {true, true, true, false}},
        {A::Space, {true, true, true, false}, {true, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mcdApplyMarks(c.action, c.marks, shown), c.expected) << int(c.action);
}

TEST(McdSweeps, ShowingARegionAgainKeepsTheMarksItsSpectrumWasMadeFrom) {
    TXPSRegion region;
    auto record = std::make_unique<TAcqRecord>();
    record->EStart = record->EHeadStart = 100;
    record->EStep = 0.5;
    record->EPass = 20;
    record->dwell = 0.1;
    record->TotalStepCount = record->StepCount = 3;
    record->SweepCount = 2;
    record->ChannelCount = 2;
    record->ChannelShifts = {0, 0};
    record->Counts.assign(12, 5);
    region.AcqRec = std::move(record);
    rebuildAcqData(region);
    ASSERT_TRUE(region.Acq);
    region.Acq->useSweep = {false, true};
    region.Acq->channel[0].enabled = false;

    // The same counts: the marks stay.
    rebuildAcqData(region);
    EXPECT_EQ(region.Acq->useSweep, (std::vector<bool>{false, true}));
    EXPECT_FALSE(region.Acq->channel[0].enabled);
    EXPECT_TRUE(region.Acq->channel[1].enabled);

    // New counts (measured again): everything is used, as the measurement made its spectrum.
    region.AcqRec->Counts[3] = 6;
    rebuildAcqData(region);
    EXPECT_EQ(region.Acq->useSweep, (std::vector<bool>{true, true}));
    EXPECT_TRUE(region.Acq->channel[0].enabled);

    // A record that does not add up is refused and the data stay.
    region.Acq->useSweep = {true, false};
    region.AcqRec->Counts.resize(11);
    EXPECT_ANY_THROW(rebuildAcqData(region));
    EXPECT_EQ(region.Acq->useSweep, (std::vector<bool>{true, false}));
}
