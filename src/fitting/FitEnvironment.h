#pragma once
// What the fit model takes from the running program rather than from its own arguments: the
// catalogue of custom curves ("CustomCurves.ini", read at start-up and on request) and the number of
// end points a linear background averages ([Ordexa] LinearBackgroundAvgCount).
//
// The core context owns one and makes it current for its lifetime; without a context a default one
// serves (an empty catalogue, the default count), which is what most tests of the fit model want.
// Read from fits on any thread; changed only on the thread that owns the context, between fits.
#include "support/CurrentInstance.h"
#include "support/TextLines.h"

#include <string>

namespace ordexa {

struct FitEnvironment {
    // Curve names and one definition text block per name, same order.
    StringList customCurveNames;
    StringList customCurveTexts;
    // The error of the last catalogue load, "" when it succeeded.
    std::string customCurvesLoadError;
    int linearBackgroundAvgCount = 3;
};

// The current environment.
inline FitEnvironment& fitEnvironment() {
    return CurrentInstance<FitEnvironment>::get();
}

// Makes an environment current for the lifetime of the scope, then restores the previous one.
using FitEnvironmentScope = CurrentInstance<FitEnvironment>::Scope;

} // namespace ordexa
