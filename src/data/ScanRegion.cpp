/*
 * Links a region to the slots its owning scan keeps for it. owningScan finds the parent scan and
 * the region's index. forEachSlot walks that index through every point row and then every
 * calibration row, and both capture and restore go through it, so each saved vector lines up entry
 * for entry with the slots. Before writing, a restore counts the slots again and does nothing on a
 * mismatch, so values are never written into a grid of another shape.
 */
#include "data/ScanRegion.h"

#include <cstring>

#include "data/XPD.h"
#include "data/XPSRegion.h"

namespace ordexa {

namespace {

// Every slot of the region's spectra in its scan, in grid order; empty slots included.
template <typename Scan, typename Visit>
void forEachSlot(Scan& scan, int r, Visit visit) {
    // A point or calibration row that holds fewer than r+1 regions is skipped, so the visit count
    // can be smaller than the grid's point count.
    const auto index = std::size_t(r);
    for (auto& row : scan.Waves)
        for (auto& point : row)
            if (index < point.size())
                visit(point[index]);
    for (auto& row : scan.CalibWaves)
        if (index < row.size())
            visit(row[index]);
}


// What `take` makes of each slot of the region's spectra in its scan, in grid order; nothing when
// the region belongs to no scan.
template <typename Saved, typename Take>
std::vector<Saved> captureSlots(const TXPSRegion& region, Take take) {
    std::vector<Saved> saved;
    int r = 0;
    const TXPD* scan = owningScan(region, &r);
    if (scan)
        forEachSlot(*scan, r, [&](const std::unique_ptr<TWave>& slot) { saved.push_back(take(slot)); });
    return saved;
}

// Hands each slot its entry of `saved`, in the order captureSlots took them. A grid that has changed
// size since is left alone.
template <typename Saved, typename Put>
void restoreSlots(TXPSRegion& region, const std::vector<Saved>& saved, Put put) {
    int r = 0;
    TXPD* scan = owningScan(region, &r);
    if (!scan)
        return;
    std::size_t slots = 0;
    // Counted first: with 12 saved entries and 15 slots now, nothing is written, rather than a
    // partial restore.
    forEachSlot(*scan, r, [&](const std::unique_ptr<TWave>&) { ++slots; });
    if (slots != saved.size())
        return;
    std::size_t i = 0;
    // i advances in the same order the count used, pairing each slot with the entry captured from
    // it.
    forEachSlot(*scan, r, [&](std::unique_ptr<TWave>& slot) { put(slot, saved[i++]); });
}

} // namespace

TXPD* owningScan(const TXPSRegion& region, int* regionIndex) {
    TExperimentItem* parent = region.parent();
    // Found by address among the scan's first regionCount children; a scan parent that does not
    // list the region there also gives null.
    if (!parent || parent->kind() != ItemKind::XPD)
        return nullptr;
    auto* scan = static_cast<TXPD*>(parent);
    for (int i = 0; i < scan->regionCount(); ++i)
        if (scan->child(std::size_t(i)) == &region) {
            if (regionIndex)
                *regionIndex = i;
            return scan;
        }
    return nullptr;
}

bool showScanSpectrum(TXPSRegion& region) {
    int r = 0;
    const TXPD* scan = owningScan(region, &r);
    if (!scan)
        return false;
    // getWaveByIndex takes azimuth before polar, as at every call in these files.
    const TWave* spectrum = scan->getWaveByIndex(scan->az, scan->pol, r);
    if (!spectrum)
        return false;
    region.DispData = *spectrum;
    return true;
}

std::vector<std::optional<TWave>> captureScanSpectra(const TXPSRegion& region) {
    return captureSlots<std::optional<TWave>>(region, [](const std::unique_ptr<TWave>& slot) {
        return slot ? std::optional<TWave>(*slot) : std::nullopt;
    });
}

bool TSavedPointFit::operator==(const TSavedPointFit& o) const {
    // Bytewise with memcmp: NaN areas with the same bits compare equal and 0.0 differs from -0.0.
    // The empty test keeps memcmp from being handed the data of empty vectors.
    return fitCoefs.size() == o.fitCoefs.size() &&
           (fitCoefs.empty() || std::memcmp(fitCoefs.data(), o.fitCoefs.data(), fitCoefs.size() * sizeof(double)) == 0) &&
           std::memcmp(&area, &o.area, sizeof area) == 0;
}

std::vector<std::optional<TSavedPointFit>> captureScanFits(const TXPSRegion& region) {
    return captureSlots<std::optional<TSavedPointFit>>(region, [](const std::unique_ptr<TWave>& slot) {
        return slot ? std::optional<TSavedPointFit>(TSavedPointFit{slot->fitCoefs, slot->area}) : std::nullopt;
    });
}

void restoreScanFits(TXPSRegion& region, const std::vector<std::optional<TSavedPointFit>>& fits) {
    restoreSlots(region, fits, [](std::unique_ptr<TWave>& slot, const std::optional<TSavedPointFit>& saved) {
        // Fits go only into spectra that exist both now and at capture; an empty slot on either
        // side is left as it is.
        if (slot && saved) {
            slot->fitCoefs = saved->fitCoefs;
            slot->area = saved->area;
        }
    });
}

void restoreScanSpectra(TXPSRegion& region, const std::vector<std::optional<TWave>>& spectra) {
    restoreSlots(region, spectra, [](std::unique_ptr<TWave>& slot, const std::optional<TWave>& saved) {
        // An empty capture empties the slot, so a spectrum added since capture is removed again.
        slot = saved ? std::make_unique<TWave>(*saved) : nullptr;
    });
}

} // namespace ordexa
