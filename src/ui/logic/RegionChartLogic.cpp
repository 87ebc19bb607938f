#include "ui/logic/RegionChartLogic.h"

#include "fitting/FitEnvironment.h"
#include "fitting/MultiPeakCurve.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <cmath>

namespace ordexa {

int drawStride(int pointCount) {
    return pointCount >= 1000 ? pointCount / 1000 : 1;
}

TWave spectrumCurve(const TXPSRegion& region) {
    const TWave& d = region.DispData;
    TWave out;
    if (d.N() == 0) {
        out.add(region.EStart, 0);
        out.add(region.EEnd, 0);
        return out;
    }
    const int stride = drawStride(d.N());
    for (int i = 0; i < d.N(); i += stride)
        out.add(d.X[i], d.Y[i]);
    out.x1 = d.x1;
    out.x2 = d.x2;
    return out;
}

std::vector<std::pair<double, double>> borderMarks(const TXPSRegion& region, const TWave& drawn) {
    double m = 0, w = 1e100;
    if (region.DispData.N() > 0) {
        const double lo = region.DispData.getMinX(), hi = region.DispData.getMaxX();
        m = (lo + hi) / 2;
        w = 2 * (hi - lo);
    }
    std::vector<std::pair<double, double>> out;
    for (double e : {region.EStart, region.EEnd})
        if (std::fabs(e - m) < w)
            out.emplace_back(e, drawn.interpolateByX(e));
    return out;
}

std::vector<SnapshotSquare> snapshotPattern(const TXPSRegion& region, int channelCount, int plotHeight) {
    std::vector<SnapshotSquare> out;
    if (channelCount <= 0 || region.NSets <= 0)
        return out;
    const double usable = 0.9 * plotHeight;
    int h = 4;
    if (4.0 * region.NSets > roundHalfEven(usable))
        h = int(roundHalfEven(usable / region.NSets));
    for (int s = 0; s < region.NSets; ++s)
        for (int c = 0; c < channelCount; ++c) {
            if (!region.isChannelEnabled(c))
                continue;
            const double offset = c < int(region.AcqCh.size()) ? region.AcqCh[std::size_t(c)] : 0;
            out.push_back({region.AcqStart + s * region.AcqStep + offset, 10 + s * h, s});
        }
    return out;
}

std::string areaText(const TWave& data, TMultiPeakCurve* model) {
    const std::unique_ptr<TWave> range = data.getRangeWave();
    if (range->N() == 0)
        return " Area = none (no points in the range)";
    const double area = range->integrate(fitEnvironment().linearBackgroundAvgCount);
    std::string text = " Area = " + formatGeneral(area, 5) + " (int lin.bck.)";
    // The peaks drawn over the data are the model's: their area is named beside the data's.
    if (model && model->peakCount() > 0) {
        try {
            text += ", " + formatGeneral(model->getPrm(prmArea), 5) + " (fit)";
        } catch (const EOrdexaError&) {
            // A model that cannot be evaluated on these data has no area to show.
        }
    }
    return text;
}

namespace {

std::string g6(double v) {
    return formatGeneral(v, 6);
}

} // namespace

std::string rangeText(const TWave& data) {
    return " Range = <" + g6(data.x1) + ", " + g6(data.x2) + ">";
}

std::vector<std::string> setRangeMenuTexts(const TWave& data, double axisMin, double axisMax) {
    const double first = data.N() > 0 ? data.X.front() : TWave::NaN;
    const double last = data.N() > 0 ? data.X.back() : TWave::NaN;
    return {"Set to full range (<" + g6(first) + ", " + g6(last) + ">)",
            "Set by zoomed area (<" + g6(axisMin) + ", " + g6(axisMax) + ">)",
            "Type 1st range border (" + g6(data.x1) + ") ...",
            "Type 2nd range border (" + g6(data.x2) + ") ..."};
}

std::string rangeBorderPrompt(const TWave& data, int border) {
    return border == 1 ? "Type 1st range border (" + g6(data.x1) + ")"
                       : "Type 2nd range border (" + g6(data.x2) + ")";
}

int RangeDragger::borderNear(double x, double x1, double x2, double tolerance) {
    if (std::fabs(x - x2) <= tolerance)
        return 2;
    if (std::fabs(x - x1) <= tolerance)
        return 1;
    return 0;
}

void RangeDragger::begin(int border, double x1, double x2) {
    border_ = border;
    x1_ = x1;
    x2_ = x2;
}

std::pair<double, double> RangeDragger::moveTo(double x, bool shift) {
    const double width = x2_ - x1_;
    if (border_ == 1) {
        if (shift) {
            x1_ = x;
            x2_ = x + width;
        } else if (x < x2_) {
            x1_ = x;
        }
    } else if (border_ == 2) {
        if (shift) {
            x2_ = x;
            x1_ = x - width;
        } else if (x > x1_) {
            x2_ = x;
        }
    }
    return {x1_, x2_};
}

} // namespace ordexa
