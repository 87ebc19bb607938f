#include "ui/logic/NewItems.h"

#include "data/ExperimentFolder.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/DateTime.h"
#include "ui/logic/ExperimentTreeModel.h"

namespace ordexa {

const std::vector<NewMenuEntry>& newMenuEntries() {
    static const std::vector<NewMenuEntry> entries = {
        {"Experiment File", NewItemTag::ExperimentFile},
        {"Folder", NewItemTag::Folder},
        {"XPS", NewItemTag::XPS},
        {"Region", NewItemTag::Region},
        {"XPD angle diffraction", NewItemTag::Scan},
        {"CIS / CFS / NEXAFS / RESPES", NewItemTag::Scan},
        {"Monochromator PG+PAM scan", NewItemTag::Scan},
        {"Monochromator PG+PAM optimalization", NewItemTag::Scan},
        {"Time sequence scan", NewItemTag::Scan},
        {"Chart", NewItemTag::Chart},
        {"Sputtering", NewItemTag::Sputtering},
        {"Annealing", NewItemTag::Annealing},
        {"Sputtering of hot sample", NewItemTag::SputteringOfHotSample},
        {"Exposure", NewItemTag::Exposure},
        {"Deposition", NewItemTag::Deposition},
        {"LEED", NewItemTag::LEED},
        {"Title", NewItemTag::Title},
        {"Notes (html)", NewItemTag::NotesHtml},
    };
    return entries;
}

bool isChangeToEntry(NewItemTag tag) {
    switch (tag) {
    case NewItemTag::Title:
    case NewItemTag::Folder:
    case NewItemTag::Sputtering:
    case NewItemTag::Annealing:
    case NewItemTag::SputteringOfHotSample:
    case NewItemTag::Exposure:
    case NewItemTag::Deposition:
    case NewItemTag::LEED:
        return true;
    default:
        return false;
    }
}

ExperimentItemPtr createNewItem(const NewMenuEntry& entry) {
    if (entry.tag == NewItemTag::XPS) {
        auto set = std::make_unique<TXPS>();
        set->Title = "Untitled XPS";
        set->TimeStart = nowDateTime();
        auto region = std::make_unique<TXPSRegion>();
        region->Title = "Untitled Region";
        set->Regions.push_back(std::move(region));
        return set;
    }
    if (entry.tag == NewItemTag::Scan) {
        // The scan entries share their tag; the caption names the kind.
        static const std::pair<const char*, TXPDTyp> kinds[] = {
            {"CIS / CFS / NEXAFS / RESPES", rtCIS},
            {"Monochromator PG+PAM scan", rtMC},
            {"Monochromator PG+PAM optimalization", rtMC1D},
            {"Time sequence scan", rtTS},
        };
        TXPDTyp kind = rtAcq;
        for (const auto& [caption, k] : kinds)
            if (entry.caption == caption)
                kind = k;
        auto scan = TXPD::createNew(kind);
        scan->TimeStart = nowDateTime();
        return scan;
    }
    ExperimentItemPtr item = createItemByTag(entry.tag);
    if (!item)
        return nullptr;
    switch (entry.tag) {
    case NewItemTag::ExperimentFile:
        item->Title = "Untitled Experiment";
        break;
    case NewItemTag::Region:
        item->Title = "Untitled Region";
        break;
    case NewItemTag::Folder:
        item->Title = "Folder Untitled";
        break;
    default:
        break;
    }
    if (item->kind() == ItemKind::File || item->kind() == ItemKind::Folder ||
        item->kind() == ItemKind::Region)
        item->TimeStart = nowDateTime();
    return item;
}

InsertPlace chooseInsertPlace(const ExperimentTreeModel& model, TExperimentItem* selected,
                              const TExperimentItem& item) {
    InsertPlace place;
    if (item.kind() == ItemKind::File) {
        place.kind = InsertPlace::TopLevel;
        return place;
    }
    if (!selected) {
        if (model.roots().empty()) {
            place.kind = InsertPlace::ChildOf;
            place.newExperiment = true;
            return place;
        }
        TExperimentItem* last = model.roots().back().get();
        if (last->acceptAsChild(item)) {
            place.kind = InsertPlace::ChildOf;
            place.where = last;
        }
        return place;
    }
    if (selected->acceptAsChild(item)) {
        place.kind = InsertPlace::ChildOf;
        place.where = selected;
        return place;
    }
    TExperimentItem* owner = model.treeParent(selected);
    if (owner && selected->parent() && owner->acceptAsChild(item)) {
        place.kind = InsertPlace::After;
        place.where = selected;
    }
    return place;
}

TExperimentItem* placeNewItem(ExperimentTreeModel& model, TExperimentItem* selected, ExperimentItemPtr item) {
    if (!item)
        return nullptr;
    const InsertPlace place = chooseInsertPlace(model, selected, *item);
    switch (place.kind) {
    case InsertPlace::TopLevel:
        return model.addRoot(std::move(item));
    case InsertPlace::ChildOf: {
        TExperimentItem* owner = place.where;
        if (place.newExperiment) {
            auto experiment = std::make_unique<TExperimentFile>();
            experiment->TimeStart = nowDateTime();
            owner = model.addRoot(std::move(experiment));
        }
        return model.insertItem(item, owner, dtChild);
    }
    case InsertPlace::After:
        return model.insertItem(item, place.where, dtAfter);
    case InsertPlace::Discard:
        break;
    }
    return nullptr;
}

TExperimentItem* placeNewSet(ExperimentTreeModel& model, TExperimentItem* selected, ExperimentItemPtr set) {
    if (!set)
        return nullptr;
    if (selected && (selected->kind() == ItemKind::Folder || selected->kind() == ItemKind::File))
        return model.insertItem(set, selected, dtChild);
    return model.addRoot(std::move(set));
}

} // namespace ordexa
