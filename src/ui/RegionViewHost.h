#pragma once
// What the region view needs from the window that shows it: the undo history of the region's
// document, the tree (paths, the marked item, where new regions go), the lock of what is being
// measured, and the questions and messages of the window.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class IPrompter;
class TCommandStack;
class TExperimentItem;
class TWorkspace;
class TXPSRegion;

class IRegionViewHost {
public:
    virtual ~IRegionViewHost() = default;

    virtual IPrompter& viewPrompter() = 0;
    // The workspace whose actions the view calls (fitting every point of a scan).
    virtual TWorkspace& workspace() const = 0;
    // Runs an action of workspace() that changes the document holding `item`; an error is shown to
    // the user and the Edit menu follows. Returns what the action returned (false after an error).
    virtual bool runAction(TExperimentItem& item, const std::function<bool()>& action) = 0;
    // The history of the document that holds `item` (null when it is in no document), and Undo or
    // Redo in it as Edit > Undo does; a refusal is shown.
    virtual TCommandStack* historyOf(const TExperimentItem& item) = 0;
    virtual void stepHistoryOf(const TExperimentItem& item, bool redo) = 0;
    // True while the acquisition worker owns the item (it is measured, or lies in what is measured).
    virtual bool isLocked(const TExperimentItem& item) const = 0;

    // The marked item when it is still in the tree; null otherwise.
    virtual TExperimentItem* markedItem() const = 0;
    virtual std::string itemPath(const TExperimentItem& item) const = 0;
    // Appends the regions after the last child of the parent `from` has in the tree, as one step of
    // undo named `text`; then selects the first new one and, with `editTitleSuffix` > 0, opens the
    // tree's title editor with that many trailing characters selected.
    virtual void appendRegions(TXPSRegion& from, std::vector<std::unique_ptr<TXPSRegion>> regions,
                               const std::string& text, int editTitleSuffix) = 0;
    // Shows the selected regions in one chart in place of this view.
    virtual void showMultiView() = 0;
    // Opens the fit view on the region (on every selected region when several are selected).
    virtual void openFitView(TXPSRegion& region) = 0;
    // The program-wide debug flag (Help > Debug & Testing).
    virtual bool debugMode() const = 0;
    // A line in the window's status bar: why a command did nothing, where something went.
    virtual void showStatus(const std::string& text) = 0;
};

} // namespace ordexa
