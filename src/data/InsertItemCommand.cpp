#include "data/InsertItemCommand.h"

#include "data/TreeObserver.h"
#include "data/XPS.h"

#include <algorithm>

namespace ordexa {

namespace {

// A spectrum set keeps its regions in a list of its own.
TXPS* regionListOf(TExperimentItem* parent, const TExperimentItem& item) {
    if (parent && parent->kind() == ItemKind::XPS && item.kind() == ItemKind::Region)
        return static_cast<TXPS*>(parent);
    return nullptr;
}

} // namespace

TInsertItemCommand::TInsertItemCommand(ExperimentItemPtr item, TExperimentItem& parent, std::size_t index,
                                       std::string text)
    : owned_(std::move(item)), raw_(owned_.get()), parent_(&parent), index_(index), text_(std::move(text)) {
    if (!raw_)
        throw ERangeError("Nothing to insert");
}

TInsertItemCommand::TInsertItemCommand(ExperimentItemPtr item, ItemList& topLevel, std::size_t index,
                                       std::string text)
    : owned_(std::move(item)), raw_(owned_.get()), topLevel_(&topLevel), index_(index),
      text_(std::move(text)) {
    if (!raw_)
        throw ERangeError("Nothing to insert");
}

TInsertItemCommand::~TInsertItemCommand() = default;

void TInsertItemCommand::execute() {
    if (!owned_)
        throw ERangeError("The item is in the tree already");
    if (TXPS* set = regionListOf(parent_, *raw_)) {
        const std::size_t at = std::min(index_, set->Regions.size());
        std::unique_ptr<TXPSRegion> region(static_cast<TXPSRegion*>(owned_.release()));
        set->Regions.insert(set->Regions.begin() + std::ptrdiff_t(at), std::move(region));
    } else if (parent_) {
        parent_->insertChild(std::min(index_, parent_->childCount()), std::move(owned_));
    } else {
        const std::size_t at = std::min(index_, topLevel_->size());
        topLevel_->insert(topLevel_->begin() + std::ptrdiff_t(at), std::move(owned_));
    }
    if (ITreeObserver* observer = treeHooks().observer)
        observer->itemInserted(*raw_);
}

void TInsertItemCommand::undo() {
    if (owned_)
        throw ERangeError("The item is not in the tree");
    auto find = [this](auto& list) {
        return std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == raw_; });
    };
    TXPS* set = regionListOf(parent_, *raw_);
    const bool found = set       ? find(set->Regions) != set->Regions.end()
                       : parent_ ? raw_->parent() == parent_
                                 : find(*topLevel_) != topLevel_->end();
    if (!found)
        throw ERangeError("The item is no longer where it was inserted");
    // Views let go of the item before it leaves.
    if (ITreeObserver* observer = treeHooks().observer)
        observer->itemRemoving(*raw_);
    if (set) {
        const auto it = find(set->Regions);
        owned_.reset(it->release());
        set->Regions.erase(it);
    } else if (parent_) {
        owned_ = parent_->detachChild(raw_);
    } else {
        const auto it = find(*topLevel_);
        owned_ = std::move(*it);
        topLevel_->erase(it);
    }
}

std::vector<const TExperimentItem*> TInsertItemCommand::items() const {
    return {parent_, raw_};
}

} // namespace ordexa
