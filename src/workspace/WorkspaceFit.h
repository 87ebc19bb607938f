#pragma once
// Fitting in the workspace: a region's spectrum, several regions in turn ("Fit all" of the fit window),
// every point of a scan, and the fit window's actions on region models (copy values, copy fit, delete
// fit, load settings, a scan's fit coefficients). Part of TWorkspace (Workspace.h), which callers go
// through; the items a running fit holds are the workspace's locks.
#include "workspace/WorkspaceRequests.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ordexa {

class IProgress;
class TMultiPeakCurve;
class TWave;
class TWorkspace;
class TXPD;
class TXPSRegion;
struct TFitSettings;

// What "Copy values" of the fit window carries of each chosen coefficient.
enum FitValuePart : unsigned {
    fitValue = 1,
    fitFixed = 2,
    fitLower = 4,
    fitUpper = 8,
    fitExpression = 16,
};

class TWorkspaceFit {
public:
    explicit TWorkspaceFit(TWorkspace& workspace) : ws_(workspace) {}

    // --- fitting (WorkspaceFit.cpp) ----------------------------------------------------------------

    // Fits the region's display data with its model (read from `request.modelFile` first when given)
    // and stores the fitted values with the data; one step of undo.
    TRegionFitReport fitRegion(TXPSRegion& region, const TFitRequest& request, IProgress* progress);
    // "Fit all" of the fit window: each region's display data fitted in turn with its own model, as
    // fitRegion fits one, with `settings` (the window's method, stop, reduction and position search).
    // While a region is fitted its 1-based place in the list is the variable "index" (and "i") of its
    // model's expressions. Every region fitted is one step of its own document's undo, as a fit of
    // one region is: Undo takes back one region at a time, a stop keeps the regions done, and a list
    // may span documents. A region being measured, one that cannot be fitted (regionFitProblem) or
    // whose run fails is passed over with the reason and left as it was. The regions are locked until
    // their turn is over. With `watch.owner`, this may be called on another thread: everything but the
    // runs then happens on the owner's.
    TRegionsFitReport fitRegions(const std::vector<TXPSRegion*>& regions, const TFitSettings& settings,
                                 const TRegionsFitWatch& watch);
    // Fits the model of one of the scan's regions to every point spectrum in the chosen range on all
    // cores (data/XPDFitAll.h); one step of undo. With `model` (a fit settings file or its text), the
    // region's model is read from it first (part of the same step).
    TScanFitReport fitScan(TXPD& scan, const TScanFitOptions& options, const TFitModelSource& model,
                           IProgress* progress);

    // --- the fit window's actions on region models (WorkspaceFitModels.cpp) --------------------------

    // "Copy values": the coefficients of `model` chosen by index in `coefs` into the model of each
    // region, where it has a coefficient of the same name, with the parts chosen (FitValuePart).
    // One step "Fit: copy values" for each region whose model changed; returns how many did.
    int copyFitValues(const TMultiPeakCurve& model, const std::vector<bool>& coefs, unsigned parts,
                      const std::vector<TXPSRegion*>& regions);
    // "Copy fit": each region's model becomes `model` (as its text, read with the region's energy
    // axis and data); one step "Fit: copy fit" for each region whose model changed.
    int copyFit(const TMultiPeakCurve& model, const std::vector<TXPSRegion*>& regions);
    // "Delete fit": each region's model and its fitted values go; one step "Fit: delete fit" each.
    int deleteFits(const std::vector<TXPSRegion*>& regions);
    // Reads a fit settings file into the region's model (merged into it with `merge`); its values
    // become the fitted values of `spectrum` (the display data, or one of the region's point spectra
    // in its scan) and the notes say where the model came from. One step "Fit: load settings" or
    // "Fit: merge settings"; EOrdexaError "Not a fit settings file", and nothing changed, for
    // anything else.
    void loadFitSettings(TXPSRegion& region, TWave& spectrum, const std::filesystem::path& file, bool merge);
    // "Load fit coefs" of a scan: the model of the scan's region `region` and the fitted values of its
    // points read from a file TXPD::saveFitsToFile wrote. One step "Load fit coefs"; false, and no
    // step, when the file changes nothing (it holds neither section). ERangeError for a region the
    // scan does not have.
    bool loadScanFits(TXPD& scan, int region, const std::filesystem::path& file);

private:
    // Makes `change` to the region and records it as one step named `text` (commitRegionEdit); a
    // change that throws is taken back first. False when nothing changed.
    bool changeRegion(TXPSRegion& region, const std::string& text, unsigned parts,
                      const std::function<void(TXPSRegion&)>& change);

    TWorkspace& ws_;
};

} // namespace ordexa
