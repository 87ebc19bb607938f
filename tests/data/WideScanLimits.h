#pragma once
// Instrument limits wide enough for every angle and energy the scan suites ask for, and memory
// aplenty, so that a test's grid is judged by the rule it tests and not refused by a limit.
#include "data/ScanGridCheck.h"

namespace ordexa::test {

// Azimuth -180 .. 180, polar -90 .. 90, the monochromator's energy, PM and PG -1000 .. 1000.
inline TScanLimits wideScanLimits() {
    TScanLimits l;
    l.azimuth = {-180, 180, "[Manipulator] Az_Min", "[Manipulator] Az_Max"};
    l.polar = {-90, 90, "[Manipulator] Pol_Min", "[Manipulator] Pol_Max"};
    l.monoEnergy = {-1000, 1000, "[Monochromator] E_Min", "[Monochromator] E_Max"};
    l.monoPM = {-1000, 1000, "[Monochromator] PM_Min", "[Monochromator] PM_Max"};
    l.monoPG = l.monoPM;
    l.maxSpectraBytes = 1e12;
    l.maxSpectraKey = "[Acquisition] MaxScanMemory";
    return l;
}

} // namespace ordexa::test
