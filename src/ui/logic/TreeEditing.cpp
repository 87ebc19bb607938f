#include "ui/logic/TreeEditing.h"

#include "data/ExperimentFolder.h"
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

bool isFolder(const TExperimentItem& item) {
    return item.kind() == ItemKind::Folder || item.kind() == ItemKind::File;
}

bool isScanHoldingData(const TExperimentItem* item) {
    return item && item->kind() == ItemKind::XPD && item->valid;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::size_t indexAmong(const std::vector<TExperimentItem*>& list, const TExperimentItem* item) {
    return std::size_t(std::find(list.begin(), list.end(), item) - list.begin());
}

std::vector<TExperimentItem*> siblingsOf(const ExperimentTreeModel& model, const TExperimentItem& item) {
    if (const TExperimentItem* parent = model.treeParent(&item))
        return treeChildren(model, parent);
    std::vector<TExperimentItem*> roots;
    for (const auto& r : model.roots())
        roots.push_back(r.get());
    return roots;
}

bool isBelow(const ExperimentTreeModel& model, const TExperimentItem* item, const TExperimentItem* ancestor) {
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
    for (const TExperimentItem* p = item; p; p = model.treeParent(p))
        if (p->kind() == ItemKind::File)
            return p;
    return documentOf(model, item);
}

} // namespace

std::vector<TExperimentItem*> treeChildren(const ExperimentTreeModel& model, const TExperimentItem* item) {
    std::vector<TExperimentItem*> out;
    const QModelIndex parent = model.indexFromItem(item);
    const int rows = model.rowCount(parent);
    for (int r = 0; r < rows; ++r)
        out.push_back(model.itemFromIndex(model.index(r, 0, parent)));
    return out;
}

// --- clipboard -------------------------------------------------------------------------------------

std::string itemsToText(const std::vector<TExperimentItem*>& items) {
    StringList lines;
    for (const TExperimentItem* item : items)
        item->saveToStringList(lines);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::vector<ExperimentItemPtr> itemsFromText(std::string_view text) {
    if (text.size() > maxPasteBytes)
        throw EOrdexaError("The clipboard text is too large to paste (more than " +
                           std::to_string(maxPasteBytes >> 20) + " MB)");
    const StringList lines = splitLines(text);
    std::vector<ExperimentItemPtr> items;
    int line = 0;
    while (std::size_t(line) < lines.size()) {
        ExperimentItemPtr item = TExperimentItem::CreateByType(trim(lines[std::size_t(line)]));
        if (!item) {
            ++line;
            continue;
        }
        const int at = line;
        try {
            item->loadFromStringList(lines, line);
        } catch (const EOrdexaError& e) {
            throw EOrdexaError("Nothing was pasted: the item at line " + std::to_string(at + 1) +
                               " cannot be read: " + e.message());
        }
        // A section that reads nothing would loop for ever.
        if (line <= at)
            line = at + 1;
        items.push_back(std::move(item));
    }
    return items;
}

PastePlan planPaste(const ExperimentTreeModel& model, TExperimentItem* target, bool pasteAfter,
                    const std::vector<const TExperimentItem*>& items) {
    PastePlan plan;
    if (items.empty())
        return plan;
    if (!target) {
        if (model.roots().empty()) {
            TExperimentFile experiment;
            if (!experiment.acceptAsChildren(items))
                return plan;
            plan.possible = true;
            plan.newExperiment = true;
            plan.asChildren = true;
            return plan;
        }
        target = model.roots().back().get();
        plan.select = target;
        pasteAfter = false;
    }
    TExperimentItem* parent = model.treeParent(target);
    if (!(pasteAfter && parent) && target->acceptAsChildren(items)) {
        plan.possible = true;
        plan.parent = target;
        plan.asChildren = true;
        plan.index = treeChildren(model, target).size();
        return plan;
    }
    if (parent && parent->acceptAsChildren(items)) {
        plan.possible = true;
        plan.parent = parent;
        plan.index = indexAmong(treeChildren(model, parent), target) + 1;
        return plan;
    }
    TExperimentItem* grandparent = parent ? model.treeParent(parent) : nullptr;
    if (grandparent && grandparent->acceptAsChildren(items)) {
        plan.possible = true;
        plan.parent = grandparent;
        plan.index = indexAmong(treeChildren(model, grandparent), parent) + 1;
    }
    return plan;
}

// --- dragging --------------------------------------------------------------------------------------

DropPlan planDrop(const ExperimentTreeModel& model, const TExperimentItem& dragged, TExperimentItem& target,
                  bool copy) {
    const bool regionIntoScan = target.kind() == ItemKind::XPD && dragged.kind() == ItemKind::Region;
    const bool intoFolder = isFolder(target) && (copy || model.treeParent(&dragged));
    if (intoFolder || regionIntoScan)
        return DropPlan{&target, nullptr};
    return DropPlan{model.treeParent(&target), &target};
}

bool canDrop(const ExperimentTreeModel& model, const TExperimentItem& dragged, const TExperimentItem* target,
             bool copy) {
    if (!target)
        return false;
    if (!copy && (target == &dragged || isBelow(model, target, &dragged)))
        return false;
    const TExperimentItem* draggedParent = model.treeParent(&dragged);
    const TExperimentItem* targetParent = model.treeParent(target);
    if (!draggedParent && targetParent)
        return false;
    if (dragged.kind() == ItemKind::Region) {
        if (isScanHoldingData(draggedParent) || isScanHoldingData(target) || isScanHoldingData(targetParent))
            return false;
    } else if (targetParent && targetParent->kind() == ItemKind::XPD) {
        return false;
    }
    // The place must take the item, or the tree would hold what its parent cannot keep.
    const DropPlan plan = planDrop(model, dragged, const_cast<TExperimentItem&>(*target), copy);
    if (plan.parent)
        return plan.parent->acceptAsChild(dragged) && (copy || plan.parent != &dragged);
    return !draggedParent;
}

// --- Alt+Up / Alt+Down -----------------------------------------------------------------------------

std::vector<std::pair<TExperimentItem*, const TExperimentItem*>>
planSiblingMoves(const ExperimentTreeModel& model, const std::vector<TExperimentItem*>& selected,
                 const TExperimentItem* focused, bool up) {
    std::vector<std::pair<TExperimentItem*, const TExperimentItem*>> moves;
    if (!focused || selected.empty())
        return moves;
    const TExperimentItem* parent = model.treeParent(focused);
    for (const TExperimentItem* item : selected)
        if (model.treeParent(item) != parent)
            return moves;
    std::vector<TExperimentItem*> order = siblingsOf(model, *focused);
    auto isSelected = [&](const TExperimentItem* item) {
        return std::find(selected.begin(), selected.end(), item) != selected.end();
    };
    if (order.empty() || (up && isSelected(order.front())) || (!up && isSelected(order.back())))
        return moves;
    std::vector<TExperimentItem*> chosen;
    for (TExperimentItem* item : order)
        if (isSelected(item))
            chosen.push_back(item);
    if (!up)
        std::reverse(chosen.begin(), chosen.end());
    for (TExperimentItem* item : chosen) {
        const std::size_t i = indexAmong(order, item);
        order.erase(order.begin() + std::ptrdiff_t(i));
        const std::size_t to = up ? i - 1 : i + 1;
        order.insert(order.begin() + std::ptrdiff_t(to), item);
        moves.emplace_back(item, to + 1 < order.size() ? order[to + 1] : nullptr);
    }
    return moves;
}

// --- selection -------------------------------------------------------------------------------------

std::vector<TExperimentItem*> findItems(const ExperimentTreeModel& model, const FindOptions& o,
                                        const std::vector<TExperimentItem*>& selected, TExperimentItem* current) {
    const std::string wanted = o.caseSensitive ? o.text : lower(o.text);
    const TExperimentItem* experiment = current ? experimentOf(model, current) : nullptr;
    std::vector<TExperimentItem*> result;
    for (TExperimentItem* item : model.allItems()) {
        bool candidate = o.where == 0 || (o.where == 1 && experiment && experimentOf(model, item) == experiment) ||
                         (o.where == 2 && current && isBelow(model, item, current));
        static const ItemKind kinds[] = {ItemKind::Item, ItemKind::Folder, ItemKind::Region, ItemKind::XPD};
        if (o.type >= 1 && o.type <= 3 && item->kind() != kinds[o.type])
            candidate = false;
        bool found = false;
        if (candidate) {
            std::string field;
            if (o.field == 1) {
                for (std::size_t i = 0; i < item->Notes.size(); ++i)
                    field += (i ? "\r\n" : "") + item->Notes[i];
                while (!field.empty() && (field.back() == ' ' || field.back() == '\r' || field.back() == '\n'))
                    field.pop_back();
            } else if (o.field == 2) {
                field = item->path(nullptr, &model.roots());
            } else {
                field = item->Title;
            }
            if (!o.caseSensitive)
                field = lower(field);
            switch (o.should) {
            case 0: found = field == wanted; break;
            case 2: found = field.starts_with(wanted); break;
            case 3: found = field.ends_with(wanted); break;
            default: found = field.find(wanted) != std::string::npos; break;
            }
        }
        const bool was = std::find(selected.begin(), selected.end(), item) != selected.end();
        bool now = found;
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
    const std::string title = lower(focused.Title);
    const TExperimentItem* experiment = experimentOf(model, &focused);
    std::vector<TExperimentItem*> out;
    for (TExperimentItem* item : model.allItems()) {
        if (lower(item->Title) != title)
            continue;
        if (visible && !visible(*item))
            continue;
        if (sameExperiment && experimentOf(model, item) != experiment)
            continue;
        out.push_back(item);
    }
    return out;
}

// --- titles ----------------------------------------------------------------------------------------

std::vector<std::pair<TExperimentItem*, std::string>> planEnumerate(const ExperimentTreeModel& model,
                                                                    TExperimentItem& selected, int tag, int first) {
    std::vector<TExperimentItem*> visit;
    if (tag & 2) {
        const std::vector<TExperimentItem*> siblings = siblingsOf(model, selected);
        visit.assign(siblings.begin() + std::ptrdiff_t(indexAmong(siblings, &selected)), siblings.end());
    } else {
        visit = treeChildren(model, &selected);
    }
    std::vector<std::pair<TExperimentItem*, std::string>> out;
    int n = first;
    for (TExperimentItem* item : visit) {
        std::string title = item->getTitleCaption();
        const bool number = !(tag & 4) && ((tag & 1) || item->kind() != ItemKind::Item);
        if (number)
            title = std::to_string(n++) + " - " + title;
        if (title != item->Title)
            out.emplace_back(item, title);
    }
    return out;
}

std::optional<double> meshCurrentOfTitle(std::string_view title, std::string* withoutRecord) {
    // From the end: the number (digits and points), blanks, then "mc".
    std::size_t end = title.size();
    while (end > 0 && title[end - 1] == ' ')
        --end;
    std::size_t start = end;
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(title[start - 1])) || title[start - 1] == '.'))
        --start;
    if (start == end)
        return std::nullopt;
    std::size_t mc = start;
    while (mc > 0 && title[mc - 1] == ' ')
        --mc;
    if (mc < 2 || lower(title.substr(mc - 2, 2)) != "mc")
        return std::nullopt;
    double value = 0;
    if (!tryParseDouble(title.substr(start, end - start), value))
        return std::nullopt;
    if (withoutRecord) {
        std::size_t cut = mc - 2;
        while (cut > 0 && title[cut - 1] == ' ')
            --cut;
        if (cut > 0 && title[cut - 1] == ',')
            --cut;
        while (cut > 0 && title[cut - 1] == ' ')
            --cut;
        *withoutRecord = std::string(title.substr(0, cut));
    }
    return value;
}

} // namespace ordexa

namespace ordexa {

MergeSource mergeSourceFor(const ExperimentTreeModel& model, const TXPD& destination, const TExperimentItem* selected) {
    MergeSource source;
    if (!selected)
        return source;
    if (selected->kind() == ItemKind::XPD) {
        const auto& scan = static_cast<const TXPD&>(*selected);
        if (&scan != &destination && scan.regionCount() == destination.regionCount()) {
            source.scan = &scan;
            source.message = "Process all regions of destination and selected";
        }
        return source;
    }
    const TExperimentItem* parent = model.treeParent(selected);
    if (selected->kind() != ItemKind::Region || !parent || parent->kind() != ItemKind::XPD)
        return source;
    const auto& scan = static_cast<const TXPD&>(*parent);
    const int index = selected->indexInParent();
    if (&scan == &destination && index == destination.reg)
        return source;
    const TXPSRegion* target = destination.getRegion(destination.reg);
    if (!target)
        return source;
    source.scan = &scan;
    source.region = index;
    source.message = "Process region " + target->Title + " of destination and " + selected->Title + " of selected";
    return source;
}

} // namespace ordexa
