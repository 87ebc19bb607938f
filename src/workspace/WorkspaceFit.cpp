// Fitting in the workspace: a region's spectrum, several regions in turn, and every point of a scan.
#include "workspace/WorkspaceFit.h"

#include "acquisition/GuiThread.h"
#include "data/RegionCommands.h"
#include "data/RegionFit.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace ordexa {

namespace {

// A method whose name() is "X" gives the step text "Fit (X)".
std::string fitCommandText(const IFitMethod& method) {
    return "Fit (" + std::string(method.name()) + ")";
}

// Model text takes precedence over a model file. When both are empty, the region's current model
// is used as it stands.
void readFitModel(TXPSRegion& region, const TFitModelSource& model) {
    if (!model.text.empty())
        readRegionFitModelText(region, model.text);
    else if (!model.file.empty())
        readRegionFitModel(region, model.file);
}

// For each coefficient index from 0 to coefCount-1, takes the coefficient's expression name and
// its current value from the model. The error and reason are filled only when the fit produced
// uncertainties, read at the same index.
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

// A region's place in a list of regions as the variables "index" and "i" of its model; what the
// model had under those names before comes back with restore().
class TListPlace {
public:
    // For each of the two names, any existing value is remembered before the place is set.
    // restore() must be called explicitly, because nothing restores the names on destruction.
    TListPlace(TMultiPeakCurve& model, double place) : model_(model) {
        for (std::size_t n = 0; n < std::size(names_); ++n) {
            const auto it = model.variables().find(names_[n]);
            if (it != model.variables().end())
                saved_[n] = it->second;
            model.setVariable(names_[n], place);
        }
    }
    // A name that had a value gets it back, and one that had none is removed. The model therefore
    // ends with the same variables it started with.
    void restore() {
        for (std::size_t n = 0; n < std::size(names_); ++n)
            saved_[n] ? model_.setVariable(names_[n], *saved_[n]) : model_.removeVariable(names_[n]);
    }

private:
    static constexpr const char* names_[2] = {"index", "i"};
    TMultiPeakCurve& model_;
    std::optional<double> saved_[2];
};

} // namespace

// The lambda runs inside the region command for the fit parts, and it fills `report` by reference.
// The order is: read the model, check the region, bind the model to the display data, run, copy
// the fitted values back into the curve, then store them in the data. A problem or a compile error
// is thrown as EOrdexaError before any run.
TRegionFitReport TWorkspaceFit::fitRegion(TXPSRegion& region, const TFitRequest& request,
                                          IProgress* progress) {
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
    ws_.run(TRegionCommand::byChange(region, fitCommandText(settings.fitMethod()), rpFit, fit), region);
    return report;
}

// Work that touches the items goes through `watch.owner` when one is set, and runs inline
// otherwise. Each region has three phases: it is prepared on the owner, fitted on the calling
// thread, and finished on the owner. The stop flag is checked before each region and at every step
// of a fit.
TRegionsFitReport TWorkspaceFit::fitRegions(const std::vector<TXPSRegion*>& regions,
                                            const TFitSettings& settings, const TRegionsFitWatch& watch) {
    const auto onOwner = [&](const std::function<void()>& job) {
        watch.owner ? watch.owner->runSync(job) : job();
    };
    const auto stopped = [&] { return watch.stop && watch.stop->load(); };
    const std::string text = fitCommandText(settings.fitMethod());
    TRegionsFitReport report;

    // Locked from the start, so that no region of the list is deleted or changed before its turn.
    // Why a region is already held by something else (measured, or fitted by another run): passed over.
    std::vector<ItemLock> held(regions.size(), ItemLock::none);
    std::vector<const TExperimentItem*> locked;
    onOwner([&] {
        for (std::size_t k = 0; k < regions.size(); ++k) {
            held[k] = ws_.lockOf(*regions[k]);
            if (held[k] == ItemLock::none) {
                ws_.inUse_.push_back(regions[k]);
                locked.push_back(regions[k]);
            }
        }
    });
    // Only items that this call locked itself are removed from inUse_. A second unlock of the same
    // item finds nothing and does nothing.
    const auto unlock = [&](const TExperimentItem* item) {
        if (const auto it = std::find(locked.begin(), locked.end(), item); it != locked.end()) {
            locked.erase(it);
            if (const auto used = std::find(ws_.inUse_.begin(), ws_.inUse_.end(), item);
                used != ws_.inUse_.end())
                ws_.inUse_.erase(used);
        }
    };
    // The destructor releases whatever is still locked on every exit, including an exception out
    // of a phase.
    struct Unlock {
        std::function<void()> all;
        ~Unlock() {
            try {
                all();
            } catch (...) {
                // The owner refused the job (it is going away); there is nothing left to unlock for.
            }
        }
    } unlockRest{[&] {
        onOwner([&] {
            while (!locked.empty())
                unlock(locked.back());
        });
    }};

    for (std::size_t k = 0; k < regions.size(); ++k) {
        if (stopped()) {
            report.stopped = true;
            break;
        }
        TXPSRegion& region = *regions[k];
        TRegionsFitReport::Region outcome;
        outcome.region = &region;
        std::optional<TListPlace> place;
        std::optional<TRegionState> before;
        std::unique_ptr<TModelFit> job;
        // As fitRegion does before its run: the model bound to the fit data and copied for the run.
        onOwner([&] {
            if (watch.starting)
                watch.starting(k, region);
            // A region held elsewhere is reported with the reason for refusal and is not fitted.
            // `place` stays empty, so the model is left untouched.
            if (held[k] != ItemLock::none) {
                outcome.problem = fitRefusal(held[k]);
                return;
            }
            // Places count from 1: the third region in the list sees index = i = 3 in its model.
            place.emplace(region.fitcurve, double(k + 1));
            try {
                outcome.problem = regionFitProblem(region);
                if (!outcome.problem.empty())
                    return;
                // Captured after the place variables are set and before binding. A later failure
                // can then put the region back with applyTo.
                before = TRegionState::capture(region, rpFit);
                const std::string compileError =
                    bindFitModel(region.fitcurve, region.DispData, settings.reduction);
                if (!compileError.empty()) {
                    before->applyTo(region);
                    outcome.problem = "Fit model: " + compileError;
                    return;
                }
                job = std::make_unique<TModelFit>(region.fitcurve, settings);
            } catch (...) {
                if (before)
                    before->applyTo(region);
                place->restore();
                throw;
            }
        });
        std::string failure;
        if (job) {
            try {
                // The fit runs off the owner. A stop request is passed to the fitter at its next
                // step, and `watch.step` sees the fitter along with the current fitted values.
                outcome.fit.result = job->run([&](TFit& f) {
                    if (stopped())
                        f.stop();
                    if (watch.step)
                        watch.step(f, job->fitted());
                });
            } catch (const std::exception& e) {
                // The failure is kept as text so that the region can be put back on the owner
                // before it is reported.
                failure = e.what();
            }
        }
        // As fitRegion does after its run, and the region's turn is over.
        onOwner([&] {
            if (job && !failure.empty()) {
                before->applyTo(region);
                outcome.problem = "Fit stopped: " + failure;
            } else if (job) {
                takeFittedValues(region.fitcurve, job->fitted());
                storeFittedValues(region.DispData, region.fitcurve);
                outcome.fit.warning = fitWarning(region.fitcurve);
                outcome.fit.coefficients = fittedCoefficients(region.fitcurve, outcome.fit.result);
                // The region is unlocked before committing. Otherwise the lock test inside
                // commitRegionEdit would find it held by this run.
                unlock(&region);
                try {
                    ws_.commitRegionEdit(region, text, *before);
                    outcome.fitted = true;
                } catch (const EOrdexaError& e) {
                    outcome.problem = e.message();
                }
            }
            // This covers the regions that were never committed: refused, failed, or with no job.
            // For a committed region it does nothing.
            unlock(&region);
            if (place)
                place->restore();
            if (watch.done)
                watch.done(k, outcome);
        });
        report.regions.push_back(std::move(outcome));
    }
    // A stop that arrives during the last region still marks the report as stopped.
    report.stopped = report.stopped || stopped();
    return report;
}

TScanFitReport TWorkspaceFit::fitScan(TXPD& scan, const TScanFitOptions& options,
                                      const TFitModelSource& model, IProgress* progress) {
    TXPSRegion* region = scan.getRegion(options.region);
    if (!region)
        throw EOrdexaError("The scan \"" + scan.Title + "\" has no region " + formatInt(options.region) +
                           " (it has " + formatInt(scan.regionCount()) + ")");
    OptionalProgressScope scope(progress);
    TScanFitReport report;
    // rpScanFits is always recorded. rpFit is added only when a model is given, since only then
    // does readFitModel change the region's fit model.
    const unsigned parts = rpScanFits | (model.given() ? unsigned(rpFit) : 0u);
    auto fit = [&](TXPSRegion& r) {
        readFitModel(r, model);
        // Locked only now, past the command's own lock test: while the threads write the points,
        // the window's events run in the progress and nothing there may read or change the scan.
        ws_.inUse_.push_back(&scan);
        // pop_back removes the last entry of inUse_. This relies on the scan still being last when
        // the lambda exits, whether it returns or throws.
        struct Release {
            std::vector<const TExperimentItem*>& list;
            ~Release() { list.pop_back(); }
        } release{ws_.inUse_};
        report = fitScanPoints(scan, options);
    };
    // The step text is "Fit cursor" when `options.cross` is set, and "Fit all points" otherwise.
    // The report filled by the lambda is returned after the command has run.
    ws_.run(TRegionCommand::byChange(*region, options.cross ? "Fit cursor" : "Fit all points", parts, fit),
            *region);
    return report;
}

} // namespace ordexa
