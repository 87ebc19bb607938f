#pragma once
// The heating-current control as the acquisition worker drives it between energy steps: the heating
// is paused while the analyzer counts and resumed after each exposure.
#include "support/Errors.h"

namespace ordexa {

class EXantrexException : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

class IHeatingControl {
public:
    virtual ~IHeatingControl() = default;
    // Hands the heating to the measurement (manual mode) before the first exposure.
    virtual int StartMan() = 0;
    // Waits until the current heating pulse has ended; 1 is success, 11 a bad mode.
    virtual int HeatWaitEnd() = 0;
    // Starts the next heating pulse after an exposure.
    virtual int HeatStart() = 0;
    // Gives the heating back to automatic control after the region.
    virtual int StartAuto() = 0;
};

// Tolerates isolated failures of HeatWaitEnd: each failure costs 10 points, each success returns
// one, and a failure that brings the penalty to 25 or more is final.
class THeatPenalty {
public:
    // Throws EXantrexException when `result` is a final failure.
    void check(int result);
    int penalty() const { return penalty_; }

private:
    int penalty_ = 0;
};

} // namespace ordexa
