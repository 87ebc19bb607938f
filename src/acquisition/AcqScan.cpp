// What every scan procedure shares: the dispatch by scan kind, the instruments, the fixed waits, the
// hand-over of grid changes to the GUI thread, the calibration of smart regions and the end of a
// point (the save, then the point published for the GUI's timer).
#include "acquisition/AcqThread.h"

#include "acquisition/GuiThread.h"
#include "acquisition/InstrumentClock.h"
#include "acquisition/Instruments.h"
#include "acquisition/MSBManipulator.h"
#include "acquisition/Monochromator.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"

#include <algorithm>

namespace ordexa {

namespace {

constexpr const char* kAborted = "Aborted by user";

} // namespace

void TAcqThread::AcqXPD(TExperimentItem& item) {
    if (terminated())
        return;
    auto& scan = static_cast<TXPD&>(item);
    // The GUI shows the scan as changed from the first spectrum on.
    changeScan([&scan] { scan.modified = true; });
    switch (scan.typ) {
    case rtAcq:
        if (auto* msb = dynamic_cast<TMSBManipulator*>(&scanManipulator()))
            AcqXPDAngleMSB(scan, *msb);
        else
            AcqXPDAngle(scan);
        break;
    case rtCIS:
        AcqXPDCIS(scan);
        break;
    case rtEdac:
        // A simulation read from a file: nothing to measure.
        break;
    case rtMC:
        AcqXPDMonoCalib2D(scan);
        break;
    case rtMC1D:
        AcqXPDMonoCalib1D(scan);
        break;
    case rtTS:
        AcqXPDTimeScan(scan);
        break;
    }
}

TManipulator& TAcqThread::scanManipulator() const {
    TManipulator* m = instruments_.manipulator ? instruments_.manipulator : manipulator();
    if (!m)
        throw EAcquisitionError("No manipulator: the angle map cannot be measured");
    return *m;
}

TMonochromator& TAcqThread::scanMonochromatorDevice() const {
    TMonochromator* m = instruments_.scanMonochromator ? instruments_.scanMonochromator : monochromator();
    if (!m)
        throw EAcquisitionError("No monochromator: the scan cannot be measured");
    return *m;
}

IInstrumentClock& TAcqThread::clock() const {
    return instruments_.clock ? *instruments_.clock : realInstrumentClock();
}

void TAcqThread::scanWait(std::chrono::milliseconds duration) {
    // In slices, so that a stop is not kept waiting for a long settling time.
    constexpr std::chrono::milliseconds slice{100};
    while (duration.count() > 0 && !terminated()) {
        const auto step = std::min(duration, slice);
        clock().sleep(step);
        duration -= step;
    }
}

bool TAcqThread::abortRequested() {
    if (!terminated())
        return false;
    setErrState(kAborted);
    return true;
}

void TAcqThread::addDot() {
    setState2(status_.status2Msg() + ".");
}

void TAcqThread::changeScan(const std::function<void()>& change) {
    gui().runSync(change);
}

void TAcqThread::storeSpectrum(TXPSRegion& region,
                               const std::function<void(std::unique_ptr<TWave> spectrum)>& place) {
    reg = &region;
    gui().runSync([&region, &place] {
        auto spectrum = std::make_unique<TWave>(region.DispData);
        // The point's value is computed from the point's own range when it is asked for.
        spectrum->area = TWave::NaN;
        place(std::move(spectrum));
    });
}

void TAcqThread::setRegionSmart(TXPSRegion& region, bool smart) {
    TSimpleLock::WriteGuard guard(acqLock);
    region.Smart = smart;
}

void TAcqThread::setRegionExcit(TXPSRegion& region, double excit) {
    TSimpleLock::WriteGuard guard(acqLock);
    region.EExcit = excit;
}

bool TAcqThread::calibrateSmartRegions(TXPD& scan, bool keepExcit,
                                       const std::function<void(int region, std::unique_ptr<TWave>)>& store) {
    setState2("Calibrating ");
    for (int r = 0; r < scan.regionCount(); ++r) {
        TXPSRegion* region = scan.getRegion(r);
        if (!region || !region->Smart)
            continue;
        addDot();
        const double excit = region->EExcit;
        bool measured = false;
        setRegionSmart(*region, false);
        try {
            measured = AcqRegion(*region);
        } catch (...) {
            // The region stays a smart region whatever happened to its calibration.
            setRegionSmart(*region, true);
            if (keepExcit)
                setRegionExcit(*region, excit);
            throw;
        }
        if (measured)
            storeSpectrum(*region, [&store, r](std::unique_ptr<TWave> spectrum) { store(r, std::move(spectrum)); });
        if (keepExcit)
            setRegionExcit(*region, excit);
        setRegionSmart(*region, true);
        if (abortRequested())
            return false;
    }
    return true;
}

void TAcqThread::savePoint(TXPD& scan) {
    if (instruments_.onPointStored)
        gui().runSync([this, &scan] { instruments_.onPointStored(scan); });
}

void TAcqThread::finishPoint(TXPD& scan, double pol, double az, int indexPol, int indexAz, int indexReg) {
    savePoint(scan);
    aPol = pol;
    aAz = az;
    iPol = indexPol;
    iAz = indexAz;
    iReg = indexReg;
    angleTask = Task.load();
    angleDone = true;
}

} // namespace ordexa
