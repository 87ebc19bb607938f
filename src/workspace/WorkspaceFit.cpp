// Fitting in the workspace: a region's spectrum, and every point of a scan.
#include "workspace/Workspace.h"

#include "data/RegionCommands.h"
#include "data/RegionFit.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"

namespace ordexa {

namespace {

std::string fitCommandText(const IFitMethod& method) {
    return "Fit (" + std::string(method.name()) + ")";
}

} // namespace

TRegionFitReport TWorkspace::fitRegion(TXPSRegion& region, const TFitRequest& request, IProgress* progress) {
    OptionalProgressScope scope(progress);
    TFitSettings settings;
    settings.method = request.method;
    TRegionFitReport report;
    auto fit = [&](TXPSRegion& r) {
        if (!request.modelFile.empty())
            readRegionFitModel(r, request.modelFile);
        const std::string problem = regionFitProblem(r);
        if (!problem.empty())
            throw EOrdexaError(problem);
        const std::string compileError = bindFitModel(r.fitcurve, r.DispData, settings.reduction);
        if (!compileError.empty())
            throw EOrdexaError("Fit model: " + compileError);
        TModelFit run(r.fitcurve, settings);
        report.result = run.run();
        takeFittedValues(r.fitcurve, run.fitted());
        storeFittedValues(r.DispData, r.fitcurve);
        report.warning = fitWarning(r.fitcurve);
    };
    run(TRegionCommand::byChange(region, fitCommandText(settings.fitMethod()), rpFit, fit), region);
    return report;
}

TScanFitReport TWorkspace::fitScan(TXPD& scan, const TScanFitOptions& options, const std::filesystem::path& modelFile,
                                   IProgress* progress) {
    TXPSRegion* region = scan.getRegion(options.region);
    if (!region)
        throw EOrdexaError("The scan \"" + scan.Title + "\" has no region " + formatInt(options.region) + " (it has " +
                           formatInt(scan.regionCount()) + ")");
    OptionalProgressScope scope(progress);
    TScanFitReport report;
    const unsigned parts = rpScanFits | (modelFile.empty() ? 0u : unsigned(rpFit));
    auto fit = [&](TXPSRegion& r) {
        if (!modelFile.empty())
            readRegionFitModel(r, modelFile);
        report = fitScanPoints(scan, options);
    };
    run(TRegionCommand::byChange(*region, options.cross ? "Fit cursor" : "Fit all points", parts, fit), *region);
    return report;
}

} // namespace ordexa
