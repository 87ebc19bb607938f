#pragma once
// Fitting a region's spectrum with its fit model: what the batch tool's fit command does and the fit
// view will do, in one place.
#include "fitting/FitResult.h"

#include <filesystem>

namespace ordexa {

class IFitMethod;
class TXPSRegion;

// Reads the fit settings file into the region's model (replacing it) with the region's energy axis.
// EOrdexaError when the file is no fit settings file.
void readRegionFitModel(TXPSRegion& region, const std::filesystem::path& modelFile);

// Fits the display data inside the fit range with `method`. With `modelFile`, the fit settings file is
// first read into the region's model (replacing it) with the region's energy axis. Afterwards the
// fitted values travel with the data (its fit coefficients and area), as after a fit in the fit view.
// EOrdexaError when the file is no fit settings file, the model has no component or an expression of
// it does not compile, the fit range holds no data, or the fit itself fails.
TFitResult fitRegion(TXPSRegion& region, const IFitMethod& method,
                     const std::filesystem::path& modelFile = {});

} // namespace ordexa
