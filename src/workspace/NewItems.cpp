#include "workspace/NewItems.h"

#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/DateTime.h"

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
        {"Monochromator PG+PAM optimization", NewItemTag::Scan},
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

const NewMenuEntry* findNewMenuEntry(const std::string& caption) {
    for (const NewMenuEntry& entry : newMenuEntries())
        if (entry.caption == caption)
            return &entry;
    return nullptr;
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
        set->Regions.push_back(TXPSRegion::createNew());
        return set;
    }
    if (entry.tag == NewItemTag::Scan) {
        // The scan entries share their tag; the caption names the kind.
        static const std::pair<const char*, TXPDTyp> kinds[] = {
            {"CIS / CFS / NEXAFS / RESPES", rtCIS},
            {"Monochromator PG+PAM scan", rtMC},
            {"Monochromator PG+PAM optimization", rtMC1D},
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
    return createItemByTag(entry.tag);
}

} // namespace ordexa
