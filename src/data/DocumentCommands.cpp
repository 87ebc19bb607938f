#include "data/DocumentCommands.h"

namespace ordexa {

TDocumentCommands::TDocumentCommands() = default;

TDocumentCommands::~TDocumentCommands() = default;

void TDocumentCommands::setLockTest(std::function<ItemLock(const TExperimentItem&)> lockOf) {
    lockOf_ = std::move(lockOf);
    for (auto& [document, stack] : stacks_)
        stack->lockOf = lockOf_;
}

TCommandStack& TDocumentCommands::stackFor(const TExperimentItem& document) {
    auto& slot = stacks_[&document];
    if (!slot) {
        slot = std::make_unique<TCommandStack>();
        slot->lockOf = lockOf_;
        TCommandStack* stack = slot.get();
        slot->onChanged = [this, stack] {
            if (onChanged)
                onChanged(*stack);
        };
    }
    return *slot;
}

TCommandStack* TDocumentCommands::find(const TExperimentItem& document) const {
    const auto it = stacks_.find(&document);
    return it == stacks_.end() ? nullptr : it->second.get();
}

void TDocumentCommands::remove(const TExperimentItem& document) {
    stacks_.erase(&document);
}

void TDocumentCommands::clear() {
    stacks_.clear();
}

bool TDocumentCommands::running() const {
    for (const auto& [document, stack] : stacks_)
        if (stack->running())
            return true;
    return false;
}

std::size_t TDocumentCommands::discardCommands(const std::function<bool(const TExperimentItem&)>& affected) {
    std::size_t dropped = 0;
    for (auto& [document, stack] : stacks_)
        dropped += stack->discardCommands(affected);
    return dropped;
}

} // namespace ordexa
