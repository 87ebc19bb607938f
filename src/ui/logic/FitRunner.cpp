#include "ui/logic/FitRunner.h"

#include "fitting/Fit.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "waves/Wave.h"

#include <exception>

namespace ordexa {

TFitRunner::TFitRunner() = default;

TFitRunner::~TFitRunner() {
    cancel();
}

std::unique_ptr<TMultiPeakCurve> TFitRunner::copyModel(const TMultiPeakCurve& model) {
    auto copy = std::make_unique<TMultiPeakCurve>();
    copy->copyComponentsFrom(model);
    if (model.wave)
        copy->update(model.wave.get(), -1);
    return copy;
}

void TFitRunner::cancel() {
    stopRequested_ = true;
    if (worker_.joinable())
        worker_.join();
    running_ = false;
    std::lock_guard lock(mailboxLock_);
    latest_.reset();
    notified_ = false;
}

void TFitRunner::publishStep(Step step) {
    bool notify = false;
    {
        std::lock_guard lock(mailboxLock_);
        latest_ = std::move(step);
        notify = !notified_;
        notified_ = true;
    }
    if (notify && onStepReady)
        onStepReady();
}

std::optional<TFitRunner::Step> TFitRunner::takeStep() {
    std::lock_guard lock(mailboxLock_);
    notified_ = false;
    std::optional<Step> step = std::move(latest_);
    latest_.reset();
    return step;
}

void TFitRunner::start(const TMultiPeakCurve& model, const IFitMethod& method, double derrStop,
                       bool quickPosition) {
    cancel();
    stopRequested_ = false;
    running_ = true;
    std::shared_ptr<TMultiPeakCurve> copy = copyModel(model);
    worker_ = std::jthread([this, copy, &method, derrStop, quickPosition] {
        TFit fit(copy.get());
        fit.derrStop = derrStop;
        fit.onFit = [this, &copy](TFit& f) {
            if (stopRequested_)
                f.stop();
            Step s;
            copy->saveCoefs(s.coefs);
            s.err = f.err;
            s.derr = f.derr;
            s.iteration = f.iteration;
            publishStep(std::move(s));
        };
        Done done;
        try {
            if (quickPosition && !stopRequested_)
                fit.fitPosition(copy->wave.get());
            if (stopRequested_)
                fit.stop();
            done.result = fit.run(method, copy->wave.get());
        } catch (const std::exception& e) {
            done.error = e.what();
            done.result.outcome = TFitOutcome::failed;
        }
        copy->saveCoefs(done.coefs);
        done.err = fit.err;
        done.derr = fit.derr;
        done.iteration = fit.iteration;
        running_ = false;
        if (onDone)
            onDone(std::move(done));
    });
}

} // namespace ordexa
