#include "workspace/OpenTarget.h"

#include "data/CommandGroup.h"
#include "data/InsertItemCommand.h"
#include "support/TextUtils.h"
#include "workspace/Workspace.h"

namespace ordexa {

namespace {

bool isFolder(const TExperimentItem* item) {
    return item->kind() == ItemKind::Folder || item->kind() == ItemKind::File;
}

} // namespace

TExperimentItem* openTargetFor(const TWorkspace& workspace, TExperimentItem* selected) {
    if (selected) {
        for (TExperimentItem* p = selected; p; p = workspace.treeParent(*p))
            if (isFolder(p))
                return p;
        return nullptr;
    }
    return workspace.documents().empty() ? nullptr : workspace.documents().back().get();
}

TOpenTarget::TOpenTarget(TWorkspace& workspace, TExperimentItem* selected)
    : workspace_(workspace), target_(openTargetFor(workspace, selected)), lastTarget_(target_) {}

TExperimentItem* TOpenTarget::place(ExperimentItemPtr item, const std::filesystem::path& file, int position) {
    if (!item)
        return nullptr;
    if (asciiLower(file.extension().string()) == ".exp")
        item->color = colorizeColor(position % 14);
    if (item->kind() == ItemKind::File) {
        // A document opened is a document of its own, as saved.
        target_ = nullptr;
        return &workspace_.addDocument(std::move(item));
    }
    if (!target_)
        target_ = lastTarget_;
    TExperimentItem* placed = item.get();
    const std::string text = "Open " + file.filename().string();
    if (target_) {
        workspace_.run(std::make_unique<TInsertItemCommand>(std::move(item), *target_, SIZE_MAX, text), *target_);
    } else {
        ExperimentItemPtr experiment = createItemByTag(NewItemTag::ExperimentFile);
        // The experiment an Open makes is named as the Open names it, apart from "Insert"'s.
        experiment->Title = "Untitled experiment";
        TExperimentItem& document = *experiment;
        auto group = std::make_unique<TCommandGroup>(text);
        group->add(std::make_unique<TInsertItemCommand>(std::move(experiment), workspace_.documents(),
                                                        workspace_.documents().size(), text));
        group->add(std::make_unique<TInsertItemCommand>(std::move(item), document, SIZE_MAX, text));
        workspace_.run(std::move(group), document);
        target_ = &document;
    }
    lastTarget_ = target_;
    return placed;
}

} // namespace ordexa
