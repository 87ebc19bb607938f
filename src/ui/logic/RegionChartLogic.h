#pragma once
// What the region view's chart draws, without the chart: the spectrum curve (every n-th point of a
// long spectrum), the border marks of the analyzer window, the snapshot pattern of smart mode, the
// texts of the status strip and the " Set range" menu, and dragging the working range borders.
#include "waves/Wave.h"

#include <string>
#include <utility>
#include <vector>

namespace ordexa {

class TMultiPeakCurve;
class TXPSRegion;

// Every (N div 1000)-th point is drawn of a spectrum with 1000 points or more, every point otherwise.
int drawStride(int pointCount);
// The curve the chart shows: the display data thinned by drawStride, or without data a flat line at 0
// from EStart to EEnd.
TWave spectrumCurve(const TXPSRegion& region);

// The marks of EStart and EEnd on the curve `drawn` (at its height there), each only when it lies
// closer than twice the curve's X span to the middle of the span (without points: always).
std::vector<std::pair<double, double>> borderMarks(const TXPSRegion& region, const TWave& drawn);

// One square of the smart-mode snapshot pattern: at X `x`, `pixelsAboveBottom` above the bottom of
// the plot, in the colour of snapshot `snapshot` (item colour table, mixed half with the background).
struct SnapshotSquare {
    double x = 0;
    int pixelsAboveBottom = 0;
    int snapshot = 0;
    bool operator==(const SnapshotSquare&) const = default;
};
// For each snapshot s and enabled channel c: X = AcqStart + s * AcqStep + AcqCh[c], 10 + s * h
// pixels up, h = 4 or round(0.9 * plot height / NSets) when 4 * NSets is more than that. Nothing
// without channels.
std::vector<SnapshotSquare> snapshotPattern(const TXPSRegion& region, int channelCount, int plotHeight);

// " Area = " + the working range's area with a linear background (5 digits) + " (int lin.bck.)";
// with a fit model of peaks (bound to the data) also the peaks' area: ", 120.6 (fit)". A range
// without points says so instead of showing 0.
std::string areaText(const TWave& data, TMultiPeakCurve* model = nullptr);
// " Range = <x1, x2>" (6 digits).
std::string rangeText(const TWave& data);
// The entries of the " Set range" menu: full range (first and last X), by zoomed area (the axis
// limits), and the two "Type ... range border" entries with the borders now.
std::vector<std::string> setRangeMenuTexts(const TWave& data, double axisMin, double axisMax);
// The prompt of the input box of border 1 or 2.
std::string rangeBorderPrompt(const TWave& data, int border);

// Dragging a working range border with the mouse: the first follows while it stays below the
// second, the second while it stays above the first; with Shift the other moves along, keeping the
// width.
class RangeDragger {
public:
    // Which border is within `tolerance` (in the caller's units, 10 pixels) of `x`: 1, 2 (the second
    // wins when both are), 0 none.
    static int borderNear(double x, double x1, double x2, double tolerance);
    void begin(int border, double x1, double x2);
    int border() const { return border_; }
    // The range after the mouse moved to `x`.
    std::pair<double, double> moveTo(double x, bool shift);

private:
    int border_ = 0;
    double x1_ = 0, x2_ = 0;
};

} // namespace ordexa
