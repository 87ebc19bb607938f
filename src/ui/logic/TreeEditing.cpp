/*
 * Searches the experiment tree model and works out relations in it. Helpers follow treeParent
 * links to find an item's document, its enclosing experiment file, or whether it lies below
 * another item. findItems combines a text match with the current selection into a new selection,
 * and itemsWithSameName collects the items whose titles match without regard to case.
 * mergeSourceFor decides what a selected scan or region gives to a merge into a destination scan,
 * with the message shown for it.
 */
#include "ui/logic/TreeEditing.h"

#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"
#include "ui/logic/ExperimentTreeModel.h"

#include <algorithm>

namespace ordexa {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isBelow(const ExperimentTreeModel& model, const TExperimentItem* item, const TExperimentItem* ancestor) {
    // The walk starts at the parent, so an item never counts as below itself.
    for (const TExperimentItem* p = model.treeParent(item); p; p = model.treeParent(p))
        if (p == ancestor)
            return true;
    return false;
}

const TExperimentItem* documentOf(const ExperimentTreeModel& model, const TExperimentItem* item) {
    while (const TExperimentItem* p = model.treeParent(item))
        item = p;
    return item;
}

// The experiment an item belongs to: the nearest experiment file up the tree, else its document.
const TExperimentItem* experimentOf(const ExperimentTreeModel& model, const TExperimentItem* item) {
    // The walk starts at the item itself, so a file item is its own experiment.
    for (const TExperimentItem* p = item; p; p = model.treeParent(p))
        if (p->kind() == ItemKind::File)
            return p;
    return documentOf(model, item);
}

} // namespace

std::vector<TExperimentItem*> treeChildren(const ExperimentTreeModel& model, const TExperimentItem* item) {
    std::vector<TExperimentItem*> out;
    // Only the direct children: the rows of column 0 under the item's index.
    const QModelIndex parent = model.indexFromItem(item);
    const int rows = model.rowCount(parent);
    for (int r = 0; r < rows; ++r)
        out.push_back(model.itemFromIndex(model.index(r, 0, parent)));
    return out;
}

// --- selection -------------------------------------------------------------------------------------

std::vector<TExperimentItem*> findItems(const ExperimentTreeModel& model, const FindOptions& o,
                                        const std::vector<TExperimentItem*>& selected, TExperimentItem* current) {
    const std::string wanted = o.caseSensitive ? o.text : lower(o.text);
    // With no current item, where 1 and 2 match nothing.
    const TExperimentItem* experiment = current ? experimentOf(model, current) : nullptr;
    std::vector<TExperimentItem*> result;
    for (TExperimentItem* item : model.allItems()) {
        // where 0 takes every item, 1 those of the current item's experiment, 2 the items strictly
        // below the current item; any other value takes none.
        bool candidate = o.where == 0 || (o.where == 1 && experiment && experimentOf(model, item) == experiment) ||
                         (o.where == 2 && current && isBelow(model, item, current));
        static const ItemKind kinds[] = {ItemKind::Item, ItemKind::Folder, ItemKind::Region, ItemKind::XPD};
        // type 1, 2 and 3 keep only folders, regions and scans; type 0 or other values keep every
        // kind.
        if (o.type >= 1 && o.type <= 3 && item->kind() != kinds[o.type])
            candidate = false;
        bool found = false;
        if (candidate) {
            std::string field;
            if (o.field == 1) {
                // The notes are joined with CRLF and trailing spaces and line breaks are cut, so
                // an exact match ignores a blank last line.
                for (std::size_t i = 0; i < item->Notes.size(); ++i)
                    field += (i ? "\r\n" : "") + item->Notes[i];
                while (!field.empty() && (field.back() == ' ' || field.back() == '\r' || field.back() == '\n'))
                    field.pop_back();
            } else if (o.field == 2) {
                // field 2 matches the item's path, field 1 its notes, any other value its title.
                field = item->path(nullptr, &model.roots());
            } else {
                field = item->Title;
            }
            if (!o.caseSensitive)
                field = lower(field);
            // should 0 wants equality, 2 a prefix, 3 a suffix, and any other value containment.
            switch (o.should) {
            case 0: found = field == wanted; break;
            case 2: found = field.starts_with(wanted); break;
            case 3: found = field.ends_with(wanted); break;
            default: found = field.find(wanted) != std::string::npos; break;
            }
        }
        const bool was = std::find(selected.begin(), selected.end(), item) != selected.end();
        bool now = found;
        // what 0 adds the found items to the selection, 1 removes them, 2 toggles them, and any
        // other value replaces the selection; e.g. under 2 a selected item that is found is
        // dropped.
        switch (o.what) {
        case 0: now = found || was; break;
        case 1: now = was && !found; break;
        case 2: now = found != was; break;
        default: now = found; break;
        }
        if (now)
            result.push_back(item);
    }
    return result;
}

std::vector<TExperimentItem*> itemsWithSameName(const ExperimentTreeModel& model, TExperimentItem& focused,
                                                bool sameExperiment,
                                                const std::function<bool(const TExperimentItem&)>& visible) {
    // Titles are compared without regard to case, so the focused item itself is part of the result
    // when visible.
    const std::string title = lower(focused.Title);
    const TExperimentItem* experiment = experimentOf(model, &focused);
    std::vector<TExperimentItem*> out;
    for (TExperimentItem* item : model.allItems()) {
        if (lower(item->Title) != title)
            continue;
        if (visible && !visible(*item))
            continue;
        // The experiment is found as in findItems: the nearest file up the tree, else the
        // document.
        if (sameExperiment && experimentOf(model, item) != experiment)
            continue;
        out.push_back(item);
    }
    return out;
}

} // namespace ordexa

namespace ordexa {

MergeSource mergeSourceFor(const ExperimentTreeModel& model, const TXPD& destination, const TExperimentItem* selected) {
    MergeSource source;
    if (!selected)
        return source;
    // A whole scan qualifies only if it is another scan with the same number of regions; otherwise
    // the result stays empty.
    if (selected->kind() == ItemKind::XPD) {
        const auto& scan = static_cast<const TXPD&>(*selected);
        if (&scan != &destination && scan.regionCount() == destination.regionCount()) {
            source.scan = &scan;
            source.message = "Process all regions of destination and selected";
        }
        return source;
    }
    const TExperimentItem* parent = model.treeParent(selected);
    // Any other selection must be a region whose parent is a scan.
    if (selected->kind() != ItemKind::Region || !parent || parent->kind() != ItemKind::XPD)
        return source;
    const auto& scan = static_cast<const TXPD&>(*parent);
    const int index = selected->indexInParent();
    // The destination's current region cannot be merged with itself, but another region of the
    // same scan can.
    if (&scan == &destination && index == destination.reg)
        return source;
    // The message names the destination's current region, so that region has to exist.
    const TXPSRegion* target = destination.getRegion(destination.reg);
    if (!target)
        return source;
    source.scan = &scan;
    source.region = index;
    source.message = "Process region " + target->Title + " of destination and " + selected->Title + " of selected";
    return source;
}

} // namespace ordexa
