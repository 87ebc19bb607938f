#pragma once
// What the graph view computes, without a chart: several spectra (regions, or plain waves) grouped by
// their parent item, each with a background and the area above it, transformed for display (crop,
// smooth, transmission, area, background subtraction, zero offset, normalisation, charge shift,
// waterfall), titled, coloured and labelled with its area or relative concentration. The view draws
// what this model holds; the tests drive it without a display.
//
//   GraphModel m;
//   m.options = GraphOptions::load(lookup);     // the persisted options
//   m.assignRegions(regions);                   // computes everything
//   m.options.waterfall = true; m.update();     // after any option change
//   m.info(0).wave2, m.info(0).caption ...
#include "waves/Wave.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordexa {

class TExperimentItem;
class TXPSRegion;

// The persisted options of the graph view (keys as stored in [GraphFrame] or a chart's graphOptions).
struct GraphOptions {
    bool customColors = true; // "CustomColors"
    bool labelAlign = false;  // "LabelAlign": labels aligned to the left end
    bool labelBckFill = true; // "LabelBckFill"
    bool grid = true;         // "Grid"
    bool zeroOffset = false;  // "ZeroOffset"
    bool smooth = false;      // "Smooth"
    double smoothW = 1;       // "SmoothW", Gaussian width in eV
    bool waterfall = false;   // "Waterfall"
    double gap = 1;           // "Gap": relative (times the data's height) or absolute
    bool gapAbs = false;      // "GapAbs"
    bool normalize = false;   // "Normalize"
    int normalizeHow = 1;     // "NormalizeHow", see normalizeModeCaptions
    double normX = 0, normX1 = 0, normX2 = 1, normAround = 2;
    bool chargeShift = false; // "ChargeShift"
    bool showFolder = true;   // "ShowFolder"
    int showFolderHow = 0;    // 0 full title, 1 identifier, 2 caption, 3 full path
    bool showName = true;     // "ShowName"
    bool showRange = false;   // "ShowRange": the common range is used and shown
    bool fill = false;        // "Fill"
    int bckType = 1;          // "BckType": 0 Shirley, 1 linear, 2 constant (minimum), 3 zero
    bool bckShow = false;     // "BckShow"
    int linBckAvgLen = 5;     // "LinBckAvgLen"
    double useConstBckFor = 200; // "UseConstBckWidth", eV
    bool crop = false;        // "Crop": "Show only range"
    bool bckSubtract = false; // "BckSubtract"
    bool transmission = false; // "Transmission"
    bool captionShow = true;  // "CaptionShow"
    int captionType = 1;      // "CaptionType", see captionTypeCaptions
    int relType = 0;          // "RelType", see relTypeCaptions
    bool showFit = true;      // "ShowFit"
    bool showWave = true;     // "ShowWave"

    // Reads every key through `lookup` (nothing: the key keeps its default or current value).
    using Lookup = std::function<std::optional<std::string>(std::string_view key)>;
    void load(const Lookup& lookup);
    // Every key with its stored text, in a fixed order.
    std::vector<std::pair<std::string, std::string>> save() const;
};

// The captions of the selectors and menus, in index order.
const std::vector<std::string>& captionTypeCaptions();  // "Nothing", "Area", "Area / transmission (A/T)", ...
const std::vector<std::string>& relTypeCaptions();      // "Absolute", "Relative %, 100% = All", ...
const std::vector<std::string>& normalizeModeCaptions(); // "Normalize to area of full wave", ...
const std::vector<std::string>& backgroundCaptions();   // "Shirley", "Linear", "Constant (minimum)", "Zero"
// The relative gaps of the waterfall menu: tiny, small, normal, large, huge.
const std::vector<double>& waterfallGaps();
// The Y axis caption for these options: "Counts", or what the normalisation divided the counts by
// ("Counts / maximum").
std::string yAxisCaption(const GraphOptions& options);
// The widths of the smoothing menu (eV).
const std::vector<double>& smoothWidths();
// The index of the entry of `values` within 1e-6 of `value`, or -1 (the menus' check marks).
int matchingEntry(const std::vector<double>& values, double value);

struct GraphGroup;

// One spectrum of the graph.
struct GraphWaveInfo {
    TWave wave;  // own copy of the source, range set to the full span when unset
    TWave wave2; // displayed
    TWave bck, bck2;
    // The fit: [0] the model with its background, then each non-background component on the
    // background; empty without a fit shown.
    std::vector<TWave> peaks, peaks2;
    std::vector<std::uint32_t> peakColors; // of the components, for peaks[1..]
    int bckType = 0;      // -1: the background is the fit model's
    bool bckFill = false; // the area between curve and background may be filled
    TXPSRegion* region = nullptr;
    TExperimentItem* item = nullptr;
    double area = 0, area2 = 0;
    std::string caption; // the area text of the label
    std::string title;   // the legend text
    std::string legendLine; // from a chart item: the curve's legend line
    GraphGroup* group = nullptr;
    int groupIndex = 0, index = 0, indexInGroup = 0;
    std::uint32_t color = 0; // red in the lowest byte
    // Why the spectrum is not drawn ("" when it is): a region on the other energy axis that has no
    // excitation energy to convert it by.
    std::string leftOut;
    std::string convertedNote; // " (converted from kinetic energy)" and the like
};

struct GraphGroup {
    const TExperimentItem* parent = nullptr;
    std::vector<GraphWaveInfo*> items;
};

class GraphModel {
public:
    GraphOptions options;
    // The common range (ordered as set).
    double x1 = 0, x2 = 0;
    // The last absolute and relative waterfall gaps.
    double wfLastAbs = 0, wfLastRel = 0;
    // The analyzer's angle between source and analyzer, degrees ([Quant] Angle).
    double quantAngle = 45;

    // Regions without display data are skipped. The first region decides the energy axis; another on
    // the other axis is converted by its excitation energy, or left out (kept with leftOut set). The
    // legend lines (from a chart item) go with the regions by position.
    void assignRegions(const std::vector<TXPSRegion*>& regions, const std::vector<std::string>& legend = {});
    // Plain waves: the captions become their notes and titles.
    void assignWaves(const std::vector<TWave>& waves, const std::vector<std::string>& captions = {});

    // Everything after an option or range change: backgrounds, display, titles, colours, captions.
    void update();
    void computeAreas();
    void displayWaves();
    void computeInfo();

    int count() const { return int(infos_.size()); }
    const GraphWaveInfo& info(int i) const { return *infos_.at(std::size_t(i)); }
    GraphWaveInfo& info(int i) { return *infos_.at(std::size_t(i)); }
    int groupCount() const { return int(groups_.size()); }
    const GraphGroup& group(int i) const { return *groups_.at(std::size_t(i)); }
    // The chart's X axis runs from high to low (binding energies).
    bool inverted() const { return inverted_; }
    std::vector<TXPSRegion*> regions() const;

    // The background of kind `type` of `wave` (Shirley in the binding variant when inverted).
    TWave computeBackground(const TWave& wave, int type) const;
    // The label text: title, then " (" caption ")" when area labels are on; the caption alone
    // without a title.
    std::string labelText(const GraphWaveInfo& wi) const;
    // The point a label hangs on: the end of wave2's range on the left of the chart (aligned left)
    // or on its right; nothing for an empty curve.
    std::optional<std::pair<double, double>> labelAnchor(const GraphWaveInfo& wi) const;
    // "Copy range settings to all regions": the common range becomes every region's display range.
    void copyRangeToRegions();
    // The line style index of a spectrum's main curve: (group index div 8) mod 5.
    static int lineStyle(const GraphWaveInfo& wi) { return (wi.groupIndex / 8) % 5; }

private:
    void makeGroups();
    void makeTitlesAndColors();
    // The part of `w` the range options select (the common range when shown, else the wave's own).
    TWave rangePart(const TWave& w, const TWave& ownRangeOf) const;
    void applyWaterfall();

    std::vector<std::unique_ptr<GraphWaveInfo>> infos_;
    std::vector<std::unique_ptr<GraphGroup>> groups_;
    bool inverted_ = false;
};

// The colours the curves are drawn in: each its own, except where an earlier curve has it already;
// then the first colour of the colour table that no curve has taken yet.
std::vector<std::uint32_t> distinctCurveColors(const std::vector<std::uint32_t>& own);

// The caption of one quantified area: A / R in 7 digits, or A / R * 100 in 3 digits + " %"; "N/A" for
// a zero reference or a result that is not a finite number.
std::string quantCaption(double a, double reference, bool relative);

} // namespace ordexa
