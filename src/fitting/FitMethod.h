#pragma once
// The fit methods behind one interface, and the table that names them. A method minimises the sum of
// squared residuals of the problem bound in a TFit (TFit::run binds it and records the result); it
// reports every step through the TFit (onFit, progress, stop) and ends by its own tests.
//
//   "quad"     the quad-searching method: parabolic steps coefficient by coefficient, then a parabolic
//              line search along their combined step (FitQuad.cpp)
//   "simplex"  the downhill simplex (FitSimplex.cpp)
//   "lm"       Levenberg-Marquardt on the residuals with the model's Jacobian; the one that also
//              estimates the standard errors (FitLM.cpp)
#include "fitting/FitResult.h"

#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TFit;

class IFitMethod {
public:
    virtual ~IFitMethod() = default;
    // The name the table, the batch tool and the settings use.
    virtual std::string_view name() const = 0;
    // Runs on fit.problem(), starting from the coefficients as they stand, and leaves the best it
    // found in the curve and its cost in fit.err. Errors propagate.
    virtual TFitResult run(TFit& fit) const = 0;
};

// The methods in the order a list offers them.
const std::vector<const IFitMethod*>& fitMethods();
// The method of that name; nullptr when there is none.
const IFitMethod* findFitMethod(std::string_view name);
// "quad, simplex or lm": the names for a message.
std::string fitMethodNames();

// The methods themselves (defined in their files).
const IFitMethod& quadFitMethod();
const IFitMethod& simplexFitMethod();
const IFitMethod& levenbergMarquardtFitMethod();

} // namespace ordexa
