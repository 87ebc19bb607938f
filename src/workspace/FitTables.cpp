/*
 * Turns fit option names into fit methods and scan-fit start modes, throwing EOrdexaError with the
 * accepted names otherwise. It also flattens a scan-fit report into a table with one row per point
 * and one message per failed point.
 */
#include "workspace/FitTables.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"

namespace ordexa {

const IFitMethod& fitMethodNamed(const std::string& name) {
    const IFitMethod* method = findFitMethod(name);
    if (!method)
        throw EOrdexaError("unknown method \"" + name + "\" (" + fitMethodNames() + ")");
    return *method;
}

TScanFitStart scanFitStartNamed(const std::string& name) {
    if (name == "model")
        return TScanFitStart::model;
    if (name == "neighbour")
        return TScanFitStart::neighbour;
    throw EOrdexaError("--start takes model or neighbour, not \"" + name + "\"");
}

TScanFitTable scanFitTable(const TXPD& scan, int region, const TScanFitReport& report) {
    TScanFitTable table;
    const TMultiPeakCurve& model = scan.getRegion(region)->fitcurve;
    table.columns = {"polar", "azimuth", "chi2"};
    // After polar, azimuth and chi2 comes one column per coefficient of the region's fit model,
    // named by getCoefExp, so each row has 3 + coefCount values.
    for (int g = 0; g < model.coefCount; ++g)
        table.columns.push_back(model.getCoefExp(g));
    table.rows.reserve(report.points.size());
    for (const TScanPointFit& p : report.points) {
        std::vector<double> row{scan.getPolAngle(p.polIndex), scan.getAzAngle(p.azIndex), p.chi2};
        const TWave* w = scan.getWaveByIndex(p.azIndex, p.polIndex, region);
        // A fitted point reads its coefficients from its wave's fitCoefs. An unfitted point keeps
        // its row with NaN coefficients and also adds a failure line naming its angles and its
        // error.
        for (int g = 0; g < model.coefCount; ++g)
            row.push_back(p.fitted ? w->fitCoefs[std::size_t(g)] : TWave::NaN);
        table.rows.push_back(std::move(row));
        if (!p.fitted)
            table.failures.push_back("polar " + formatGeneral(scan.getPolAngle(p.polIndex)) + ", azimuth " +
                                     formatGeneral(scan.getAzAngle(p.azIndex)) + ": " + p.error);
    }
    return table;
}

} // namespace ordexa
