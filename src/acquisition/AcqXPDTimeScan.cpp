// The time sequence: the scan's regions measured again and again, each re-centred on its line
// before it is measured. Points are appended to row 0, so a second run continues the sequence;
// round(polB) is the total length (0: until stopped), read again after every point so that it can be
// changed while the sequence runs. Every point carries the local time at which it was stored, and
// the sequence honours Stop and Pause after every point.
#include "acquisition/AcqThread.h"

#include "acquisition/Monochromator.h"
#include "data/ScanGridCheck.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/DateTime.h"
#include "support/NumberText.h"

#include <cstdio>

namespace ordexa {

namespace {

// "2026-12-14 05:31:02.125": points of a fast sequence are milliseconds apart.
std::string pointTime() {
    const double now = nowDateTime();
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03d", decodeDateTime(now).millisecond);
    return formatDateTimeIso(now) + ms;
}

} // namespace

void TAcqThread::AcqXPDTimeScan(TXPD& scan) {
    setState("Preparing data space");
    int regions = 0, n = 0;
    changeScan([&] {
        regions = scan.regionCount();
        n = scan.getWaveCount(0);
        resizeGrid(scan, 1, n, regions);
        scan.CalibWaves.clear();
    });
    // Only regions that use the monochromator need one.
    auto mesh = [this] {
        TMonochromator& mono = scanMonochromatorDevice();
        mono.logMesh();
        return mono.mesh.load();
    };

    followRegions(scan, [&] {
        int length = 0;
        do {
            setState2("Scan # " + formatInt(n + 1) + " ");
            int done = 0;
            for (int r = 0; r < regions && !terminated(); ++r) {
                TXPSRegion* region = scan.getRegion(r);
                if (!region)
                    continue;
                addDot();
                SearchPeak(scan, *region);
                if (abortRequested())
                    break;
                double mc = 1;
                if (region->UseMono)
                    mc = mesh();
                AcqRegion(*region);
                if (region->UseMono)
                    mc = (mc + mesh()) / 2;
                if (abortRequested())
                    break;
                const std::string where = "point " + formatInt(n + 1);
                std::string label = "#" + formatInt(n + 1) + ": ";
                if (region->UseMono)
                    label += "mc=" + formatGeneral(mc, 4) + ", ";
                label += "t=" + pointTime();
                storeSequenceSpectrum(scan, *region, r, n, label, where);
                ++done;
            }
            if (done > 0)
                finishSequencePoint(scan, n, n, n, done);
            if (abortRequested())
                break;
            // No region to measure: a sequence "until stopped" must not spin without a point.
            if (done == 0)
                break;
            ++n;
            changeScan([&] { length = int(roundHalfEven(scan.polB)); });
        } while (length <= 0 || n < length);
    });
    setState("Time scan done");
}

} // namespace ordexa
