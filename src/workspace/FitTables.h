#pragma once
// The fit options both programs take by name, and the table of a scan's fitted points that
// `ordexa-cli fit-scan` prints and the Python module gives as an array.
#include "workspace/WorkspaceRequests.h"

#include <string>

namespace ordexa {

class IFitMethod;
class TXPD;

// The fit method of that name ("quad", "simplex", "lm"); EOrdexaError naming the methods otherwise.
const IFitMethod& fitMethodNamed(const std::string& name);
// "model" or "neighbour"; EOrdexaError otherwise.
TScanFitStart scanFitStartNamed(const std::string& name);

// The points of `report` (a fit of the scan's region `region`) with their angles, cost and fitted
// coefficients.
TScanFitTable scanFitTable(const TXPD& scan, int region, const TScanFitReport& report);

} // namespace ordexa
