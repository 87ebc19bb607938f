#pragma once
// TDocumentCommands: the undo histories of the open documents, one TCommandStack per document (a
// top-level item of the tree). The window asks for the history of the document that holds what a
// command changes; a closed document's history goes with it.
//
// Every history gets the same lock test and change callback, set here once.
#include "data/CommandStack.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace ordexa {

class TDocumentCommands {
public:
    TDocumentCommands();
    ~TDocumentCommands();
    TDocumentCommands(const TDocumentCommands&) = delete;
    TDocumentCommands& operator=(const TDocumentCommands&) = delete;

    // Passed on to every history (present and future).
    void setLockTest(std::function<ItemLock(const TExperimentItem&)> lockOf);
    // Called with the history that changed.
    std::function<void(TCommandStack&)> onChanged;

    // The history of `document`, created empty (and clean) on first use.
    TCommandStack& stackFor(const TExperimentItem& document);
    // The history of `document`, or null when it has none yet.
    TCommandStack* find(const TExperimentItem& document) const;
    // Forgets the history of a document that is closed (its commands, and what they own, are freed).
    void remove(const TExperimentItem& document);
    void clear();

    // True while a command of any history runs: removals it makes are its own and need no discard.
    bool running() const;
    // discardCommands on every history; returns how many commands went.
    std::size_t discardCommands(const std::function<bool(const TExperimentItem&)>& affected);

private:
    std::unordered_map<const TExperimentItem*, std::unique_ptr<TCommandStack>> stacks_;
    std::function<ItemLock(const TExperimentItem&)> lockOf_;
};

} // namespace ordexa
