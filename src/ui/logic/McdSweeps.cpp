#include "ui/logic/McdSweeps.h"

#include "data/AcqData.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace ordexa {

namespace {

std::vector<bool> sized(std::vector<bool> mask, int n) {
    mask.resize(std::size_t(std::max(n, 0)), false);
    return mask;
}

std::vector<McdCurve> channelCurves(const TAcqData& acq, const McdChoice& choice) {
    std::vector<McdCurve> out;
    const std::vector<bool> shown = sized(choice.channelHighlights, acq.FChannelCount);
    const std::vector<bool> sweeps = sized(choice.sweepMarks, acq.FSweepCount);
    for (int c = 0; c < acq.FChannelCount; ++c) {
        if (!shown[std::size_t(c)])
            continue;
        McdCurve curve{"Channel" + formatInt(c + 1), {}, mcdRampColor(c, acq.FChannelCount)};
        acq.fillWaveByOneChannel(curve.wave, c, sweeps);
        out.push_back(std::move(curve));
    }
    return out;
}

std::vector<McdCurve> sweepCurves(const TAcqData& acq, const McdChoice& choice) {
    std::vector<McdCurve> out;
    const std::vector<bool> shown = sized(choice.sweepHighlights, acq.FSweepCount);
    const std::vector<bool> channels = sized(choice.channelMarks, acq.FChannelCount);
    for (int s = 0; s < acq.FSweepCount; ++s) {
        if (!shown[std::size_t(s)])
            continue;
        McdCurve curve{"Sweep" + formatInt(s + 1), {}, mcdRampColor(s, acq.FSweepCount)};
        acq.fillWaveByOneSweep(curve.wave, s, channels);
        out.push_back(std::move(curve));
    }
    return out;
}

std::vector<McdCurve> timeScanCurves(const TAcqData& acq, const McdChoice& choice) {
    std::vector<McdCurve> out;
    const int steps = acq.FStepCount;
    if (acq.FSweepCount <= 1 || steps <= 0)
        return out;
    const int g = std::clamp(choice.group, 1, steps);
    const std::vector<bool> channels = sized(choice.channelMarks, acq.FChannelCount);
    std::vector<TWave> spectra(std::size_t(acq.FSweepCount));
    for (int s = 0; s < acq.FSweepCount; ++s)
        acq.fillWaveByOneSweep(spectra[std::size_t(s)], s, channels);
    const int groups = steps / g;
    std::vector<double> sum(std::size_t(acq.FSweepCount), 0.0);
    for (int j = 0; j < steps; ++j) {
        for (int s = 0; s < acq.FSweepCount; ++s)
            sum[std::size_t(s)] += spectra[std::size_t(s)].Y[std::size_t(j)];
        if ((j + 1) % g != 0)
            continue;
        // Named after the energy in the middle of the group.
        const double centre = acq.EKinStart + (j - g + 1 + (g - 1) / 2.0) * acq.EKinDelta;
        McdCurve curve{"Ek_" + formatGeneral(centre), {}, mcdRampColor(int(out.size()), groups)};
        curve.wave.setLen(acq.FSweepCount);
        const double first = sum[0];
        for (int s = 0; s < acq.FSweepCount; ++s) {
            double y = sum[std::size_t(s)];
            // A group with no counts in the first sweep has nothing to be relative to: no points,
            // rather than infinities that would wreck the chart's scale.
            if (choice.normalize)
                y = first != 0 ? y / first : TWave::NaN;
            curve.wave.X[std::size_t(s)] = s + 1;
            curve.wave.Y[std::size_t(s)] = y;
        }
        curve.wave.setFullRange();
        out.push_back(std::move(curve));
        std::fill(sum.begin(), sum.end(), 0.0);
    }
    return out;
}

// Counts at the steps of one channel whose energy lies in [low, high].
double windowSum(const TAcqData& acq, int c, int sweep, double low, double high) {
    const double x0 = acq.EKinHeadStart + acq.channel[std::size_t(c)].shift * acq.EPass;
    double sum = 0;
    for (int j = 0; j < acq.FTotalStepCount; ++j) {
        const double e = x0 + j * acq.EKinDelta;
        if (e >= low && e <= high)
            sum += acq.count(c, j, sweep);
    }
    return sum;
}

void relativeTo(std::vector<double>& totals) {
    const double largest = totals.empty() ? 0 : *std::max_element(totals.begin(), totals.end());
    for (double& t : totals)
        t = largest > 0 ? t / largest : 1;
}

} // namespace

std::string mcdChartTitle(McdMode mode) {
    switch (mode) {
    case McdMode::Channels:
        return "Selected channels of marked sweeps";
    case McdMode::Sweeps:
        return "Selected sweeps of marked channels";
    case McdMode::TimeScan:
        return "Timescan of marked channels";
    case McdMode::Result:
        break;
    }
    return "Result from marked channels and sweeps";
}

std::vector<McdCurve> mcdCurves(const TAcqData& acq, McdMode mode, const McdChoice& choice) {
    switch (mode) {
    case McdMode::Channels:
        return channelCurves(acq, choice);
    case McdMode::Sweeps:
        return sweepCurves(acq, choice);
    case McdMode::TimeScan:
        return timeScanCurves(acq, choice);
    case McdMode::Result:
        break;
    }
    std::vector<McdCurve> out;
    if (acq.FSweepCount <= 0)
        return out;
    McdCurve curve{"Result_in_counts", {}, mcdRampColor(0, 1)};
    acq.fillWaveByResult(curve.wave, sized(choice.channelMarks, acq.FChannelCount),
                         sized(choice.sweepMarks, acq.FSweepCount));
    out.push_back(std::move(curve));
    return out;
}

std::uint32_t mcdRampColor(int i, int n) {
    const double c = n < 2 ? 0 : i * 255.0 / (n - 1);
    const auto channel = [](double v) { return std::uint32_t(std::clamp(roundToInt(v), 0, 255)); };
    const std::uint32_t red = channel(c);
    const std::uint32_t green = channel(255 - std::abs(127 - c) * 1.99);
    const std::uint32_t blue = channel(255 - c);
    return red | green << 8 | blue << 16;
}

McdTotals mcdRelativeTotals(const TXPSRegion& region) {
    McdTotals totals;
    if (!region.Acq)
        return totals;
    const TAcqData& acq = *region.Acq;
    // The region's own window from the nominal start, whichever way the energies run. A grid point on
    // its edge counts even when the sums of steps land a rounding error outside.
    const double width = region.EStep != 0 ? std::abs((region.EEnd - region.EStart) / region.EStep) : 0;
    const double end = acq.EKinStart + (std::isfinite(width) ? roundHalfEven(width) : 0) * acq.EKinDelta;
    const double slack = 1e-9 * std::max(std::abs(acq.EKinDelta), 1e-300);
    const double low = std::min(acq.EKinStart, end) - slack;
    const double high = std::max(acq.EKinStart, end) + slack;
    totals.channels.assign(std::size_t(acq.FChannelCount), 0.0);
    totals.sweeps.assign(std::size_t(acq.FSweepCount), 0.0);
    for (int s = 0; s < acq.FSweepCount; ++s)
        for (int c = 0; c < acq.FChannelCount; ++c) {
            const double sum = windowSum(acq, c, s, low, high);
            totals.channels[std::size_t(c)] += sum;
            totals.sweeps[std::size_t(s)] += sum;
        }
    relativeTo(totals.channels);
    relativeTo(totals.sweeps);
    return totals;
}

std::string mcdUseLabel(const std::vector<bool>& marks) {
    std::string text = "Use: ";
    bool first = true;
    for (std::size_t i = 0; i < marks.size();) {
        if (!marks[i]) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < marks.size() && marks[last + 1])
            ++last;
        if (!first)
            text += ", ";
        first = false;
        text += formatInt((long long)i + 1);
        if (last > i)
            text += "-" + formatInt((long long)last + 1);
        i = last + 1;
    }
    return text;
}

void rebuildAcqData(TXPSRegion& region) {
    if (!region.AcqRec)
        return;
    std::unique_ptr<TAcqData> fresh = TAcqData::CreateFromAcqRecord(*region.AcqRec);
    const TAcqData* old = region.Acq.get();
    if (old && old->counts == fresh->counts && old->channel.size() == fresh->channel.size() &&
        old->useSweep.size() == fresh->useSweep.size()) {
        for (std::size_t c = 0; c < fresh->channel.size(); ++c)
            fresh->channel[c].enabled = old->channel[c].enabled;
        fresh->useSweep = old->useSweep;
    }
    region.Acq = std::move(fresh);
}

std::vector<bool> mcdApplyMarks(McdMarkAction action, const std::vector<bool>& marks,
                                const std::vector<bool>& highlights) {
    std::vector<bool> out = marks;
    const std::vector<bool> shown = sized(highlights, int(marks.size()));
    if (action == McdMarkAction::CopyMark)
        return shown;
    bool value = action == McdMarkAction::Mark;
    if (action == McdMarkAction::Space) {
        value = false;
        for (std::size_t i = 0; i < out.size(); ++i)
            value = value || (shown[i] && !out[i]);
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        if (shown[i])
            out[i] = value;
    return out;
}

} // namespace ordexa
