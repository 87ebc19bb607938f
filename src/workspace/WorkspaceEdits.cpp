// Edits the views make as the user types or drags, and the edits of a chart's curves and legend.
#include "workspace/Workspace.h"

#include "data/ChartCommand.h"
#include "data/CommandGroup.h"
#include "data/ExperimentChart.h"
#include "data/LeedCommand.h"
#include "data/RegionCommands.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

namespace ordexa {

// Builds a command from what differs between `before` and the region as it is now, labelled
// `text`. When sinceState gives no command, nothing is recorded and false is returned. Otherwise
// the change goes into the history through commitEdit, which expects it to be already on the
// region.
bool TWorkspace::commitRegionEdit(TXPSRegion& region, const std::string& text, const TRegionState& before) {
    std::unique_ptr<TRegionCommand> command = TRegionCommand::sinceState(region, text, before);
    if (!command)
        return false;
    commitEdit(std::move(command), region);
    return true;
}

// Takes a command whose change the view has already made on the item. A null command is ignored.
// The step is reversed and then made again through run(), so the history records it as one undo
// step attached to `anchor`.
void TWorkspace::commitEdit(std::unique_ptr<TCommand> done, const TExperimentItem& anchor) {
    if (!done)
        return;
    // The history makes the change again, so that its lock test sees it.
    done->undo();
    run(std::move(done), anchor);
}

// Joins `done` with the region's own state change since `before` into one undo step, so both are
// undone together. When the region shows no change, `done` is committed alone.
void TWorkspace::commitEditWith(std::unique_ptr<TCommand> done, TXPSRegion& region,
                                const TRegionState& before) {
    if (!done)
        return;
    std::unique_ptr<TRegionCommand> along = TRegionCommand::sinceState(region, "Edit Core level", before);
    if (!along) {
        commitEdit(std::move(done), region);
        return;
    }
    // The group takes the text of `done`, so the step is named after that edit and not after the
    // region's "Edit Core level".
    auto step = std::make_unique<TCommandGroup>(done->text());
    step->add(std::move(done));
    step->add(std::move(along));
    commitEdit(std::move(step), region);
}

// Compares the item's texts now with `before`. When they are equal, no step is added and false is
// returned. The step's text uses the new title: an item now titled "Survey" gives "Edit Survey".
bool TWorkspace::commitItemEdit(TExperimentItem& item, const TItemTexts& before) {
    const TItemTexts now = TItemTexts::capture(item);
    if (now == before)
        return false;
    commitEdit(std::make_unique<TItemTextsCommand>(item, "Edit " + now.title, before, now), item);
    return true;
}

// When the texts are unchanged, only the region's state is committed, and that call decides the
// result. Otherwise the texts and the region's state become one grouped step, and true is
// returned.
bool TWorkspace::commitItemEditWith(TXPSRegion& region, const TItemTexts& before,
                                    const TRegionState& regionBefore) {
    const TItemTexts now = TItemTexts::capture(region);
    if (now == before)
        return commitRegionEdit(region, "Edit Core level", regionBefore);
    commitEditWith(std::make_unique<TItemTextsCommand>(region, "Edit " + now.title, before, now), region,
                   regionBefore);
    return true;
}

// As for the item texts: equal settings add nothing. The caller chooses the step's text.
bool TWorkspace::commitLeedEdit(TExperimentLEED& leed, const TLeedSettings& before, const std::string& text) {
    TLeedSettings now = TLeedSettings::capture(leed);
    if (now == before)
        return false;
    commitEdit(std::make_unique<TLeedSettingsCommand>(leed, text, before, std::move(now)), leed);
    return true;
}

bool TWorkspace::commitLegendEdit(TExperimentChart& chart, const TChartLists& before) {
    TChartLists now = TChartLists::capture(chart);
    if (now == before)
        return false;
    commitEdit(std::make_unique<TChartListsCommand>(chart, "Legend", before, std::move(now)), chart);
    return true;
}

// `rows` is a sorted set, so its first element is the smallest. When even that row is past the
// last curve, there is nothing to delete. Larger rows past the end are simply skipped. Each kept
// curve keeps its own legend line. For example, curves a,b,c with legend L0..L3 and rows {1} give
// curves a,c and legend L0,L2,L3.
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
    // The chart is not changed yet, so run() is used directly and not commitEdit. The command
    // carries the chart's present lists as "before" and the new lists as "after".
    run(std::make_unique<TChartListsCommand>(chart, "Delete curves", TChartLists::capture(chart),
                                             std::move(after)),
        chart);
    return true;
}

// Each path is trimmed and blank ones are dropped, so {" a ", "", "b"} gives {"a","b"}. The legend
// is carried over unchanged. Returns false when the cleaned list equals the current curves.
bool TWorkspace::setChartCurves(TExperimentChart& chart, const StringList& paths) {
    TChartLists after{{}, chart.legend};
    for (const std::string& path : paths) {
        std::string trimmed = trim(path);
        if (!trimmed.empty())
            after.curves.push_back(std::move(trimmed));
    }
    if (after.curves == chart.curves)
        return false;
    run(std::make_unique<TChartListsCommand>(chart, "Edit curves", TChartLists::capture(chart),
                                             std::move(after)),
        chart);
    return true;
}

} // namespace ordexa
