/*
 * Decides, apart from the window, where the autosave writes and whether a minute has passed, and
 * counts the regions at or below an item that hold measured data.
 */
#include "ui/logic/Autosave.h"

#include "support/AppFolders.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"

namespace ordexa {

std::filesystem::path autosaveFile() {
    return configFile("autosave.exp");
}

// Strictly more than one day / 1440: a difference of exactly one minute is not yet due.
bool autosaveDue(double last, double now) {
    return now - last > autosaveInterval;
}

int regionsHoldingData(const TExperimentItem& item) {
    switch (item.kind()) {
    case ItemKind::Region:
        return item.holdsData() ? 1 : 0;
    case ItemKind::XPS: {
        int count = 0;
        for (const auto& region : static_cast<const TXPS&>(item).Regions)
            if (region && region->holdsData())
                ++count;
        return count;
    }
    case ItemKind::Folder:
    case ItemKind::File: {
        int count = 0;
        for (const auto& child : item.children()) {
            // A null child ends the count, so children after it are not counted.
            if (!child)
                break;
            count += regionsHoldingData(*child);
        }
        return count;
    }
    default:
        return 0;
    }
}

} // namespace ordexa
