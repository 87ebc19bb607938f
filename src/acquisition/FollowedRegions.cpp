/*
 * Records every region of a scan at construction, with its start, end and excitation energy, and
 * writes those three values back on restore under the acquisition write lock. Regions that the
 * scan returns as null are skipped.
 */
#include "acquisition/FollowedRegions.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/SimpleLock.h"

namespace ordexa {

TFollowedRegions::TFollowedRegions(const TXPD& scan) {
    for (int r = 0; r < scan.regionCount(); ++r)
        if (TXPSRegion* region = scan.getRegion(r))
            kept_.push_back({region, region->EStart, region->EEnd, region->EExcit});
}

void TFollowedRegions::restore(TSimpleLock& acqLock) const {
    TSimpleLock::WriteGuard guard(acqLock);
    for (const Kept& k : kept_) {
        k.region->EStart = k.start;
        k.region->EEnd = k.end;
        k.region->EExcit = k.excit;
    }
}

} // namespace ordexa
