#include "data/RegionFit.h"

#include "data/XPSRegion.h"
#include "fitting/Fit.h"
#include "fitting/FitMethod.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"

#include <memory>

namespace ordexa {

void readRegionFitModel(TXPSRegion& region, const std::filesystem::path& modelFile) {
    const TAxis axis = region.AxisBind ? axisBind : axisKin;
    region.fitcurve.axis = axis;
    if (!loadFitSettings(modelFile, region.fitcurve, false, axis))
        throw EOrdexaError("\"" + modelFile.string() + "\" is not a fit settings file");
}

TFitResult fitRegion(TXPSRegion& region, const IFitMethod& method, const std::filesystem::path& modelFile) {
    TMultiPeakCurve& model = region.fitcurve;
    if (!modelFile.empty())
        readRegionFitModel(region, modelFile);
    if (model.peakCount() == 0)
        throw EOrdexaError("The region \"" + region.Title + "\" has no fit model");
    const std::string compileError = model.compileExpressions();
    if (!compileError.empty())
        throw EOrdexaError("Fit model: " + compileError);

    // The part of the spectrum inside its fit range; the fit binds the model to it.
    const std::unique_ptr<TWave> data = region.DispData.getRangeWave();
    if (!data || data->N() == 0)
        throw EOrdexaError("The region \"" + region.Title + "\" has no data to fit");
    TFit fit(&model);
    const TFitResult result = fit.run(method, data.get());

    model.saveCoefs(region.DispData.fitCoefs);
    region.DispData.area = model.getPrm(prmArea);
    return result;
}

} // namespace ordexa
