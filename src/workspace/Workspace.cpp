// The workspace's documents, their histories and the look-up of items by path.
#include "workspace/Workspace.h"

#include "context/CoreContext.h"
#include "data/CommandStack.h"
#include "data/DocumentCommands.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"

#include <algorithm>

namespace ordexa {

namespace {

// Stops at the first item the test accepts; closeDocument relies on this to keep the lock it
// found. A spectrum set's regions are tested directly, without walking anything below them.
bool anyBelow(const TExperimentItem& item, const std::function<bool(const TExperimentItem&)>& test) {
    if (test(item))
        return true;
    for (const auto& child : item.children())
        if (anyBelow(*child, test))
            return true;
    if (const auto* set = dynamic_cast<const TXPS*>(&item))
        for (const auto& region : set->Regions)
            if (test(*region))
                return true;
    return false;
}

// The spectrum set at or below `item` that keeps `region` in its list; null when none does.
TExperimentItem* setHolding(const TExperimentItem& item, const TExperimentItem& region) {
    // The item's own region list is searched before its children, depth first, and the first set
    // holding the region wins.
    if (const auto* set = dynamic_cast<const TXPS*>(&item))
        for (const auto& r : set->Regions)
            if (r.get() == &region)
                return const_cast<TExperimentItem*>(&item);
    for (const auto& child : item.children())
        if (TExperimentItem* found = setHolding(*child, region))
            return found;
    return nullptr;
}

} // namespace

TWorkspace::TWorkspace(CoreContext& core) : core_(core), histories_(std::make_unique<TDocumentCommands>()) {
    // The histories ask for locks through this callback, which captures `this`.
    histories_->setLockTest([this](const TExperimentItem& item) { return lockOf(item); });
}

TWorkspace::~TWorkspace() {
    // Commands may own items taken out of documents: they go first, while the documents stand.
    histories_->clear();
}

// --- documents -------------------------------------------------------------------------------------------

TExperimentItem& TWorkspace::addDocument(ExperimentItemPtr document) {
    // A null document is refused with ERangeError and nothing is added.
    if (!document)
        throw ERangeError("No document to add");
    documents_.push_back(std::move(document));
    return *documents_.back();
}

void TWorkspace::closeDocument(TExperimentItem& document) {
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [&](const ExperimentItemPtr& d) { return d.get() == &document; });
    if (it == documents_.end())
        throw ERangeError("\"" + document.Title + "\" is not an open document");
    ItemLock lock = ItemLock::none;
    // Every item of the document, its regions included, is tested. The walk stops at the first
    // locked one, so `lock` names that item's kind of lock.
    anyBelow(document, [&](const TExperimentItem& item) {
        lock = lockOf(item);
        return lock != ItemLock::none;
    });
    if (lock != ItemLock::none)
        throw ECommandRefused(ordexa::lockRefusal(lock, document));
    // The document's own history goes first, then commands of other histories that refer to any
    // item in it.
    histories_->remove(document);
    // Commands of other histories that still refer to it go too (a move between documents).
    histories_->discardCommands([&](const TExperimentItem& item) { return &documentOf(item) == &document; });
    // `owned` keeps the document alive until the end of the function, so it is freed only after it
    // has left the list.
    ExperimentItemPtr owned = std::move(*it);
    documents_.erase(it);
}

ECommandRefused TWorkspace::lockedRefusal(const TExperimentItem& item) const {
    return ECommandRefused(lockRefusal(item));
}

TExperimentItem* TWorkspace::treeParent(const TExperimentItem& item) const {
    if (item.parent())
        return item.parent();
    // An item without a parent is top-level, unless it is a region: a spectrum set keeps its
    // regions in a list of its own, so the documents are searched for the set that holds it.
    if (item.kind() != ItemKind::Region)
        return nullptr;
    for (const auto& document : documents_)
        if (TExperimentItem* set = setHolding(*document, item))
            return set;
    return nullptr;
}

TreeParentOf TWorkspace::treeParentOf() const {
    return [this](const TExperimentItem& item) { return treeParent(item); };
}

TExperimentItem& TWorkspace::documentOf(const TExperimentItem& item) const {
    const TExperimentItem* top = &item;
    // Climbs treeParent to the top; an item in no tree is its own top.
    while (TExperimentItem* up = treeParent(*top))
        top = up;
    return const_cast<TExperimentItem&>(*top);
}

bool TWorkspace::contains(const TExperimentItem& item) const {
    // An item counts as contained only when the top it reaches is one of the open documents.
    const TExperimentItem& top = documentOf(item);
    return std::any_of(documents_.begin(), documents_.end(),
                       [&](const ExperimentItemPtr& d) { return d.get() == &top; });
}

TExperimentItem& TWorkspace::itemAt(const std::string& path) const {
    // The search starts from the top level, with the open documents as roots.
    TExperimentItem* item = pathToExpItem(path, nullptr, &documents_);
    if (!item)
        throw EOrdexaError("No item at path " + path);
    return *item;
}

TXPSRegion& TWorkspace::regionAt(const std::string& path) const {
    TExperimentItem& item = itemAt(path);
    auto* region = dynamic_cast<TXPSRegion*>(&item);
    if (!region)
        throw EOrdexaError("\"" + item.Title + "\" is not a region");
    return *region;
}

TXPD& TWorkspace::scanAt(const std::string& path) const {
    TExperimentItem& item = itemAt(path);
    auto* scan = dynamic_cast<TXPD*>(&item);
    if (!scan)
        throw EOrdexaError("\"" + item.Title + "\" is not a scan");
    return *scan;
}

std::string TWorkspace::pathOf(const TExperimentItem& item) const {
    return item.path(nullptr, &documents_);
}

TExperimentItem& TWorkspace::itemIn(TExperimentItem& document, const std::string& path) const {
    if (path.empty())
        return document;
    // The first component: bracketed (brackets inside a title nest), or else the whole path, as the
    // look-up from the top level reads it.
    std::string_view first = path;
    std::string_view rest;
    bool readable = true;
    // In a bracketed first component, depth tracks nesting and `close` is the bracket that brings
    // it back to 0. Example: "[a[b]]\C 1s" gives first "a[b]" and rest "C 1s".
    if (first.front() == '[') {
        int depth = 0;
        std::size_t close = std::string_view::npos;
        for (std::size_t i = 0; i < first.size() && close == std::string_view::npos; ++i) {
            if (first[i] == '[')
                ++depth;
            else if (first[i] == ']' && --depth == 0)
                close = i;
        }
        readable = close != std::string_view::npos;
        if (readable) {
            rest = first.substr(close + 1);
            first = first.substr(1, close - 1);
            // After the closing bracket must come either the end of the path or a backslash.
            // "[a]x" is refused, and so is "[a]\", since nothing follows the separator.
            readable = rest.empty() || rest.front() == '\\';
            if (!rest.empty())
                rest.remove_prefix(1);
            readable = readable && !(rest.empty() && path.back() == '\\');
        }
    }
    TExperimentItem* found = nullptr;
    // The first component must name this document through findItemByTitle over the document alone.
    // The rest of the path is then looked up inside the document.
    if (readable && findItemByTitle(first, std::vector<TExperimentItem*>{&document}) == &document)
        found = rest.empty() ? &document : pathToExpItem(rest, &document);
    if (!found)
        throw EOrdexaError("No item at path " + path);
    return *found;
}

std::string TWorkspace::pathInDocument(const TExperimentItem& item) const {
    return item.path();
}

void TWorkspace::appendRegions(TXPSRegion& from, std::vector<std::unique_ptr<TXPSRegion>> regions,
                               const std::string& text) {
    tree_.appendRegions(from, std::move(regions), text);
}

// --- histories -------------------------------------------------------------------------------------------

TCommandStack& TWorkspace::historyOf(const TExperimentItem& item) const {
    // This resolves the item's document first, so any item of the document reaches the same
    // history.
    return histories_->stackFor(documentOf(item));
}

void TWorkspace::run(std::unique_ptr<TCommand> command, const TExperimentItem& anchor) {
    historyOf(anchor).execute(std::move(command));
}

void TWorkspace::undo(const TExperimentItem& document) {
    historyOf(document).undo();
}

void TWorkspace::redo(const TExperimentItem& document) {
    historyOf(document).redo();
}

bool TWorkspace::isChanged(const TExperimentItem& document) const {
    const TCommandStack* history = histories_->find(documentOf(document));
    // A document that has no history yet counts as unchanged.
    return history && !history->isClean();
}

void TWorkspace::setLockTest(std::function<bool(const TExperimentItem&)> isLocked) {
    lockTest_ = std::move(isLocked);
}

ItemLock TWorkspace::lockOf(const TExperimentItem& item) const {
    // The measuring test is asked first, so a measured item reports measured even while a fit also
    // holds it.
    if (lockTest_ && lockTest_(item))
        return ItemLock::measured;
    // For each item in use, the walk goes up from `item` through treeParent. A region whose scan
    // is held by fitScan is therefore fitted, even though only the scan is listed.
    for (const TExperimentItem* used : inUse_)
        for (const TExperimentItem* p = &item; p; p = treeParent(*p))
            if (p == used)
                return ItemLock::fitted;
    return ItemLock::none;
}

std::string TWorkspace::lockRefusal(const TExperimentItem& item) const {
    return ordexa::lockRefusal(lockOf(item), item);
}

} // namespace ordexa
