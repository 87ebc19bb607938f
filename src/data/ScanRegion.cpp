#include "data/ScanRegion.h"

#include <cstring>

#include "data/XPD.h"
#include "data/XPSRegion.h"

namespace ordexa {

namespace {

// Every slot of the region's spectra in its scan, in grid order; empty slots included.
template <typename Scan, typename Visit>
void forEachSlot(Scan& scan, int r, Visit visit) {
    const auto index = std::size_t(r);
    for (auto& row : scan.Waves)
        for (auto& point : row)
            if (index < point.size())
                visit(point[index]);
    for (auto& row : scan.CalibWaves)
        if (index < row.size())
            visit(row[index]);
}

} // namespace

TXPD* owningScan(const TXPSRegion& region, int* regionIndex) {
    TExperimentItem* parent = region.parent();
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
    const TWave* spectrum = scan->getWaveByIndex(scan->az, scan->pol, r);
    if (!spectrum)
        return false;
    region.DispData = *spectrum;
    return true;
}

std::vector<std::optional<TWave>> captureScanSpectra(const TXPSRegion& region) {
    std::vector<std::optional<TWave>> spectra;
    int r = 0;
    const TXPD* scan = owningScan(region, &r);
    if (!scan)
        return spectra;
    forEachSlot(*scan, r, [&](const std::unique_ptr<TWave>& slot) {
        spectra.push_back(slot ? std::optional<TWave>(*slot) : std::nullopt);
    });
    return spectra;
}

bool TSavedPointFit::operator==(const TSavedPointFit& o) const {
    return fitCoefs.size() == o.fitCoefs.size() &&
           (fitCoefs.empty() || std::memcmp(fitCoefs.data(), o.fitCoefs.data(), fitCoefs.size() * sizeof(double)) == 0) &&
           std::memcmp(&area, &o.area, sizeof area) == 0;
}

std::vector<std::optional<TSavedPointFit>> captureScanFits(const TXPSRegion& region) {
    std::vector<std::optional<TSavedPointFit>> fits;
    int r = 0;
    const TXPD* scan = owningScan(region, &r);
    if (!scan)
        return fits;
    forEachSlot(*scan, r, [&](const std::unique_ptr<TWave>& slot) {
        fits.push_back(slot ? std::optional<TSavedPointFit>(TSavedPointFit{slot->fitCoefs, slot->area}) : std::nullopt);
    });
    return fits;
}

void restoreScanFits(TXPSRegion& region, const std::vector<std::optional<TSavedPointFit>>& fits) {
    int r = 0;
    TXPD* scan = owningScan(region, &r);
    if (!scan)
        return;
    std::size_t slots = 0;
    forEachSlot(*scan, r, [&](const std::unique_ptr<TWave>&) { ++slots; });
    if (slots != fits.size())
        return;
    std::size_t i = 0;
    forEachSlot(*scan, r, [&](std::unique_ptr<TWave>& slot) {
        const std::optional<TSavedPointFit>& saved = fits[i++];
        if (slot && saved) {
            slot->fitCoefs = saved->fitCoefs;
            slot->area = saved->area;
        }
    });
}

void restoreScanSpectra(TXPSRegion& region, const std::vector<std::optional<TWave>>& spectra) {
    int r = 0;
    TXPD* scan = owningScan(region, &r);
    if (!scan)
        return;
    std::size_t slots = 0;
    forEachSlot(*scan, r, [&](const std::unique_ptr<TWave>&) { ++slots; });
    if (slots != spectra.size())
        return;
    std::size_t i = 0;
    forEachSlot(*scan, r, [&](std::unique_ptr<TWave>& slot) {
        const std::optional<TWave>& saved = spectra[i++];
        slot = saved ? std::make_unique<TWave>(*saved) : nullptr;
    });
}

} // namespace ordexa
