#pragma once
// A region that belongs to a scan (TXPD): the scan keeps one spectrum per grid point and one
// calibration spectrum per polar row for it, all on the region's energy axis. What the region's
// view and its commands need of that bond.
#include "waves/Wave.h"

#include <optional>
#include <vector>

namespace ordexa {

class TXPD;
class TXPSRegion;

// The scan that owns `region` and the region's index among its regions; null when the region's
// parent is no scan.
TXPD* owningScan(const TXPSRegion& region, int* regionIndex = nullptr);

// Replaces the display data with a copy of the scan's spectrum at its current (azimuth, polar)
// position; false (nothing changed) when the region belongs to no scan or that spectrum does not
// exist.
bool showScanSpectrum(TXPSRegion& region);

// Copies of the region's spectra in its scan, in grid order (points row by row, then the
// calibration rows); an entry without a spectrum is empty. Nothing when the region belongs to no
// scan.
std::vector<std::optional<TWave>> captureScanSpectra(const TXPSRegion& region);
// Writes copies taken by captureScanSpectra back. A grid that has changed size since is left alone.
void restoreScanSpectra(TXPSRegion& region, const std::vector<std::optional<TWave>>& spectra);

// What a fit leaves in one point spectrum: its fit coefficients and area.
struct TSavedPointFit {
    std::vector<double> fitCoefs;
    double area = 0;
    bool operator==(const TSavedPointFit& o) const;
};
// The fits of the region's point spectra, in the order of captureScanSpectra; a fraction of the
// spectra's size, for changes that touch only the fits.
std::vector<std::optional<TSavedPointFit>> captureScanFits(const TXPSRegion& region);
// Writes them back into the spectra as they stand; a grid that has changed size since is left alone.
void restoreScanFits(TXPSRegion& region, const std::vector<std::optional<TSavedPointFit>>& fits);

} // namespace ordexa
