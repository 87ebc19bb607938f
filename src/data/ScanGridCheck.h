#pragma once
// Whether a scan's grid can be measured: its counts, the instruments' limits and the memory its
// spectra need. Checked when the set-up is accepted and again when the measurement starts, so that a
// point the manipulator or the monochromator would refuse, or a grid that would exhaust the machine's
// memory, is refused before anything moves.
//
// The limits are those the instruments apply to their moves; the acquisition reads them from the
// instruments and the settings (acquisition/ScanLimits.h), the check itself knows no instrument.
#include <string>

namespace ordexa {

class TXPD;

// One axis's range of moves, with the settings keys that set it ("[Manipulator] Pol_Min").
struct TLimit {
    double min = 0, max = 0;
    std::string minKey, maxKey;
};

struct TScanLimits {
    // The motor-program manipulator: its angle map counts by truncation and has no adaptive step.
    bool manualAxis = false;
    TLimit azimuth, polar;
    // The monochromator's move limits of the photon energy, PM and PG.
    TLimit monoEnergy, monoPM, monoPG;
    // Those of a monochromator axis by its number: 0 the photon energy, 1 PM, 2 PG.
    const TLimit& mono(int axis) const { return axis == 1 ? monoPM : axis == 2 ? monoPG : monoEnergy; }
    // The most memory the spectra of one scan may take ([Acquisition] MaxScanMemory).
    double maxSpectraBytes = 0;
    std::string maxSpectraKey;
};

// The grid fields of a scan.
struct TScanGrid {
    double azStart = 0, azEnd = 0, azStep = 1, azB = 0, polStart = 0, polEnd = 0, polStep = 1, polB = 0;
    static TScanGrid of(const TXPD& scan);
};

// The counting rule of the motor-program angle map: trunc(|(end - start) / step + 0.001|) + 1 (the
// other kinds count as TXPD::axisCount does). The same errors.
int truncAxisCount(double start, double end, double step, const char* axis);
// EOrdexaError when a grid of these counts is refused (negative, too many regions or points), as
// TXPD::sizeGrid refuses it.
void checkGridSize(int polCount, int azCount, int regionCount);
// TXPD::sizeGrid's sizes, keeping the spectra whose places remain (the others are freed).
void resizeGrid(TXPD& scan, int polCount, int azCount, int regionCount);

// Throws EOrdexaError naming what is refused: a grid that cannot be counted, a point beyond a limit
// (the limit, its value and its key), or spectra beyond the memory limit. EDAC simulations, which are
// not measured, are checked for their counts only; a sequence that runs until stopped, for its first
// step.
void checkScanGrid(const TXPD& scan, const TScanLimits& limits);
// The same for the scan's kind and regions with another grid (the one Accept is about to set).
void checkScanGrid(const TXPD& scan, const TScanGrid& grid, const TScanLimits& limits);

// The memory the spectra of the grid take: points x regions x each region's channels, X and Y.
double scanSpectraBytes(const TXPD& scan, long long points);

} // namespace ordexa
