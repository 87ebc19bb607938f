// The acquisition record's text form and TAcqData: channel and sweep selection, counts per second.
#include "data/AcqData.h"

#include <gtest/gtest.h>

#include "data/AcqRecord.h"
#include "waves/Wave.h"
#include "support/Errors.h"

#include <vector>

namespace ordexa {
namespace {

// 2 channels, 3 total steps (1 head step), 2 nominal steps, 2 sweeps; count = 100 * sweep + 10 * step +
// channel + 1.
TAcqRecord smallRecord() {
    // Counts are pushed sweep by sweep, then step, then channel, so a count's index is (sweep*3 +
    // step)*2 + channel. For example, sweep 1, step 2, channel 1 is the last count, 100 + 20 + 1 +
    // 1 = 122.
    TAcqRecord r;
    r.EHeadStart = 99;
    r.EStart = 100;
    r.EStep = 1;
    r.EPass = 10;
    r.dwell = 0.5;
    r.TotalStepCount = 3;
    r.StepCount = 2;
    r.SweepCount = 2;
    r.ChannelCount = 2;
    r.ChannelShifts = {0, 0.1};
    for (std::uint32_t s = 0; s < 2; ++s)
        for (std::uint32_t j = 0; j < 3; ++j)
            for (std::uint32_t c = 0; c < 2; ++c)
                r.Counts.push_back(100 * s + 10 * j + c + 1);
    return r;
}

TEST(AcqRecordText, WrittenInTheStoredFormAndReadBack) {
    TAcqRecord r = smallRecord();
    r.EExcit = 1486.6;
    r.WF = 4.5;
    r.ChannelShifts = {-0.0123456789012345, 1e-5};
    StringList lines;
    // The gains are passed apart from the record. The shift is written with all its digits, and
    // 1e-5 comes out as "1E-5".
    saveAcqRecordLines(lines, r, {1, 0.5});
    EXPECT_EQ(lines, (StringList{"EStart=100", "EHeadStart=99", "EStep=1", "EPass=10", "dwell=0.5",
                                 "EExcit=1486.6", "WF=4.5", "TotalStepCount=3", "StepCount=2", "SweepCount=2",
                                 "ChannelCount=2", "ChannelShifts=-0.0123456789012345 1E-5",
                                 "ChannelGains=1 0.5", "Counts=1 2 11 12 21 22 101 102 111 112 121 122"}));
    // The reader stops at this line and leaves the index on it, as the next check shows.
    lines.push_back("[EndRegion]");
    TAcqRecord back;
    std::vector<double> gains;
    std::size_t line = 0;
    loadAcqRecordLines(lines, line, back, gains);
    EXPECT_EQ(line, lines.size() - 1);
    EXPECT_EQ(back.Counts, r.Counts);
    EXPECT_EQ(back.ChannelShifts, r.ChannelShifts);
    EXPECT_EQ(gains, (std::vector<double>{1, 0.5}));
    EXPECT_DOUBLE_EQ(back.EExcit, 1486.6);
}

TEST(AcqRecordText, ArraysFollowTheCountsWhateverTheKeyOrder) {
    // Arrays before the counts, fewer shifts than channels, extra gains and counts ignored.
    const StringList lines = {"Counts=5 6 7 8 9", "ChannelShifts=0.5", "ChannelGains=2 3 4", "ChannelCount=2",
                              "SweepCount=1",     "TotalStepCount=2",  "unknown=1"};
    TAcqRecord r;
    std::vector<double> gains = {9};
    std::size_t line = 0;
    // The counts are cut to 2 channels × 2 steps × 1 sweep = 4 and the gains to 2. The single
    // shift is padded with 0 up to the channel count.
    loadAcqRecordLines(lines, line, r, gains);
    EXPECT_EQ(r.ChannelShifts, (std::vector<double>{0.5, 0}));
    EXPECT_EQ(gains, (std::vector<double>{2, 3}));
    EXPECT_EQ(r.Counts, (std::vector<std::uint32_t>{5, 6, 7, 8}));
    // Without a ChannelGains key the caller's gains stay.
    gains = {9};
    line = 0;
    loadAcqRecordLines({"ChannelCount=1"}, line, r, gains);
    EXPECT_EQ(gains, (std::vector<double>{9}));
}

TEST(AcqData, CreatedFromARecord) {
    const auto acq = TAcqData::CreateFromAcqRecord(smallRecord());
    EXPECT_EQ(acq->FChannelCount, 2);
    EXPECT_EQ(acq->FSweepCount, 2);
    EXPECT_EQ(acq->FTotalStepCount, 3);
    EXPECT_EQ(acq->FStepCount, 2);
    EXPECT_EQ(acq->EKinHeadStart, 99);
    EXPECT_EQ(acq->EKinStart, 100);
    // The end is EStart + (StepCount - 1) × EStep = 100 + 1 = 101.
    EXPECT_EQ(acq->EKinEnd, 101);
    EXPECT_EQ(acq->dwell, 0.5);
    EXPECT_EQ(acq->channel[1].shift, 0.1);
    // Sweep 1, step 2, channel 1 gives 100 + 20 + 1 + 1 = 122.
    EXPECT_EQ(acq->count(1, 2, 1), 122u);
    EXPECT_EQ(acq->useSweep, (std::vector<bool>{true, true}));

    TAcqRecord broken = smallRecord();
    // With one count missing, the 11 counts no longer fill 2 channels × 3 steps × 2 sweeps = 12.
    broken.Counts.pop_back();
    EXPECT_THROW(TAcqData::CreateFromAcqRecord(broken), ERangeError);
}

TEST(AcqData, StepCountsWithHeadAndTail) {
    TAcqData acq;
    acq.EKinStart = 50;
    acq.EKinDelta = 0.5;
    acq.setChannelCount(3);
    acq.setSweepCount(2);
    // 2 head steps, 3 tail steps and 10 nominal steps make 15 in total. The head starts at 50 - 2
    // × 0.5 = 49, and the end is 50 + 9 × 0.5 = 54.5.
    acq.setStepCounts(2, 3, 10);
    EXPECT_EQ(acq.FTotalStepCount, 15);
    EXPECT_EQ(acq.FStepCount, 10);
    EXPECT_EQ(acq.EKinHeadStart, 49);
    EXPECT_EQ(acq.EKinEnd, 54.5);
    EXPECT_EQ(acq.counts.size(), 3u * 15u * 2u);
}

TEST(AcqData, OneChannelSumsTheSelectedSweepsOnItsShiftedGrid) {
    const auto acq = TAcqData::CreateFromAcqRecord(smallRecord());
    TWave w;
    acq->fillWaveByOneChannel(w, 1, {true, true});
    // Shift 0.1 of pass energy 10: one eV above the head grid 99, 100, 101.
    EXPECT_EQ(w.X, (std::vector<double>{100, 101, 102}));
    // Channel 1 at steps 0 to 2 is 2, 12, 22 in sweep 0 and 102, 112, 122 in sweep 1.
    EXPECT_EQ(w.Y, (std::vector<double>{2 + 102, 12 + 112, 22 + 122}));
    // Sweeps beyond the mask count as selected.
    acq->fillWaveByOneChannel(w, 0, {false});
    EXPECT_EQ(w.Y, (std::vector<double>{101, 111, 121}));
}

TEST(AcqData, SweepsAndResultOnTheNominalGrid) {
    const auto acq = TAcqData::CreateFromAcqRecord(smallRecord());
    TWave w;
    acq->fillWaveByOneSweep(w, 0, {true, true});
    // Channel 0 on 99, 100, 101 gives 11, 21 at 100, 101; channel 1 on 100, 101, 102 gives 2, 12.
    EXPECT_EQ(w.X, (std::vector<double>{100, 101}));
    EXPECT_EQ(w.Y, (std::vector<double>{11 + 2, 21 + 12}));
    // A channel mask shorter than the channel count throws, while the shorter sweep mask above is
    // accepted.
    EXPECT_THROW(acq->fillWaveByOneSweep(w, 0, {true}), ERangeError);

    // Channel 0 only, summed over both sweeps at steps 1 and 2: 11 + 111 and 21 + 121.
    acq->fillWaveByResult(w, {true, false}, {true, true});
    EXPECT_EQ(w.Y, (std::vector<double>{11 + 111, 21 + 121}));
    EXPECT_EQ(w.x1, 100);
    EXPECT_EQ(w.x2, 101);
    EXPECT_THROW(acq->fillWaveByResult(w, {true, true}, {true}), ERangeError);

    acq->channel[1].enabled = false;
    acq->useSweep = {false, true};
    // Without masks, the channels' enabled flags and useSweep choose the data, leaving channel 0
    // of sweep 1.
    acq->fillWaveByResult(w);
    EXPECT_EQ(w.Y, (std::vector<double>{111, 121}));
    // 1 / dwell / one selected sweep.
    EXPECT_EQ(acq->countsToCPS(w), 2);
    EXPECT_EQ(w.Y, (std::vector<double>{222, 242}));

    TAcqData none;
    w.add(1, 1);
    // An empty acquisition clears the wave, including the point added just before.
    none.fillWaveByResult(w, {}, {});
    EXPECT_EQ(w.N(), 0);
}

TEST(AcqData, CountsPerSecondGuardsDwellAndSweeps) {
    TAcqData acq;
    acq.dwell = 0;
    TWave w;
    w.add(0, 8);
    // No sweeps selected counts as one; a zero dwell as 1.
    EXPECT_EQ(acq.countsToCPS(w), 1);
    // The zero dwell is replaced by 1 in the object itself, not only in the calculation.
    EXPECT_EQ(acq.dwell, 1);
    acq.dwell = 0.25;
    acq.setSweepCount(4);
    // 1 / 0.25 / 4 sweeps = 1; after one sweep is deselected, 1 / 0.25 / 3 = 4/3.
    EXPECT_EQ(acq.countsToCPS(w), 1);
    acq.useSweep[0] = false;
    EXPECT_DOUBLE_EQ(acq.countsToCPS(w), 4.0 / 3.0);
}

} // namespace
} // namespace ordexa
