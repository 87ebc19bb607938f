/*
 * Turns regions or plain waves into drawable curves with backgrounds, areas, titles, colours and
 * quantification captions, and saves its options as key/value text. assignRegions() or
 * assignWaves() fill infos_ with one GraphWaveInfo per curve, makeGroups() groups them by parent
 * item, and update() runs computeAreas() and then displayWaves(). displayWaves() derives wave2,
 * bck2 and peaks2 by a fixed order of steps, then applies the waterfall, titles and colours, and
 * captions. The order matters: the area is taken after the transmission correction and before
 * background subtraction, zero offset and normalisation, so those steps never change it.
 */
#include "ui/logic/GraphModel.h"

#include "data/ExperimentItem.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ordexa {

namespace {

// Case-insensitive; any other text, such as "yes", keeps `fallback`.
bool parseBool(const std::string& s, bool fallback) {
    std::string l;
    for (char c : s)
        l += char(std::tolower(static_cast<unsigned char>(c)));
    if (l == "true" || l == "t" || l == "1")
        return true;
    if (l == "false" || l == "f" || l == "0")
        return false;
    return fallback;
}

// This is the single key list that load() and save() both walk, so a field added here is read and
// written alike. The key texts are what files store; where a key differs from its field
// (UseConstBckWidth), renaming either changes the stored format.
template <typename Visit>
void visitOptions(GraphOptions& o, Visit&& v) {
    v("CustomColors", o.customColors);
    v("LabelAlign", o.labelAlign);
    v("LabelBckFill", o.labelBckFill);
    v("Grid", o.grid);
    v("ZeroOffset", o.zeroOffset);
    v("Smooth", o.smooth);
    v("SmoothW", o.smoothW);
    v("Waterfall", o.waterfall);
    v("Gap", o.gap);
    v("GapAbs", o.gapAbs);
    v("Normalize", o.normalize);
    v("NormalizeHow", o.normalizeHow);
    v("NormX", o.normX);
    v("NormX1", o.normX1);
    v("NormX2", o.normX2);
    v("NormAround", o.normAround);
    v("ChargeShift", o.chargeShift);
    v("ShowFolder", o.showFolder);
    v("ShowFolderHow", o.showFolderHow);
    v("ShowName", o.showName);
    v("ShowRange", o.showRange);
    v("Fill", o.fill);
    v("BckType", o.bckType);
    v("BckShow", o.bckShow);
    v("LinBckAvgLen", o.linBckAvgLen);
    v("UseConstBckWidth", o.useConstBckFor);
    v("Crop", o.crop);
    v("BckSubtract", o.bckSubtract);
    v("Transmission", o.transmission);
    v("CaptionShow", o.captionShow);
    v("CaptionType", o.captionType);
    v("RelType", o.relType);
    v("ShowFit", o.showFit);
    v("ShowWave", o.showWave);
}

// An empty wave gives 0, so zero offset does not shift it.
double minY(const TWave& w) {
    return w.Y.empty() ? 0 : *std::min_element(w.Y.begin(), w.Y.end());
}

void shiftY(TWave& w, double dy) {
    for (double& y : w.Y)
        y += dy;
}

void scaleY(TWave& w, double a, double b) {
    for (double& y : w.Y)
        y = y * a + b;
}

// Each Y of `w` minus `bck` at the same X.
void subtractWave(TWave& w, const TWave& bck) {
    // The background is interpolated from an X-sorted copy, as integral() sorts, so it also works
    // for spectra whose X falls.
    TWave sorted = bck;
    sortWave(sorted);
    for (std::size_t i = 0; i < w.Y.size(); ++i)
        w.Y[i] -= interpolate(sorted, w.X[i]);
}

// The integral over [a, b] whatever the order of the points (binding-energy spectra fall in X).
double integral(const TWave& w, double a, double b) {
    TWave sorted = w;
    sortWave(sorted);
    return sorted.integrateRange(a, b);
}

// how 3 gives the item's full path even without a parent; 1 and 2 use the parent's ID or caption
// title, and any other value uses its Title. An empty choice falls back to Title, so a parent
// titled "Fe" with no ID gives "[Fe]".
std::string folderText(const TExperimentItem& item, int how) {
    const TExperimentItem* parent = item.parent();
    if (how == 3)
        return item.path();
    if (!parent)
        return {};
    std::string text = how == 1 ? parent->getTitleID() : how == 2 ? parent->getTitleCaption() : parent->Title;
    if (text.empty())
        text = parent->Title;
    return "[" + text + "]";
}

} // namespace

// Keys the lookup lacks, and texts that do not parse, keep the current value. Ints take only
// numbers below 1e9 in magnitude, so the conversion cannot overflow, and they truncate: "2.7"
// becomes 2.
void GraphOptions::load(const Lookup& lookup) {
    visitOptions(*this, [&](const char* key, auto& value) {
        const std::optional<std::string> text = lookup(key);
        if (!text)
            return;
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
            value = parseBool(*text, value);
        } else if constexpr (std::is_same_v<T, int>) {
            double d = 0;
            if (tryParseDouble(*text, d) && std::fabs(d) < 1e9)
                value = int(d);
        } else {
            double d = 0;
            if (tryParseDouble(*text, d))
                value = d;
        }
    });
}

std::vector<std::pair<std::string, std::string>> GraphOptions::save() const {
    std::vector<std::pair<std::string, std::string>> out;
    // visitOptions() takes a non-const reference, so the const object is walked through a copy.
    GraphOptions copy = *this;
    visitOptions(copy, [&](const char* key, auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>)
            out.emplace_back(key, value ? "True" : "False");
        else if constexpr (std::is_same_v<T, int>)
            out.emplace_back(key, std::to_string(value));
        else
            out.emplace_back(key, formatGeneral(value));
    });
    return out;
}

const std::vector<std::string>& captionTypeCaptions() {
    static const std::vector<std::string> v{"Nothing", "Area", "Area / transmission (A/T)",
                                            "Area / crossSection (A/C)",
                                            "Area / transmission / crossSection (A/T/C)"};
    return v;
}

const std::vector<std::string>& relTypeCaptions() {
    static const std::vector<std::string> v{"Absolute",
                                            "Relative %, 100% = All",
                                            "Relative %, 100% = Max",
                                            "Relative %, 100% = Avg",
                                            "Relative %, 100% = First",
                                            "Relative %, 100% = All  in group"};
    return v;
}

const std::vector<std::string>& normalizeModeCaptions() {
    static const std::vector<std::string> v{"Normalize to area of full wave",
                                            "Normalize to area of defined range",
                                            "Normalize to area of custom range ...",
                                            "Normalize to custom x-value ...",
                                            "Normalize to maximum",
                                            "Normalize to average of few points around maximum ...",
                                            "Normalize Y data to range <0,1>",
                                            "Multiply by parameter region.area"};
    return v;
}

std::string yAxisCaption(const GraphOptions& o) {
    if (!o.normalize)
        return "Counts";
    switch (o.normalizeHow) {
    case 0:
        return "Counts / area of full wave";
    case 1:
        return "Counts / area of range";
    case 2:
        return "Counts / area of <" + formatGeneral(o.normX1, 6) + ", " + formatGeneral(o.normX2, 6) + ">";
    case 3:
        return "Counts / counts at " + formatGeneral(o.normX, 6);
    case 4:
        return "Counts / maximum";
    case 5:
        return "Counts / mean around maximum";
    case 6:
        return "Counts scaled to <0, 1>";
    case 7:
        return "Counts x area coefficient";
    default:
        return "Counts (normalized)";
    }
}

const std::vector<std::string>& backgroundCaptions() {
    static const std::vector<std::string> v{"Shirley", "Linear", "Constant (minimum)", "Zero"};
    return v;
}

const std::vector<double>& waterfallGaps() {
    static const std::vector<double> v{0.1, 0.25, 0.5, 1, 2};
    return v;
}

const std::vector<double>& smoothWidths() {
    static const std::vector<double> v{0.1, 0.25, 0.5, 1, 2, 3, 5};
    return v;
}

// Values match within 1e-6, which absorbs parse rounding; 0.25 in waterfallGaps() gives 1, and a
// value absent from the list gives -1.
int matchingEntry(const std::vector<double>& values, double value) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::fabs(values[i] - value) < 1e-6)
            return int(i);
    return -1;
}

// `next` runs across all curves, so each replaced colour takes a table entry no earlier
// replacement used. The 14 tries bound the loop even when every table colour is taken. For {red,
// red, blue}, the second red becomes colorizeColor(0) unless that colour is already in the result.
std::vector<std::uint32_t> distinctCurveColors(const std::vector<std::uint32_t>& own) {
    std::vector<std::uint32_t> result;
    result.reserve(own.size());
    int next = 0;
    for (const std::uint32_t c : own) {
        std::uint32_t chosen = c;
        // A colour an earlier curve took gives way to the first of the colour table still free.
        for (int tries = 0; std::find(result.begin(), result.end(), chosen) != result.end() && tries < 14; ++tries)
            chosen = std::uint32_t(colorizeColor(next++));
        result.push_back(chosen);
    }
    return result;
}

// A zero or non-finite reference, or a non-finite area, gives "N/A". With a = 25, reference = 200
// and relative set, the result is "12.5 %"; without relative it is 0.125 to 7 digits.
std::string quantCaption(double a, double reference, bool relative) {
    if (reference == 0 || !std::isfinite(reference) || !std::isfinite(a))
        return "N/A";
    const double v = relative ? a / reference * 100 : a / reference;
    if (!std::isfinite(v))
        return "N/A";
    return relative ? formatGeneral(v, 3) + " %" : formatGeneral(v, 7);
}

// --- assignment ------------------------------------------------------------------------------------

void GraphModel::assignRegions(const std::vector<TXPSRegion*>& regions, const std::vector<std::string>& legend) {
    // Regions without display data are skipped, but the legend is still matched by the region's
    // index k. The first region kept decides whether the chart's axis is binding energy.
    infos_.clear();
    bool first = true;
    for (std::size_t k = 0; k < regions.size(); ++k) {
        TXPSRegion* r = regions[k];
        if (!r || r->DispData.N() == 0)
            continue;
        if (first) {
            inverted_ = r->AxisBind;
            first = false;
        }
        auto wi = std::make_unique<GraphWaveInfo>();
        wi->region = r;
        wi->item = r;
        if (k < legend.size())
            wi->legendLine = legend[k];
        wi->wave = r->DispData;
        if (std::isnan(wi->wave.x1) || std::isnan(wi->wave.x2))
            wi->wave.setFullRange();
        // A region on the other axis is converted only when it has an excitation energy (less the
        // work function where the region says so). Otherwise its wave is emptied and the title
        // says why.
        if (r->AxisBind != inverted_) {
            // Raw numbers on the other axis would put the peaks at meaningless energies.
            const char* from = r->AxisBind ? "binding energy" : "kinetic energy";
            const double excitation = r->AxisConvUsesWF ? r->EExcit - r->WF : r->EExcit;
            if (excitation != 0) {
                r->switchAxis(&wi->wave, true);
                wi->convertedNote = std::string(" (converted from ") + from + ")";
            } else {
                wi->leftOut = std::string(from) + " without an excitation energy";
                wi->wave = TWave();
            }
        } else if (options.showFit && r->fitcurve.peakCount() > 0) {
            r->fitcurve.assignWave(&r->DispData);
            std::vector<std::unique_ptr<TWave>> made;
            r->fitcurve.makeWaves(made, true, true, true, false);
            if (made.size() >= 2) {
                wi->bck = *made[1];
                TWave result = *made[0];
                for (std::size_t i = 0; i < result.Y.size() && i < wi->bck.Y.size(); ++i)
                    result.Y[i] += wi->bck.Y[i];
                wi->peaks.push_back(std::move(result));
                for (std::size_t c = 2; c < made.size(); ++c) {
                    TWave peak = *made[c];
                    for (std::size_t i = 0; i < peak.Y.size() && i < wi->bck.Y.size(); ++i)
                        peak.Y[i] += wi->bck.Y[i];
                    wi->peakColors.push_back(peak.color);
                    wi->peaks.push_back(std::move(peak));
                }
                wi->bckType = -1;
                wi->bckFill = true;
            }
        }
        infos_.push_back(std::move(wi));
    }
    // The common range starts as the first curve's range.
    if (!infos_.empty()) {
        x1 = infos_.front()->wave.x1;
        x2 = infos_.front()->wave.x2;
    }
    makeGroups();
    update();
}

void GraphModel::assignWaves(const std::vector<TWave>& waves, const std::vector<std::string>& captions) {
    infos_.clear();
    inverted_ = false;
    for (std::size_t k = 0; k < waves.size(); ++k) {
        auto wi = std::make_unique<GraphWaveInfo>();
        wi->wave = waves[k];
        if (k < captions.size())
            wi->wave.note = captions[k];
        if (std::isnan(wi->wave.x1) || std::isnan(wi->wave.x2))
            wi->wave.setFullRange();
        infos_.push_back(std::move(wi));
    }
    if (!infos_.empty()) {
        x1 = infos_.front()->wave.x1;
        x2 = infos_.front()->wave.x2;
    }
    makeGroups();
    update();
}

std::vector<TXPSRegion*> GraphModel::regions() const {
    std::vector<TXPSRegion*> out;
    for (const auto& wi : infos_)
        if (wi->region)
            out.push_back(wi->region);
    return out;
}

// Groups are keyed by parent pointer in order of first appearance, so all items without a parent
// (plain waves) share one group. Each curve records its global index, its group's index and its
// place within the group; waterfall and colours use these.
void GraphModel::makeGroups() {
    groups_.clear();
    for (std::size_t k = 0; k < infos_.size(); ++k) {
        GraphWaveInfo& wi = *infos_[k];
        const TExperimentItem* parent = wi.item ? wi.item->parent() : nullptr;
        auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g->parent == parent; });
        if (it == groups_.end()) {
            groups_.push_back(std::make_unique<GraphGroup>());
            groups_.back()->parent = parent;
            it = groups_.end() - 1;
        }
        wi.index = int(k);
        wi.group = it->get();
        wi.groupIndex = int(it - groups_.begin());
        wi.indexInGroup = int((*it)->items.size());
        (*it)->items.push_back(&wi);
    }
}

// computeAreas() must come first, because displayWaves() reads each curve's background.
void GraphModel::update() {
    computeAreas();
    displayWaves();
}

// --- backgrounds -----------------------------------------------------------------------------------

TWave GraphModel::computeBackground(const TWave& wave, int type) const {
    // type 0 is Shirley, 1 linear, 2 the constant minimum, and any other value zero. When no
    // background is made, an empty wave comes back.
    std::unique_ptr<TWave> bck;
    switch (type) {
    case 0:
        wave.ShirleyBackground(bck, inverted_);
        break;
    case 1:
        wave.LinearBackground(options.linBckAvgLen, bck);
        break;
    default: {
        bck = std::make_unique<TWave>(wave);
        bck->fillY(type == 2 ? minY(wave) : 0);
        break;
    }
    }
    return bck ? *bck : TWave();
}

// `ownRangeOf` supplies the fallback range, so a background or fit curve is cut by its wave's
// range. The common range is used only when it leaves points.
TWave GraphModel::rangePart(const TWave& w, const TWave& ownRangeOf) const {
    if (options.showRange) {
        TWave part = *w.getRangeWave(x1, x2);
        if (part.N() > 0)
            return part;
    }
    return *w.getRangeWave(ownRangeOf.x1, ownRangeOf.x2);
}

// A curve spanning at least useConstBckFor gets an unfilled constant background. With
// useConstBckFor 50, a part from 280 to 330 (span 50) takes the constant one. Backgrounds taken
// from a fit (bckType -1) are left alone.
void GraphModel::computeAreas() {
    for (auto& p : infos_) {
        GraphWaveInfo& wi = *p;
        if (wi.bckType == -1)
            continue;
        TWave part = rangePart(wi.wave, wi.wave);
        if (options.smooth)
            part.convolveWithGauss2(options.smoothW);
        const double span = part.N() > 0 ? std::fabs(part.X.front() - part.X.back()) : 0;
        // An empty part also takes the constant background.
        if (part.N() == 0 || span >= options.useConstBckFor) {
            wi.bck = computeBackground(part, 2);
            wi.bckFill = false;
        } else {
            wi.bck = computeBackground(part, std::clamp(options.bckType, 0, 3));
            // A background that could not be built (too few points) is the constant one.
            if (wi.bck.N() != part.N())
                wi.bck = computeBackground(part, 2);
            wi.bckFill = true;
        }
        wi.bck.setFullRange();
        wi.bckType = options.bckType;
    }
}

// --- display ---------------------------------------------------------------------------------------

void GraphModel::displayWaves() {
    const bool useCommon = options.showRange;
    for (auto& p : infos_) {
        GraphWaveInfo& wi = *p;
        const bool fitShown = options.showFit && !wi.peaks.empty();
        // 1. crop
        if (options.crop) {
            // Only peaks[0] is cropped; the components keep all their points. A crop that leaves
            // nothing falls back to the uncropped curve.
            wi.wave2 = rangePart(wi.wave, wi.wave);
            TWave b = rangePart(wi.bck, wi.wave);
            wi.bck2 = b.N() > 0 ? b : wi.bck;
        } else {
            wi.wave2 = wi.wave;
            wi.bck2 = wi.bck;
        }
        wi.peaks2.clear();
        if (fitShown) {
            for (std::size_t k = 0; k < wi.peaks.size(); ++k) {
                TWave peak = k == 0 && options.crop ? rangePart(wi.peaks[0], wi.wave) : wi.peaks[k];
                wi.peaks2.push_back(peak.N() > 0 ? peak : wi.peaks[k]);
            }
        }
        // 2. smoothing
        if (options.smooth)
            wi.wave2.convolveWithGauss2(options.smoothW);
        // 3. transmission
        if (options.transmission && wi.region) {
            wi.region->getTransmissionCorrection(wi.wave2);
            wi.region->getTransmissionCorrection(wi.bck2);
            for (TWave& peak : wi.peaks2)
                wi.region->getTransmissionCorrection(peak);
        }
        // 4. area, after the transmission and before any subtraction
        double a = x1, b = x2;
        if (!useCommon) {
            a = std::isnan(wi.wave2.x1) ? wi.wave2.getMinX() : wi.wave2.x1;
            b = std::isnan(wi.wave2.x2) ? wi.wave2.getMaxX() : wi.wave2.x2;
        }
        const double waveIntegral = integral(wi.wave2, a, b);
        const double bckIntegral = integral(wi.bck2, a, b);
        if (fitShown) {
            TWave net = wi.peaks2[0];
            subtractWave(net, wi.bck2);
            wi.area = integral(net, a, b);
            // A net fit area below 1e-6 of the wave's integral counts as no fit area. With a wave
            // integral of 1000 and a fit area of 0.0005, the area becomes 1000 minus the
            // background integral.
            if (std::fabs(wi.area) < 1e-6 * std::fabs(waveIntegral) && waveIntegral != 0)
                wi.area = waveIntegral - bckIntegral;
        } else {
            wi.area = waveIntegral - bckIntegral;
        }
        if (wi.region)
            wi.area *= wi.region->AreaMult;
        // 5. background subtraction
        if (options.bckSubtract) {
            subtractWave(wi.wave2, wi.bck2);
            for (TWave& peak : wi.peaks2)
                subtractWave(peak, wi.bck2);
            // After subtraction the background is a zero line, which keeps it in step with the
            // lowered curves.
            wi.bck2.fillY(0);
        }
        // 6. zero offset
        if (options.zeroOffset) {
            // The wave's minimum moves to 0, and the background and peaks move by the same amount
            // so they stay aligned.
            const double m = minY(wi.wave2);
            shiftY(wi.wave2, -m);
            shiftY(wi.bck2, -m);
            for (TWave& peak : wi.peaks2)
                shiftY(peak, -m);
        }
        // 7. normalisation
        if (options.normalize) {
            double fa = 1, fb = 0;
            // Mode 7 scales by the region's area multiplier, or by 1 for plain waves. The other
            // modes pass fa and fb to Normalize, with the 256 flag, as their range or point. After
            // Normalize, the same y·fa+fb is applied to the wave, background and peaks.
            int how = std::clamp(options.normalizeHow, 0, 7);
            if (how == 7) {
                fa = wi.region ? wi.region->AreaMult : 1;
            } else {
                double pa = 0, pb = 0;
                // "Area of defined range" with a common range becomes the custom range x1..x2.
                if (how == 1 && useCommon) {
                    how = 2;
                    pa = x1;
                    pb = x2;
                } else if (how == 2) {
                    pa = options.normX1;
                    pb = options.normX2;
                } else if (how == 3) {
                    pa = options.normX;
                } else if (how == 5) {
                    pa = options.normAround;
                }
                fa = pa;
                fb = pb;
                wi.wave2.Normalize(how | 256, fa, fb);
            }
            // Non-finite factors fall back to the identity, so a curve is never turned into NaN.
            if (!std::isfinite(fa) || !std::isfinite(fb)) {
                fa = 1;
                fb = 0;
            }
            scaleY(wi.wave2, fa, fb);
            scaleY(wi.bck2, fa, fb);
            for (TWave& peak : wi.peaks2)
                scaleY(peak, fa, fb);
        }
        // 8. charge shift
        if (options.chargeShift && wi.region && wi.region->Shift != 0) {
            // X moves by minus the region's Shift for the wave, background and peaks together.
            wi.wave2.shiftX(-wi.region->Shift);
            wi.bck2.shiftX(-wi.region->Shift);
            for (TWave& peak : wi.peaks2)
                peak.shiftX(-wi.region->Shift);
        }
    }
    if (options.waterfall)
        applyWaterfall();
    makeTitlesAndColors();
    computeInfo();
}

void GraphModel::applyWaterfall() {
    // m and M span the finite Y values of all curves after the earlier steps. An absolute gap is
    // used as given, and its relative value is recorded; a relative gap is multiplied by the
    // height. With a height of 1000 and gap 0.25, the step is 250 and the curve with index 2 is
    // lifted by 500. With two or more groups, the lift goes by group, so members of a group share
    // it.
    double m = 0, M = 0;
    bool any = false;
    for (const auto& p : infos_)
        for (double y : p->wave2.Y) {
            if (!std::isfinite(y))
                continue;
            m = any ? std::min(m, y) : y;
            M = any ? std::max(M, y) : y;
            any = true;
        }
    double step = 0;
    if (options.gapAbs) {
        step = options.gap;
        // A flat set of curves has no height to relate the gap to.
        if (M - m > 0)
            wfLastRel = options.gap / (M - m);
    } else {
        step = (M - m) * options.gap;
        wfLastAbs = step;
        wfLastRel = options.gap;
    }
    const bool byGroup = groups_.size() >= 2;
    for (auto& p : infos_) {
        const double lift = (byGroup ? p->groupIndex : p->index) * step;
        shiftY(p->wave2, lift);
        shiftY(p->bck2, lift);
        for (TWave& peak : p->peaks2)
            shiftY(peak, lift);
    }
}

void GraphModel::makeTitlesAndColors() {
    // With several groups, a curve takes its parent's colour or the table entry of its group index
    // modulo 14. Otherwise it takes its item's colour or the entry of its own index modulo 14.
    const bool several = groups_.size() >= 2;
    std::vector<std::uint32_t> own;
    for (std::size_t k = 0; k < infos_.size(); ++k) {
        GraphWaveInfo& wi = *infos_[k];
        std::string title;
        if (wi.item) {
            if (options.showFolder)
                title = folderText(*wi.item, options.showFolderHow);
            // The name is not added after a full path.
            if (options.showName && !(options.showFolder && options.showFolderHow == 3))
                title += (title.empty() ? "" : " ") + wi.item->Title;
        } else {
            title = wi.wave.note.empty() ? "Wave" + std::to_string(k) : wi.wave.note;
        }
        if (!wi.legendLine.empty())
            title = title.empty() ? wi.legendLine : "\"" + wi.legendLine + "\" " + title;
        title += wi.convertedNote;
        if (!wi.leftOut.empty())
            title += " (not shown: " + wi.leftOut + ")";
        wi.title = title;
        if (several) {
            const TExperimentItem* parent = wi.group->parent;
            wi.color = options.customColors && parent ? std::uint32_t(parent->color)
                                                      : std::uint32_t(colorizeColor(wi.groupIndex % 14));
        } else {
            wi.color = options.customColors && wi.item ? std::uint32_t(wi.item->color)
                                                       : std::uint32_t(colorizeColor(int(k % 14)));
        }
        own.push_back(wi.color);
    }
    // Only with a single group and custom colours can several curves bring the same item colour,
    // so only then are duplicates replaced.
    if (!several && options.customColors) {
        // Curves that share their item's colour are drawn in distinct ones (the items keep theirs).
        const std::vector<std::uint32_t> distinct = distinctCurveColors(own);
        for (std::size_t k = 0; k < infos_.size(); ++k)
            infos_[k]->color = distinct[k];
    }
}

// --- quantification --------------------------------------------------------------------------------

void GraphModel::computeInfo() {
    // Caption type 0, or captions hidden, clears every caption. Type 1 uses the plain area; types
    // 2 and 4 divide out the transmission; types 3 and 4 divide by the cross section and the
    // angular factor.
    const int type = options.captionShow ? options.captionType : 0;
    if (type <= 0) {
        for (auto& p : infos_)
            p->caption.clear();
        return;
    }
    const double theta = quantAngle * std::numbers::pi / 180;
    for (auto& p : infos_) {
        GraphWaveInfo& wi = *p;
        double A = wi.area;
        // A region left out has no area to quantify, so its caption becomes "N/A".
        if (wi.region && !wi.leftOut.empty())
            A = std::numeric_limits<double>::quiet_NaN();
        if (wi.region && wi.leftOut.empty()) {
            const TXPSRegion& r = *wi.region;
            // The correction here applies only when the display did not already apply the
            // transmission. ek is the middle of the energy range, converted to kinetic energy for
            // binding-energy regions.
            if ((type == 2 || type == 4) && !options.transmission && r.FAT != 0) {
                double ek = (r.EStart + r.EEnd) / 2;
                if (r.AxisBind)
                    ek = r.EExcit - ek;
                // No kinetic energy, no transmission: the label says so instead of a power of zero.
                A = ek > 0 ? A * std::pow(ek, -r.FAT) : std::numeric_limits<double>::quiet_NaN();
            }
            if (type == 3 || type == 4) {
                const double c = std::cos(theta);
                // L = 1 - (1.5cos²θ - 0.5)·Asym/2. At θ where cos²θ = 1/3 (about 54.74°), the
                // bracket is 0, so L = 1 and only Cross divides.
                const double L = 1 - (1.5 * c * c - 0.5) * r.Asym / 2;
                A = A / r.Cross / L;
            }
        }
        wi.area2 = A;
    }
    auto finiteAreas = [&](auto&& visit) {
        for (auto& p : infos_)
            if (std::isfinite(p->area2))
                visit(*p);
    };
    // Non-finite areas are kept out of the sum, the maximum and the count.
    const int rel = options.relType;
    double all = 0, largest = -std::numeric_limits<double>::infinity();
    int n = 0;
    finiteAreas([&](const GraphWaveInfo& wi) {
        all += wi.area2;
        largest = std::max(largest, wi.area2);
        ++n;
    });
    for (auto& p : infos_) {
        GraphWaveInfo& wi = *p;
        double R = 1;
        // 1 relates each area to the sum, 2 to the largest, 3 to the mean and 4 to the first
        // curve's area, which may be NaN and then gives "N/A". 5 relates it to the sum of its own
        // group; with no finite area the reference is 0, and quantCaption() shows "N/A".
        switch (rel) {
        case 1: R = all; break;
        case 2: R = n > 0 ? largest : 0; break;
        case 3: R = n > 0 ? all / n : 0; break;
        case 4: R = infos_.front()->area2; break;
        case 5: {
            R = 0;
            for (const GraphWaveInfo* member : wi.group->items)
                if (std::isfinite(member->area2))
                    R += member->area2;
            break;
        }
        default: R = 1; break;
        }
        wi.caption = quantCaption(wi.area2, R, rel > 0);
    }
}

std::string GraphModel::labelText(const GraphWaveInfo& wi) const {
    const bool captions = options.captionShow && options.captionType > 0 && !wi.caption.empty();
    if (!captions)
        return wi.title;
    if (wi.title.empty())
        return wi.caption;
    return wi.title + " (" + wi.caption + ")";
}

std::optional<std::pair<double, double>> GraphModel::labelAnchor(const GraphWaveInfo& wi) const {
    if (wi.wave2.N() == 0)
        return std::nullopt;
    // The end of the curve on the left of the chart has the smaller X unless the axis is inverted.
    const bool smallEnd = options.labelAlign != inverted_;
    std::size_t best = 0;
    for (std::size_t i = 1; i < wi.wave2.X.size(); ++i)
        if (smallEnd ? wi.wave2.X[i] < wi.wave2.X[best] : wi.wave2.X[i] > wi.wave2.X[best])
            best = i;
    return std::make_pair(wi.wave2.X[best], wi.wave2.Y[best]);
}

// Writes the common range into each region's display range; plain waves have no region and are
// skipped.
void GraphModel::copyRangeToRegions() {
    for (auto& p : infos_)
        if (p->region) {
            p->region->DispData.x1 = x1;
            p->region->DispData.x2 = x2;
        }
}

} // namespace ordexa
