#pragma once
// Scans whose point spectra live outside their text block. A container that keeps the spectra of a
// scan as arrays of its own (a NeXus file holds one array per region) writes the scan's text under a
// ScanSpectraOutsideScope: every point section then keeps what travels with the spectrum (range, note,
// fit coefficients) but not its numbers, and the block says so with "PointSpectra=outside". Reading
// such a block needs a ScanSpectraSourceScope whose source gives the numbers back; without one the
// block is refused, so that no scan is ever read without its spectra.
//
// Both scopes hold for the thread that opens them, for as long as they live.
#include <vector>

namespace ordexa {

class TXPD;

class IScanPointSpectra {
public:
    virtual ~IScanPointSpectra() = default;
    // A block whose spectra are outside begins: the next such scan in the order the blocks were
    // written (the header has been read, the points have not).
    virtual void beginScan(const TXPD& scan) = 0;
    // The numbers of the point section [pol_`pol`_az_`az`_reg_`region`] as it was written: Y, and X of
    // the same length when `withX`. False when the container holds no spectrum there.
    virtual bool fillPoint(int pol, int az, int region, bool withX, std::vector<double>& x,
                           std::vector<double>& y) = 0;
};

// While it lives, scan blocks written on this thread leave their point spectra out.
class ScanSpectraOutsideScope {
public:
    ScanSpectraOutsideScope();
    ~ScanSpectraOutsideScope();
    ScanSpectraOutsideScope(const ScanSpectraOutsideScope&) = delete;
    ScanSpectraOutsideScope& operator=(const ScanSpectraOutsideScope&) = delete;

    static bool active();

private:
    bool previous_;
};

// While it lives, scan blocks read on this thread whose spectra are outside take them from `source`.
class ScanSpectraSourceScope {
public:
    explicit ScanSpectraSourceScope(IScanPointSpectra& source);
    ~ScanSpectraSourceScope();
    ScanSpectraSourceScope(const ScanSpectraSourceScope&) = delete;
    ScanSpectraSourceScope& operator=(const ScanSpectraSourceScope&) = delete;

    // The source of the innermost scope on this thread, or nullptr.
    static IScanPointSpectra* current();

private:
    IScanPointSpectra* previous_;
};

} // namespace ordexa
