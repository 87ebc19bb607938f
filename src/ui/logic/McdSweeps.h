#pragma once
// The rules of the "MCD & Sweeps information" dialog without a display: which curves each of its four
// views draws from a region's raw counts, their colours, the relative totals behind the list bars,
// the "Use:" text of a list, and what Mark, Unmark, Copy mark and Space do to a list's check marks.
// A list has two states per item: the mark (the item is used for the spectrum) and the highlight
// (the item is shown in the view that draws items of this list).
#include "waves/Wave.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ordexa {

class TAcqData;
class TXPSRegion;

enum class McdMode { Channels = 0, Sweeps = 1, TimeScan = 2, Result = 3 };

struct McdChoice {
    std::vector<bool> channelMarks, channelHighlights; // one per channel
    std::vector<bool> sweepMarks, sweepHighlights;     // one per sweep
    int group = 1;                                     // time scan: nominal steps summed per curve
    bool normalize = false;                            // time scan: each curve over its first sweep
};

struct McdCurve {
    std::string title;
    TWave wave;
    std::uint32_t color = 0; // red in the lowest byte
};

// The chart's caption in each view.
std::string mcdChartTitle(McdMode mode);

// The curves a view draws. Channels: each highlighted channel summed over the marked sweeps, on its
// own shifted energies. Sweeps: each highlighted sweep over the marked channels on the nominal grid.
// TimeScan (more than one sweep, else nothing): the marked channels' counts of groups of `group`
// nominal steps over the sweep number, one curve per complete group; the steps of an incomplete
// last group are left out. Result: the marked channels and sweeps summed, in counts.
std::vector<McdCurve> mcdCurves(const TAcqData& acq, McdMode mode, const McdChoice& choice);

// The colour of item i of n in the blue-to-red ramp of the dialog's curves.
std::uint32_t mcdRampColor(int i, int n);

// Each channel's and each sweep's counts inside the region's own energy window, divided by the largest
// of its list (all 1 when every total is 0): the lengths of the list bars.
struct McdTotals {
    std::vector<double> channels, sweeps;
};
McdTotals mcdRelativeTotals(const TXPSRegion& region);

// "Use: " and the marked items numbered from 1, runs of consecutive items as "first-last":
// "Use: 1-3, 5".
std::string mcdUseLabel(const std::vector<bool>& marks);

// The raw counts made again from the region's acquisition record, as every showing of the region
// does (a measurement may have added to it). The channels and sweeps chosen in the dialog stay while
// the counts are the same: the region's spectrum was made from them. Throws when the record does not
// add up, leaving the region's data as they were.
void rebuildAcqData(TXPSRegion& region);

enum class McdMarkAction {
    Mark,     // every highlighted item marked
    Unmark,   // every highlighted item unmarked
    CopyMark, // every mark equal to the highlight
    Space,    // the highlighted items all marked if any was unmarked, else all unmarked
};
std::vector<bool> mcdApplyMarks(McdMarkAction action, const std::vector<bool>& marks,
                                const std::vector<bool>& highlights);

} // namespace ordexa
