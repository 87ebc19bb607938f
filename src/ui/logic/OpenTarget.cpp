#include "ui/logic/OpenTarget.h"

#include "data/ExperimentFolder.h"
#include "support/TextUtils.h"
#include "ui/logic/ExperimentTreeModel.h"

namespace ordexa {

namespace {
bool isFolder(const TExperimentItem* item) {
    return item->kind() == ItemKind::Folder || item->kind() == ItemKind::File;
}
} // namespace

TExperimentItem* openTargetFor(const ExperimentTreeModel& model, TExperimentItem* selected) {
    if (selected) {
        for (TExperimentItem* p = selected; p; p = model.treeParent(p))
            if (isFolder(p))
                return p;
        return nullptr;
    }
    return model.roots().empty() ? nullptr : model.roots().back().get();
}

OpenTarget::OpenTarget(ExperimentTreeModel& model, TExperimentItem* selected)
    : model_(model), target_(openTargetFor(model, selected)), lastTarget_(target_) {}

TExperimentItem* OpenTarget::place(ExperimentItemPtr item, const std::filesystem::path& file, int position) {
    if (!item)
        return nullptr;
    if (asciiLower(file.extension().string()) == ".exp")
        item->color = colorizeColor(position % 14);
    if (item->kind() == ItemKind::File) {
        target_ = nullptr;
        return model_.addRoot(std::move(item));
    }
    if (!target_)
        target_ = lastTarget_;
    if (!target_) {
        auto experiment = std::make_unique<TExperimentFile>();
        experiment->Title = "Untitled experiment";
        target_ = model_.addRoot(std::move(experiment));
    }
    lastTarget_ = target_;
    return model_.insertItem(item, target_, dtChild);
}

} // namespace ordexa
