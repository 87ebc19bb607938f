// Edits the views make as the user types or drags, and the fit window's actions on region models.
#include "workspace/Workspace.h"

#include "data/ChartCommand.h"
#include "data/CommandGroup.h"
#include "data/ExperimentChart.h"
#include "data/LeedCommand.h"
#include "data/RegionCommands.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "fitting/MultiPeakCurve.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

namespace ordexa {

bool TWorkspace::commitRegionEdit(TXPSRegion& region, const std::string& text, const TRegionState& before) {
    std::unique_ptr<TRegionCommand> command = TRegionCommand::sinceState(region, text, before);
    if (!command)
        return false;
    commitEdit(std::move(command), region);
    return true;
}

void TWorkspace::commitEdit(std::unique_ptr<TCommand> done, const TExperimentItem& anchor) {
    if (!done)
        return;
    // The history makes the change again, so that its lock test sees it.
    done->undo();
    run(std::move(done), anchor);
}

void TWorkspace::commitEditWith(std::unique_ptr<TCommand> done, TXPSRegion& region, const TRegionState& before) {
    if (!done)
        return;
    std::unique_ptr<TRegionCommand> along = TRegionCommand::sinceState(region, "Edit Core level", before);
    if (!along) {
        commitEdit(std::move(done), region);
        return;
    }
    auto step = std::make_unique<TCommandGroup>(done->text());
    step->add(std::move(done));
    step->add(std::move(along));
    commitEdit(std::move(step), region);
}

bool TWorkspace::commitItemEdit(TExperimentItem& item, const TItemTexts& before) {
    const TItemTexts now = TItemTexts::capture(item);
    if (now == before)
        return false;
    commitEdit(std::make_unique<TItemTextsCommand>(item, "Edit " + now.title, before, now), item);
    return true;
}

bool TWorkspace::commitItemEditWith(TXPSRegion& region, const TItemTexts& before, const TRegionState& regionBefore) {
    const TItemTexts now = TItemTexts::capture(region);
    if (now == before)
        return commitRegionEdit(region, "Edit Core level", regionBefore);
    commitEditWith(std::make_unique<TItemTextsCommand>(region, "Edit " + now.title, before, now), region,
                   regionBefore);
    return true;
}

bool TWorkspace::commitLeedEdit(TExperimentLEED& leed, const TLeedSettings& before, const std::string& text) {
    TLeedSettings now = TLeedSettings::capture(leed);
    if (now == before)
        return false;
    commitEdit(std::make_unique<TLeedSettingsCommand>(leed, text, before, std::move(now)), leed);
    return true;
}

bool TWorkspace::changeRegion(TXPSRegion& region, const std::string& text, unsigned parts,
                              const std::function<void(TXPSRegion&)>& change) {
    // Checked before the change is tried: the acquisition worker owns a region it measures.
    if (isLocked(region))
        throw lockedRefusal(region);
    const TRegionState before = TRegionState::capture(region, parts);
    try {
        change(region);
    } catch (...) {
        before.applyTo(region);
        throw;
    }
    return commitRegionEdit(region, text, before);
}

int TWorkspace::copyFitValues(const TMultiPeakCurve& model, const std::vector<bool>& coefs, unsigned parts,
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

int TWorkspace::copyFit(const TMultiPeakCurve& model, const std::vector<TXPSRegion*>& regions) {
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

int TWorkspace::deleteFits(const std::vector<TXPSRegion*>& regions) {
    int changed = 0;
    for (TXPSRegion* region : regions)
        changed += changeRegion(*region, "Fit: delete fit", rpFit, [](TXPSRegion& r) {
            r.fitcurve.deleteAllPeaks();
            r.DispData.fitCoefs.clear();
        });
    return changed;
}

void TWorkspace::loadFitSettings(TXPSRegion& region, TWave& spectrum, const std::filesystem::path& file, bool merge) {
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

bool TWorkspace::loadScanFits(TXPD& scan, int regionIndex, const std::filesystem::path& file) {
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

bool TWorkspace::commitLegendEdit(TExperimentChart& chart, const TChartLists& before) {
    TChartLists now = TChartLists::capture(chart);
    if (now == before)
        return false;
    commitEdit(std::make_unique<TChartListsCommand>(chart, "Legend", before, std::move(now)), chart);
    return true;
}

bool TWorkspace::deleteChartCurves(TExperimentChart& chart, const std::set<std::size_t>& rows) {
    if (rows.empty() || *rows.begin() >= chart.curves.size())
        return false;
    TChartLists after;
    for (std::size_t i = 0; i < chart.curves.size(); ++i)
        if (!rows.count(i)) {
            after.curves.push_back(chart.curves[i]);
            if (i < chart.legend.size())
                after.legend.push_back(chart.legend[i]);
        }
    // Lines typed beyond the curves belong to none of them.
    for (std::size_t i = chart.curves.size(); i < chart.legend.size(); ++i)
        after.legend.push_back(chart.legend[i]);
    run(std::make_unique<TChartListsCommand>(chart, "Delete curves", TChartLists::capture(chart), std::move(after)),
        chart);
    return true;
}

bool TWorkspace::setChartCurves(TExperimentChart& chart, const StringList& paths) {
    TChartLists after{{}, chart.legend};
    for (const std::string& path : paths) {
        std::string trimmed = trim(path);
        if (!trimmed.empty())
            after.curves.push_back(std::move(trimmed));
    }
    if (after.curves == chart.curves)
        return false;
    run(std::make_unique<TChartListsCommand>(chart, "Edit curves", TChartLists::capture(chart), std::move(after)), chart);
    return true;
}

} // namespace ordexa
