#pragma once
// The regions of a peak-following scan as they were before it: the peak search moves their windows
// from point to point, and the monochromator scans let the regions that use the monochromator take
// its energy. Whatever ends the scan (its end, a stop, an instrument's error) gives every region its
// window and excitation energy back, so the user's set-up survives the run.
#include <vector>

namespace ordexa {

class TSimpleLock;
class TXPD;
class TXPSRegion;

class TFollowedRegions {
public:
    explicit TFollowedRegions(const TXPD& scan);
    // Under acqLock: the GUI draws the regions meanwhile.
    void restore(TSimpleLock& acqLock) const;

private:
    struct Kept {
        TXPSRegion* region;
        double start, end, excit;
    };
    std::vector<Kept> kept_;
};

} // namespace ordexa
