// What the peak-following scans (the monochromator map and sequence, the time sequence) share: the
// point's spectrum stored with the zero-count alert, and the end of a sequence point.
#include "acquisition/AcqThread.h"

#include "acquisition/FollowedRegions.h"
#include "acquisition/GuiThread.h"
#include "acquisition/ScanAlert.h"
#include "data/ScanGridCheck.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"

namespace ordexa {

void TAcqThread::storeFollowedSpectrum(TXPSRegion& region, const std::string& where,
                                       const std::function<void(std::unique_ptr<TWave> spectrum)>& fill) {
    // The flag is set inside the callback, which storeSpectrum runs through runSync. It is
    // therefore read only after that callback has finished.
    bool zeroCounts = false;
    storeSpectrum(region, [&](std::unique_ptr<TWave> spectrum) {
        // An empty spectrum is raised as an error before Y[0] is read.
        if (spectrum->N() == 0)
            throw EAcquisitionError("Region \"" + region.Title + "\" gave no spectrum at " + where);
        // Only the first point decides the alert.
        zeroCounts = spectrum->Y[0] == 0;
        spectrum->fitCoefs.clear();
        fill(std::move(spectrum));
    });
    if (!zeroCounts)
        return;
    const std::string message = "Zero counts at the start of " + region.Title + " at " + where;
    setState(message);
    if (IScanAlert* alert = instruments_.alert)
        gui().runSync([alert, &message] { alert->zeroCounts(message); });
}

void TAcqThread::storeSequenceSpectrum(TXPD& scan, TXPSRegion& region, int r, int index,
                                       const std::string& label, const std::string& where) {
    storeFollowedSpectrum(region, where, [&scan, r, index, &label](std::unique_ptr<TWave> w) {
        // Both angles are set to the 1-based point index, so index 0 is stored as 1.
        w->Az = w->Pol = index + 1;
        w->note = label;
        // The grid is grown only when the index lies past its end, to index + 1 waves.
        if (scan.getWaveCount(0) < index + 1)
            resizeGrid(scan, 1, index + 1, scan.regionCount());
        scan.Waves[0][std::size_t(index)][std::size_t(r)] = std::move(w);
    });
}

void TAcqThread::followRegions(TXPD& scan, const std::function<void()>& body) {
    const TFollowedRegions followed(scan);
    try {
        body();
    } catch (...) {
        // The scan's own error is the one to report.
        try {
            followed.restore(acqLock);
        } catch (...) {
        }
        throw;
    }
    // On the normal path, a failure in restore reaches the caller.
    followed.restore(acqLock);
}

void TAcqThread::finishSequencePoint(TXPD& scan, double pol, double az, int indexAz, int indexReg) {
    // The point is saved before the handshake.
    savePoint(scan);
    scanPointHandshake(&scan, pol, az, 0, indexAz, indexReg);
}

} // namespace ordexa
