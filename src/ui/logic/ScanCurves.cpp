#include "ui/logic/ScanCurves.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/NumberText.h"

#include <cmath>
#include <numeric>

namespace ordexa {

std::vector<std::string> scanPeakEntries(const TXPD& x, int regIndex) {
    std::vector<std::string> out{"Global_parameters"};
    if (const TXPSRegion* region = x.getRegion(regIndex))
        for (int k = 0; k < region->fitcurve.peakCount(); ++k)
            out.push_back(formatInt(k + 1) + ": " + region->fitcurve.getPeak(k)->name);
    return out;
}

std::vector<std::string> scanQuantityEntries(const TXPD& x, int regIndex, int fitpeak) {
    if (fitpeak < 0)
        return {"Area(lin.bck.)", "Area", "Mesh_current", "Area(lin.bck.)/mesh_current", "Area/mesh_current",
                "Area_from_fit"};
    std::vector<std::string> out{"Area"};
    if (const TXPSRegion* region = x.getRegion(regIndex))
        if (const TCurve* peak = region->fitcurve.getPeak(fitpeak))
            for (int i = 0; i < peak->coefCount && i < int(peak->coefNames.size()); ++i)
                out.push_back(peak->coefNames[std::size_t(i)]);
    return out;
}

std::vector<TScanCurve> scanCurves(TXPD& x, const TScanCurveOptions& o) {
    std::vector<TScanCurve> out;
    const double c = o.polComp < -9 || std::isnan(o.polComp) ? 0 : o.polComp;
    std::string title = o.expression;
    if (title.empty()) {
        const std::size_t blank = o.peakEntry.find(' ');
        title = (blank == std::string::npos ? o.peakEntry : o.peakEntry.substr(blank + 1)) + "_" + o.quantityEntry;
    }
    const int first = o.allRegions ? 0 : x.reg;
    const int last = o.allRegions ? x.regionCount() - 1 : x.reg;
    for (int r = first; r <= last; ++r) {
        const TXPSRegion* region = x.getRegion(r);
        auto scan = x.getScan(o.scanType, x.az, x.pol, r);
        if (!region || !scan || scan->N() < 2)
            continue;
        double m = 1;
        if (o.normalize) {
            m = std::accumulate(scan->Y.begin(), scan->Y.end(), 0.0) / scan->N();
            if (m == 0)
                m = 1;
        }
        for (int i = 0; i < scan->N(); ++i) {
            const double theta = o.scanType == 1 ? scan->X[std::size_t(i)] : x.polStart + x.pol * x.polStep;
            scan->Y[std::size_t(i)] = scan->Y[std::size_t(i)] / std::pow(std::cos(theta * 3.141 / 180), c) / m;
        }
        TScanCurve curve;
        curve.title = o.allRegions ? region->Title + "_" + title : title;
        curve.wave = std::move(*scan);
        curve.region = r;
        out.push_back(std::move(curve));
    }
    return out;
}

} // namespace ordexa
