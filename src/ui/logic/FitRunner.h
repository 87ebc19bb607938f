#pragma once
// TFitRunner: one fit on a worker thread, on a copy of the model, so that the window keeps drawing
// and the model the view shows is never written by another thread. Each step hands the coefficients
// reached to `onStep`, the end hands the result to `onDone`; both are called on the worker thread,
// and the view posts them to its own thread. stop() ends the run after the step in progress; the
// coefficients reached are in the last step and in the result.
#include "fitting/FitResult.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ordexa {

class IFitMethod;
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

    std::function<void(Step)> onStep;
    std::function<void(Done)> onDone;

    // Copies the model (bound to its data) and starts the method on the copy. `quickPosition` runs the
    // position pre-search first. A run still in progress is stopped and waited for first.
    void start(const TMultiPeakCurve& model, const IFitMethod& method, double derrStop, bool quickPosition);
    void stop() { stopRequested_ = true; }
    // Stops and waits for the worker; no callback runs afterwards.
    void cancel();
    bool running() const { return running_; }

    // A copy of the model (components, values, flags, limits, expressions) bound to the same data.
    static std::unique_ptr<TMultiPeakCurve> copyModel(const TMultiPeakCurve& model);

private:
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> running_{false};
    std::jthread worker_;
};

} // namespace ordexa
