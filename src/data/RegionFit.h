#pragma once
// The one road of a fit of a spectrum with its model, for the fit window and ordexa-cli alike: the
// data the fit sees, the start values, the run, and where the fitted values go afterwards. The window
// runs the same steps on its worker thread, with a copy of the model (TModelFit below); a scan's
// points follow the same steps on every core (XPDFitAll.h).
#include "fitting/FitResult.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ordexa {

class IFitMethod;
class TFit;
class TMultiPeakCurve;
class TWave;
class TXPSRegion;

// How a fit runs; the fit window's tool bar and ordexa-cli fit's options fill the same settings.
struct TFitSettings {
    // The quad-searching method when null.
    const IFitMethod* method = nullptr;
    // A step that lowers the cost by less than 10^-stopExponent ends the fit; 11: never (only the
    // step limit, a zero cost or a stop).
    int stopExponent = 4;
    // The data averaged over this many points (1..10).
    int reduction = 1;
    // The position pre-search before the method.
    bool quickPosition = false;

    const IFitMethod& fitMethod() const;
    double derrStop() const;
};

// The data a fit of `spectrum` runs on: the points inside its fit range, averaged over `reduction`
// points, sorted by X.
std::unique_ptr<TWave> fitDataOf(const TWave& spectrum, int reduction);

// Binds `model` to the fit data of `spectrum`, starts it from the spectrum's fitted values (those
// the model has beyond them stay), compiles its expressions and evaluates it. Returns the compile
// error, "" when there is none (the model is bound all the same).
std::string bindFitModel(TMultiPeakCurve& model, const TWave& spectrum, int reduction);

// Stores the fitted values with the spectrum: the model's coefficients and its total peak area. The
// spectrum's views, files and the next fit read them there.
void storeFittedValues(TWave& spectrum, TMultiPeakCurve& model);

// Reads the fit settings file into the region's model (replacing it) with the region's energy axis;
// its values become the display data's fitted values. EOrdexaError when the file is no fit settings file.
void readRegionFitModel(TXPSRegion& region, const std::filesystem::path& modelFile);
// The same from the text of such a file (a script's model given as text).
void readRegionFitModelText(TXPSRegion& region, const std::string& text);

// Why a region cannot be fitted: no model, an expression that does not compile, no data in the fit
// range; "" when it can.
std::string regionFitProblem(const TXPSRegion& region);

// One fit of a bound model, in place: the position pre-search when asked, then the method. `onStep`
// sees every step (and may stop the fit); an error inside the run is thrown on.
TFitResult runFit(TMultiPeakCurve& bound, const TFitSettings& settings, const std::function<void(TFit&)>& onStep = {});

// One fit run of a bound model, on a copy of it: the caller's model is only read, so that it may be
// shown while the copy is fitted on another thread. run() may be called on any thread; the fitted
// values are then in fitted(), whatever ended the run.
class TModelFit {
public:
    TModelFit(const TMultiPeakCurve& bound, TFitSettings settings);
    ~TModelFit();
    TModelFit(const TModelFit&) = delete;
    TModelFit& operator=(const TModelFit&) = delete;

    // The position pre-search when asked, then the method. `onStep` sees every step (and may stop the
    // fit). An error inside the run is thrown on, with the values reached kept in fitted().
    TFitResult run(const std::function<void(TFit&)>& onStep = {});
    const TMultiPeakCurve& fitted() const { return *model_; }
    const TFitSettings& settings() const { return settings_; }

private:
    std::unique_ptr<TMultiPeakCurve> model_;
    TFitSettings settings_;
};

// The fitted values of `fitted` (a TModelFit's copy) into the model it was copied from, which is then
// evaluated on its data.
void takeFittedValues(TMultiPeakCurve& model, const TMultiPeakCurve& fitted);

// A copy of a model (components, values, flags, limits, expressions, and the variables its
// expressions read) bound to the same data.
std::unique_ptr<TMultiPeakCurve> copyBoundModel(const TMultiPeakCurve& model);

// Why the fitted values cannot be trusted, as one line: more free coefficients than points, a
// coefficient ending at a limit; "" when nothing speaks against them. (Running into the step limit is
// not one: the quad method often ends there on a good fit.)
std::string fitWarning(TMultiPeakCurve& fitted);

} // namespace ordexa
