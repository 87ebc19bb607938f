/*
 * Runs one fit of a copied model on a worker thread and hands its progress to the view through a
 * one-place mailbox and two callbacks. start() cancels any earlier run, copies the model into a
 * TModelFit, and the worker turns each fit step into a Step through publishStep(), then the end
 * into a Done for onDone. cancel() is the stop-and-wait path that start() and the destructor
 * share.
 */
#include "ui/logic/FitRunner.h"

#include "fitting/Fit.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "waves/Wave.h"

#include <exception>

namespace ordexa {

TFitRunner::TFitRunner() = default;

TFitRunner::~TFitRunner() {
    cancel();
}

// The flag is set before the join so that the worker's next step tells the fit to stop; the
// mailbox is emptied last, so no step of the old run can be taken afterwards.
void TFitRunner::cancel() {
    stopRequested_ = true;
    if (worker_.joinable())
        worker_.join();
    running_ = false;
    latest_.take();
}

void TFitRunner::publishStep(Step step) {
    if (latest_.put(std::move(step)) && onStepReady)
        onStepReady();
}

std::optional<TFitRunner::Step> TFitRunner::takeStep() {
    return latest_.take();
}

void TFitRunner::start(const TMultiPeakCurve& model, const TFitSettings& settings) {
    cancel();
    stopRequested_ = false;
    running_ = true;
    // Copied here, on the caller's thread: the worker never reads the model the view shows.
    std::shared_ptr<TModelFit> job = std::make_shared<TModelFit>(model, settings);
    worker_ = std::jthread([this, job] {
        Done done;
        double lastDerr = 0;
        try {
            done.result = job->run([this, &job, &lastDerr](TFit& f) {
                if (stopRequested_)
                    f.stop();
                lastDerr = f.derr;
                Step s;
                job->fitted().saveCoefs(s.coefs);
                s.err = f.err;
                s.derr = f.derr;
                s.iteration = f.iteration;
                publishStep(std::move(s));
            });
        } catch (const std::exception& e) {
            done.error = e.what();
            done.result.outcome = TFitOutcome::failed;
        }
        // This runs after the catch as well, so a failed run still reports the coefficients it
        // reached.
        job->fitted().saveCoefs(done.coefs);
        done.err = done.result.chi2;
        done.derr = lastDerr;
        done.iteration = done.result.steps;
        running_ = false;
        if (onDone)
            onDone(std::move(done));
    });
}

} // namespace ordexa
