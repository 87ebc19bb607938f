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

void readFitModel(TXPSRegion& region, const TFitModelSource& model) {
    if (!model.text.empty())
        readRegionFitModelText(region, model.text);
    else if (!model.file.empty())
        readRegionFitModel(region, model.file);
}

std::vector<TFittedCoefficient> fittedCoefficients(TMultiPeakCurve& model, const TFitResult& result) {
    std::vector<TFittedCoefficient> coefficients;
    for (int g = 0; g < model.coefCount; ++g) {
        TFittedCoefficient c;
        c.name = model.getCoefExp(g);
        c.value = *model.getCoef(g);
        if (result.uncertainty) {
            c.error = result.uncertainty->coef[std::size_t(g)].error;
            c.reason = result.uncertainty->coef[std::size_t(g)].reason;
        }
        coefficients.push_back(std::move(c));
    }
    return coefficients;
}

} // namespace

TRegionFitReport TWorkspace::fitRegion(TXPSRegion& region, const TFitRequest& request, IProgress* progress) {
    OptionalProgressScope scope(progress);
    TFitSettings settings;
    settings.method = request.method;
    TRegionFitReport report;
    auto fit = [&](TXPSRegion& r) {
        readFitModel(r, {request.modelFile, request.modelText});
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
        report.coefficients = fittedCoefficients(r.fitcurve, report.result);
    };
    run(TRegionCommand::byChange(region, fitCommandText(settings.fitMethod()), rpFit, fit), region);
    return report;
}

TScanFitReport TWorkspace::fitScan(TXPD& scan, const TScanFitOptions& options, const TFitModelSource& model,
                                   IProgress* progress) {
    TXPSRegion* region = scan.getRegion(options.region);
    if (!region)
        throw EOrdexaError("The scan \"" + scan.Title + "\" has no region " + formatInt(options.region) + " (it has " +
                           formatInt(scan.regionCount()) + ")");
    OptionalProgressScope scope(progress);
    TScanFitReport report;
    const unsigned parts = rpScanFits | (model.given() ? unsigned(rpFit) : 0u);
    auto fit = [&](TXPSRegion& r) {
        readFitModel(r, model);
        // Locked only now, past the command's own lock test: while the threads write the points,
        // the window's events run in the progress and nothing there may read or change the scan.
        inUse_.push_back(&scan);
        struct Release {
            std::vector<const TExperimentItem*>& list;
            ~Release() { list.pop_back(); }
        } release{inUse_};
        report = fitScanPoints(scan, options);
    };
    run(TRegionCommand::byChange(*region, options.cross ? "Fit cursor" : "Fit all points", parts, fit), *region);
    return report;
}

} // namespace ordexa
