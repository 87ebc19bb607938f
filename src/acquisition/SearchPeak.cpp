// The peak search before each region of a peak-following scan: the region is measured once with a
// widened window, a shorter dwell and one sweep, gets all its values and spectra back, and its window
// is then moved onto the line found (PeakSearch.h). The window keeps its width and direction.
#include "acquisition/AcqThread.h"

#include "acquisition/GuiThread.h"
#include "acquisition/PeakSearch.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

#include <cmath>

namespace ordexa {

namespace {

double signOf(double v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

void TAcqThread::SearchPeak(TXPD& scan, TXPSRegion& region) {
    TPeakSearchSettings settings;
    std::unique_ptr<TXPSRegion> kept;
    // The scan's parameters and the region's spectra are the GUI thread's.
    changeScan([&] {
        settings = TPeakSearchSettings::of(scan);
        if (settings.enabled())
            kept = TXPSRegion::CreateCopy(region);
    });
    if (!settings.enabled())
        return;
    const double width = region.EEnd - region.EStart;
    const double widen = settings.widen * signOf(width);
    {
        TSimpleLock::WriteGuard guard(acqLock);
        region.EStart -= widen;
        region.EEnd += widen;
        region.Dwell /= settings.dwellDivisor;
        region.EStep *= settings.stepFactor;
        region.EPass *= settings.passFactor;
        region.Sweeps = 1;
    }
    // The region's own values and spectra come back whatever happens to the quick measurement.
    auto giveBack = [this, &region, &kept] {
        gui().runSync([this, &region, &kept] {
            TSimpleLock::WriteGuard guard(acqLock);
            region.copyValuesFrom(*kept);
        });
    };
    TWave quick;
    try {
        setState("Searching the line of " + region.Title);
        AcqRegion(region);
        reg = &region;
        gui().runSync([&quick, &region] { quick = region.DispData; });
    } catch (...) {
        try {
            giveBack();
        } catch (...) {
        }
        throw;
    }
    giveBack();
    if (abortRequested())
        return;

    quick.convolveWithGauss2(0.2);
    const std::optional<double> found = findLinePosition(quick, settings.edge, region.AxisBind);
    const double start = found ? *found - width / 2 : TWave::NaN;
    const double end = found ? *found + width / 2 : TWave::NaN;
    if (!std::isfinite(start) || !std::isfinite(end)) {
        // The last good window stays: a search that found nothing must not send the analyzer away.
        setState("No " + std::string(settings.edge ? "edge" : "peak") + " found in " + region.Title +
                 "; the window stays at " + formatGeneral(region.EStart) + " .. " +
                 formatGeneral(region.EEnd));
        return;
    }
    TSimpleLock::WriteGuard guard(acqLock);
    region.EStart = start;
    region.EEnd = end;
}

} // namespace ordexa
