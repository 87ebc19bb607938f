/*
 * Builds the limits a scan grid is checked against. Angle limits come from the manipulator,
 * per-axis limits from the monochromator, and a byte budget from the memory setting. Each limit
 * carries the two setting names to cite when a value falls outside it. When no manipulator is
 * passed, readScanLimits uses the program's one; when there is none at all, both angles get a
 * range that nothing satisfies.
 */
#include "acquisition/ScanLimits.h"

#include "acquisition/Instruments.h"
#include "acquisition/Manipulator.h"
#include "acquisition/Monochromator.h"
#include "support/Config.h"

#include <unistd.h>

namespace ordexa {

namespace {

// Labels each axis with keys built from its axis name, so a message can point at the setting that
// bounds it.
TLimit monoLimit(TMonoAxis axis) {
    const TMonochromator::AxisLimits l = TMonochromator::axisLimits(axis);
    const std::string name = TMonochromator::axisName(axis);
    return {l.min, l.max, "[Monochromator] " + name + "_Min", "[Monochromator] " + name + "_Max"};
}

} // namespace

double defaultScanMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // A fallback of 1024^3 bytes (1 GiB) applies when sysconf cannot report the page count or page
    // size.
    if (pages <= 0 || pageSize <= 0)
        return 1024.0 * 1024 * 1024;
    // 1048576 pages of 4096 bytes (4 GiB) give 2 GiB.
    return double(pages) * double(pageSize) / 2;
}

TScanLimits readScanLimits(const TManipulator* manipulator) {
    if (!manipulator)
        manipulator = ordexa::manipulator();
    TScanLimits limits;
    if (manipulator) {
        const TAngleLimits angles = manipulator->limits();
        limits.manualAxis = manipulator->manualAxis();
        limits.azimuth = {angles.azMin, angles.azMax, "[Manipulator] Az_Min", "[Manipulator] Az_Max"};
        limits.polar = {angles.polMin, angles.polMax, "[Manipulator] Pol_Min", "[Manipulator] Pol_Max"};
    } else {
        // Nothing moves the sample: no angle can be reached.
        limits.azimuth = {1, 0, "(no manipulator)", "(no manipulator)"};
        // Gets the same min 1 > max 0 range and labels as the azimuth.
        limits.polar = limits.azimuth;
    }
    limits.monoEnergy = monoLimit(TMonoAxis::axisE);
    limits.monoPM = monoLimit(TMonoAxis::axisPM);
    limits.monoPG = monoLimit(TMonoAxis::axisPG);
    const double megabytes = getDefault("Acquisition", "MaxScanMemory", -1.0);
    // The setting is in megabytes: 512 gives 536870912 bytes. Zero, a negative value or a missing
    // key (default -1) fall back to half the physical memory.
    limits.maxSpectraBytes = megabytes > 0 ? megabytes * 1024 * 1024 : defaultScanMemoryBytes();
    limits.maxSpectraKey = "[Acquisition] MaxScanMemory";
    return limits;
}

bool manualAxisManipulator() {
    const TManipulator* m = ordexa::manipulator();
    // False when the program has no manipulator.
    return m && m->manualAxis();
}

} // namespace ordexa
