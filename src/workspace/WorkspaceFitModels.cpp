// The fit window's actions on region models in the workspace: copy values, copy fit, delete fit, load
// settings and a scan's fit coefficients, each one step of a region's document.
#include "workspace/WorkspaceFit.h"

#include "data/RegionCommands.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "workspace/Workspace.h"

namespace ordexa {

bool TWorkspaceFit::changeRegion(TXPSRegion& region, const std::string& text, unsigned parts,
                                 const std::function<void(TXPSRegion&)>& change) {
    // Checked before the change is tried: the acquisition worker owns a region it measures.
    if (ws_.isLocked(region))
        throw ws_.lockedRefusal(region);
    const TRegionState before = TRegionState::capture(region, parts);
    try {
        change(region);
    } catch (...) {
        before.applyTo(region);
        throw;
    }
    return ws_.commitRegionEdit(region, text, before);
}

int TWorkspaceFit::copyFitValues(const TMultiPeakCurve& model, const std::vector<bool>& coefs, unsigned parts,
                                 const std::vector<TXPSRegion*>& regions) {
    // Only read: the curve's coefficient getters are not const.
    TMultiPeakCurve& from = const_cast<TMultiPeakCurve&>(model);
    auto chosen = [&](int g) { return g >= 0 && std::size_t(g) < coefs.size() && coefs[std::size_t(g)]; };
    int changed = 0;
    for (TXPSRegion* region : regions) {
        if (&region->fitcurve == &model)
            continue;
        changed += changeRegion(*region, "Fit: copy values", rpFit, [&](TXPSRegion& r) {
            TMultiPeakCurve& dest = r.fitcurve;
            for (int g = 0; g < model.coefCount; ++g) {
                if (!chosen(g))
                    continue;
                // Coefficients are matched by name: the models may differ in their components.
                const int d = dest.getCoefIndex(model.getCoefExp(g));
                if (d < 0)
                    continue;
                if (parts & fitValue)
                    *dest.getCoef(d) = *from.getCoef(g);
                if (parts & fitFixed)
                    *dest.getCoefFix(d) = *from.getCoefFix(g);
                if (parts & fitLower)
                    *dest.getCoefMin(d) = *from.getCoefMin(g);
                if (parts & fitUpper)
                    *dest.getCoefMax(d) = *from.getCoefMax(g);
                if (parts & fitExpression)
                    dest.setCoefCalc(d, model.getCoefCalcExp(g));
            }
            dest.compileExpressions();
            dest.saveCoefs(r.DispData.fitCoefs);
        });
    }
    return changed;
}

int TWorkspaceFit::copyFit(const TMultiPeakCurve& model, const std::vector<TXPSRegion*>& regions) {
    StringList text;
    model.saveToStringList(text);
    int changed = 0;
    for (TXPSRegion* region : regions) {
        if (&region->fitcurve == &model)
            continue;
        changed += changeRegion(*region, "Fit: copy fit", rpFit, [&](TXPSRegion& r) {
            std::unique_ptr<TWave> data = r.DispData.getRangeWave();
            int line = 0;
            r.fitcurve.loadFromStringList(text, line, data.get(), false, r.AxisBind ? axisBind : axisKin);
            r.fitcurve.compileExpressions();
            r.fitcurve.saveCoefs(r.DispData.fitCoefs);
        });
    }
    return changed;
}

int TWorkspaceFit::deleteFits(const std::vector<TXPSRegion*>& regions) {
    int changed = 0;
    for (TXPSRegion* region : regions)
        changed += changeRegion(*region, "Fit: delete fit", rpFit, [](TXPSRegion& r) {
            r.fitcurve.deleteAllPeaks();
            r.DispData.fitCoefs.clear();
        });
    return changed;
}

void TWorkspaceFit::loadFitSettings(TXPSRegion& region, TWave& spectrum, const std::filesystem::path& file,
                                    bool merge) {
    // A point spectrum of a scan keeps its fitted values in the scan: they are part of the step.
    const unsigned parts = rpFit | rpNotes | (&spectrum == &region.DispData ? 0u : unsigned(rpScanFits));
    changeRegion(region, merge ? "Fit: merge settings" : "Fit: load settings", parts, [&](TXPSRegion& r) {
        if (!ordexa::loadFitSettings(file, r.fitcurve, merge, r.AxisBind ? axisBind : axisKin))
            throw EOrdexaError("Not a fit settings file");
        r.fitcurve.compileExpressions();
        r.fitcurve.saveCoefs(spectrum.fitCoefs);
        r.addNote(merge ? "Fit merged with settings in file \"" + file.string() + "\""
                        : "Fit loaded from file \"" + file.string() + "\"");
    });
}

bool TWorkspaceFit::loadScanFits(TXPD& scan, int regionIndex, const std::filesystem::path& file) {
    TXPSRegion* region = scan.getRegion(regionIndex);
    if (!region)
        throw ERangeError("The scan has no region " + formatInt(regionIndex + 1));
    return changeRegion(*region, "Load fit coefs", rpFit | rpScanFits, [&](TXPSRegion&) {
        // The file names no region: it is read into the one chosen here, whatever the cursor shows.
        const int current = scan.reg;
        scan.reg = regionIndex;
        try {
            scan.loadFitsFromFile(file);
        } catch (...) {
            scan.reg = current;
            throw;
        }
        scan.reg = current;
    });
}

} // namespace ordexa
