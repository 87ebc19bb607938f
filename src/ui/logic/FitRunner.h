#pragma once
// TFitRunner: one fit on a worker thread, on a copy of the model (data/RegionFit.h TModelFit, the fit
// road ordexa-cli takes too), so that the window keeps drawing and the model the view shows is never
// written by another thread. Each step leaves the coefficients
// reached in a one-place mailbox (a newer step replaces an unread one) and calls `onStepReady` only
// when the mailbox was read since the last call, so a fast fit cannot flood the window's event queue
// however slowly it draws; the window reads the mailbox with takeStep() when it is ready to draw. The
// end hands the result to `onDone`. Both callbacks run on the worker thread, and the view posts them
// to its own thread. stop() ends the run after the step in progress; the coefficients reached are in
// the last step and in the result.
#include "data/RegionFit.h"
#include "fitting/FitResult.h"
#include "support/LatestValue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ordexa {

class TMultiPeakCurve;

class TFitRunner {
public:
    struct Step {
        std::vector<double> coefs;
        double err = 0;
        double derr = 0;
        int iteration = 0;
    };
    struct Done {
        TFitResult result;
        std::vector<double> coefs;
        double err = 0;
        double derr = 0;
        int iteration = 0;
        // The message of the error that ended the run ("" otherwise).
        std::string error;
    };

    TFitRunner();
    // Stops a run in progress and waits for it.
    ~TFitRunner();
    TFitRunner(const TFitRunner&) = delete;
    TFitRunner& operator=(const TFitRunner&) = delete;

    std::function<void()> onStepReady;
    std::function<void(Done)> onDone;

    // The latest step not yet taken (any thread; the lock is held only to move it out).
    std::optional<Step> takeStep();

    // Copies the model (bound to its data) and starts the fit of the copy. A run still in progress is
    // stopped and waited for first.
    void start(const TMultiPeakCurve& model, const TFitSettings& settings);
    void stop() { stopRequested_ = true; }
    // Stops and waits for the worker; no callback runs afterwards.
    void cancel();
    bool running() const { return running_; }

private:
    void publishStep(Step step);

    TLatestValue<Step> latest_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::jthread worker_;
};

} // namespace ordexa
