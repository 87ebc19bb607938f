#include "data/ScanGridCheck.h"

#include "data/RegionInstruments.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// Every value of a linear axis lies between its first and its last.
void checkAxis(const char* what, double first, double step, int count, const TLimit& limit) {
    const double last = first + (count - 1) * step;
    for (const double v : {first, last}) {
        if (v < limit.min)
            throw EOrdexaError(std::string("The scan's ") + what + " " + formatGeneral(v) + " is below " +
                               limit.minKey + " = " + formatGeneral(limit.min));
        if (v > limit.max)
            throw EOrdexaError(std::string("The scan's ") + what + " " + formatGeneral(v) + " is above " +
                               limit.maxKey + " = " + formatGeneral(limit.max));
    }
}

std::string megabytes(double bytes) {
    return formatFixed(bytes / (1024.0 * 1024.0), 1) + " MB";
}

// The display points of a region's spectrum: what every point spectrum of it holds.
long long regionPoints(const TXPSRegion& region) {
    if (region.Smart)
        return (long long)std::max(region.NSets, 1) * std::max(regionAnalyzer().getChannelCount(), 1);
    return region.displayPointCount();
}

// round(polB) of a sequence: its length, 0 until stopped; kept within what a grid may hold plus one.
long long sequenceLength(double polB) {
    const double n = roundHalfEven(polB);
    if (!(n > 0))
        return 0;
    return n > double(TXPD::maxGridPoints) ? TXPD::maxGridPoints + 1 : (long long)n;
}

void checkMemory(const TXPD& scan, long long points, const TScanLimits& limits) {
    const double bytes = scanSpectraBytes(scan, points);
    if (limits.maxSpectraBytes > 0 && bytes > limits.maxSpectraBytes)
        throw EOrdexaError("The scan's spectra would need " + megabytes(bytes) + " (" + formatInt(points) +
                           " points x " + formatInt(scan.regionCount()) + " regions); " + limits.maxSpectraKey +
                           " allows " + megabytes(limits.maxSpectraBytes));
}

} // namespace

int truncAxisCount(double start, double end, double step, const char* axis) {
    const double n = std::fabs((end - start) / step + 0.001);
    if (!std::isfinite(n))
        throw EOrdexaError(std::string("The scan's ") + axis + " axis from " + formatGeneral(start) + " to " +
                           formatGeneral(end) + " in steps of " + formatGeneral(step) + " cannot be counted");
    if (n + 1 > double(TXPD::maxGridPoints))
        throw EOrdexaError(std::string("The scan's ") + axis + " axis has too many points (" +
                           formatGeneral(std::trunc(n) + 1) + "; at most " + formatInt(TXPD::maxGridPoints) + ")");
    return int(n) + 1;
}

void checkGridSize(int polCount, int azCount, int regionCount) {
    if (polCount < 0 || azCount < 0 || regionCount < 0)
        throw EOrdexaError("Invalid scan grid: negative size");
    if (regionCount > TXPD::maxRegions)
        throw EOrdexaError("A scan with " + formatInt(regionCount) + " regions (at most " +
                           formatInt(TXPD::maxRegions) + ")");
    const long long points = (long long)polCount * azCount;
    if (points > TXPD::maxGridPoints || points * regionCount > TXPD::maxGridSpectra)
        throw EOrdexaError("The scan grid of " + formatInt(polCount) + " x " + formatInt(azCount) +
                           " points and " + formatInt(regionCount) + " regions is too large");
}

void resizeGrid(TXPD& scan, int polCount, int azCount, int regionCount) {
    checkGridSize(polCount, azCount, regionCount);
    scan.CalibWaves.resize(std::size_t(polCount));
    for (auto& row : scan.CalibWaves)
        row.resize(std::size_t(regionCount));
    scan.Waves.resize(std::size_t(polCount));
    for (auto& row : scan.Waves) {
        row.resize(std::size_t(azCount));
        for (auto& point : row)
            point.resize(std::size_t(regionCount));
    }
}

double scanSpectraBytes(const TXPD& scan, long long points) {
    // X and Y of every point, and what a wave costs besides.
    constexpr double kPerWave = 256;
    double bytes = 0;
    for (int r = 0; r < scan.regionCount(); ++r)
        if (const TXPSRegion* region = scan.getRegion(r))
            bytes += double(points) * (double(regionPoints(*region)) * 2 * sizeof(double) + kPerWave);
    return bytes;
}

TScanGrid TScanGrid::of(const TXPD& scan) {
    return {scan.azStart, scan.azEnd, scan.azStep, scan.azB, scan.polStart, scan.polEnd, scan.polStep, scan.polB};
}

void checkScanGrid(const TXPD& scan, const TScanLimits& limits) {
    checkScanGrid(scan, TScanGrid::of(scan), limits);
}

void checkScanGrid(const TXPD& scan, const TScanGrid& g, const TScanLimits& limits) {
    switch (scan.typ) {
    case rtAcq: {
        const auto count = limits.manualAxis ? &truncAxisCount : &TXPD::axisCount;
        const int rows = count(g.polStart, g.polEnd, g.polStep, "polar");
        const int points = count(g.azStart, g.azEnd, g.azStep, "azimuth");
        checkGridSize(rows, points, scan.regionCount());
        checkAxis("polar angle", g.polStart, g.polStep, rows, limits.polar);
        checkAxis("polar approach angle", g.polB, 0, 1, limits.polar);
        checkAxis("azimuth", g.azStart, g.azStep, points, limits.azimuth);
        checkAxis("azimuth approach angle", g.azB, 0, 1, limits.azimuth);
        checkMemory(scan, (long long)rows * points, limits);
        break;
    }
    case rtCIS: {
        const int points = TXPD::axisCount(g.azStart, g.azEnd, g.azStep, "photon energy");
        checkGridSize(1, points, scan.regionCount());
        const double chosen = roundHalfEven(g.polB);
        if (!(chosen >= 0 && chosen <= 3))
            throw EOrdexaError("The scan's quantity " + formatGeneral(g.polB) +
                               " is none of 0 (energy), 1 (PM), 2 (PG) and 3 (Cff)");
        if (chosen == 1)
            checkAxis("PM", g.azStart, g.azStep, points, limits.monoPM);
        else if (chosen == 2)
            checkAxis("PG", g.azStart, g.azStep, points, limits.monoPG);
        else if (chosen == 0) {
            // The scan moves nothing itself: the regions that use the monochromator ask for the energy.
            bool moves = false;
            for (int r = 0; r < scan.regionCount(); ++r)
                if (const TXPSRegion* region = scan.getRegion(r); region && region->UseMono)
                    moves = true;
            if (moves)
                checkAxis("photon energy", g.azStart, g.azStep, points, limits.monoEnergy);
        }
        checkMemory(scan, points, limits);
        break;
    }
    case rtEdac:
        checkGridSize(TXPD::axisCount(g.polStart, g.polEnd, g.polStep, "polar"),
                      TXPD::axisCount(g.azStart, g.azEnd, g.azStep, "azimuth"), scan.regionCount());
        break;
    case rtMC: {
        const int rows = TXPD::axisCount(g.polStart, g.polEnd, g.polStep, TXPD::mcPolarQuantity);
        const int points = TXPD::axisCount(g.azStart, g.azEnd, g.azStep, TXPD::mcAzimuthQuantity);
        checkGridSize(rows, points, scan.regionCount());
        checkAxis("PG", g.polStart, g.polStep, rows, limits.monoPG);
        checkAxis("PM", g.azStart, g.azStep, points, limits.monoPM);
        checkAxis("PM approach position", g.azB, 0, 1, limits.monoPM);
        checkMemory(scan, (long long)rows * points, limits);
        break;
    }
    case rtMC1D: {
        const double chosen = roundHalfEven(g.azEnd);
        if (!(chosen >= 0 && chosen <= 2))
            throw EOrdexaError("The scan's axis " + formatGeneral(g.azEnd) +
                               " is none of 0 (energy), 1 (PM) and 2 (PG)");
        const TLimit& limit = limits.mono(int(chosen));
        const char* what = chosen == 1 ? "PM" : chosen == 2 ? "PG" : "photon energy";
        // Until stopped: the first step is known; each later one is checked as it is sent.
        const long long steps = std::max(1LL, sequenceLength(g.polB));
        checkAxis(what, g.azStart, g.azStep, int(std::min<long long>(steps, TXPD::maxGridPoints)), limit);
        checkMemory(scan, (long long)scan.getWaveCount(0) + steps, limits);
        break;
    }
    case rtTS:
        checkMemory(scan, std::max<long long>(scan.getWaveCount(0), sequenceLength(g.polB)), limits);
        break;
    }
}

} // namespace ordexa
