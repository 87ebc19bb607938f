#include "ui/logic/Autosave.h"

#include "data/DocumentFile.h"
#include "data/ExperimentFolder.h"
#include "data/ItemSections.h"
#include "support/AppFolders.h"
#include "support/Progress.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"

namespace ordexa {

std::filesystem::path autosaveFile() {
    return configFile("autosave.exp");
}

bool autosaveDue(double last, double now) {
    return now - last > autosaveInterval;
}

const TExperimentItem& autosaveDocument(const TExperimentItem& root) {
    if (root.kind() == ItemKind::Folder || root.kind() == ItemKind::File)
        return root;
    const TExperimentItem* top = &root;
    while (top->parent())
        top = top->parent();
    return *top;
}

void writeAutosaveDocument(const TExperimentItem& root, const std::filesystem::path& file) {
    const TExperimentItem& document = autosaveDocument(root);
    // The autosave runs in the middle of a measurement: it must not show progress nor be broken off
    // by a key meant for something else.
    NullProgress quiet;
    ProgressScope scope(quiet);
    if (const auto* folder = dynamic_cast<const TExperimentFolder*>(&document)) {
        folder->saveToTxtFile(file);
        return;
    }
    // A lone region or set: the document a folder of that one item would write.
    TExperimentFile wrapper;
    wrapper.Title = document.Title;
    StringList lines;
    SectionWriter w(lines);
    w.header("Folder");
    w.commonKeys(wrapper);
    w.integer("ItemCount", 1);
    document.saveToStringList(lines);
    w.end("Folder");
    saveDocumentLines(file, lines);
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
