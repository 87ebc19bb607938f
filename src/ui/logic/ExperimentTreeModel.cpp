/*
 * Presents the experiment tree to Qt views: each index carries its item's pointer, and a spectrum
 * set shows its regions after its own children. Such regions have no parent(), so the model
 * remembers their set in setParents_, filling it as rows are asked for. Changes the model makes
 * itself are bracketed by ownChange_, so that observer calls arriving meanwhile do not signal them
 * twice. Changes from elsewhere come in through the ITreeObserver methods, which end any open row
 * removal and remap the persistent indexes that views keep. The lockOf and renameItem hooks can
 * refuse edits.
 */
#include "ui/logic/ExperimentTreeModel.h"

#include "data/XPS.h"
#include "workspace/TreePlans.h"

#include <algorithm>

namespace ordexa {

namespace {

const TXPS* asSet(const TExperimentItem* item) {
    return item && item->kind() == ItemKind::XPS ? static_cast<const TXPS*>(item) : nullptr;
}

// Preorder: the item, then its children and their subtrees, then a set's regions. This is the
// order allItems returns, and it enters sets even where the tree hides their children.
void collect(TExperimentItem* item, std::vector<TExperimentItem*>& out) {
    out.push_back(item);
    for (auto& child : item->children())
        collect(child.get(), out);
    if (auto* set = const_cast<TXPS*>(asSet(item)))
        for (auto& region : set->Regions)
            collect(region.get(), out);
}

} // namespace

// roots_ is bound to the model's own list here.
ExperimentTreeModel::ExperimentTreeModel(QObject* parent) : QAbstractItemModel(parent), roots_(ownRoots_) {}

// Works on the caller's list, so roots added or removed here go into it.
ExperimentTreeModel::ExperimentTreeModel(ItemList& roots, QObject* parent)
    : QAbstractItemModel(parent), roots_(roots) {}

ExperimentTreeModel::~ExperimentTreeModel() = default;

// --- structure -----------------------------------------------------------------------------------------

int ExperimentTreeModel::childCount(const TExperimentItem* item) const {
    if (!item)
        return int(roots_.size());
    // A hidden item reports no rows at all, its set's regions included.
    if (!childrenShownInTree(*item))
        return 0;
    int n = int(item->childCount());
    if (const TXPS* set = asSet(item))
        n += int(set->Regions.size());
    return n;
}

TExperimentItem* ExperimentTreeModel::childAt(const TExperimentItem* item, int row) const {
    if (row < 0)
        return nullptr;
    if (!item)
        return row < int(roots_.size()) ? roots_[std::size_t(row)].get() : nullptr;
    if (row >= childCount(item))
        return nullptr;
    // Children come first, then regions: a set with 2 children and 3 regions has rows 0–1 for the
    // children and 2–4 for the regions, row 3 being Regions[1].
    if (row < int(item->childCount()))
        return item->child(std::size_t(row));
    if (const TXPS* set = asSet(item)) {
        const int r = row - int(item->childCount());
        if (r < int(set->Regions.size())) {
            TExperimentItem* region = set->Regions[std::size_t(r)].get();
            // Recording the set here lets treeParent answer for the region without a search.
            setParents_[region] = const_cast<TExperimentItem*>(item);
            return region;
        }
    }
    return nullptr;
}

TExperimentItem* ExperimentTreeModel::treeParent(const TExperimentItem* item) const {
    if (!item)
        return nullptr;
    // The order is a true parent first, then the remembered set, then the roots, and only after
    // those a search of the whole tree, which is the slow path.
    if (item->parent())
        return item->parent();
    auto it = setParents_.find(item);
    if (it != setParents_.end())
        return it->second;
    for (const auto& root : roots_)
        if (root.get() == item)
            return nullptr;
    // A region of a spectrum set that no index has been made for yet.
    for (TExperimentItem* candidate : allItems())
        if (const TXPS* set = asSet(candidate))
            for (const auto& region : set->Regions)
                if (region.get() == item) {
                    setParents_[item] = candidate;
                    return candidate;
                }
    return nullptr;
}

int ExperimentTreeModel::rowOf(const TExperimentItem* item) const {
    const TExperimentItem* p = treeParent(item);
    if (!p) {
        for (std::size_t i = 0; i < roots_.size(); ++i)
            if (roots_[i].get() == item)
                return int(i);
        return -1;
    }
    // Regions of a set are the only items without parent() that still have a tree parent.
    if (item->parent())
        return item->indexInParent();
    if (const TXPS* set = asSet(p))
        for (std::size_t i = 0; i < set->Regions.size(); ++i)
            if (set->Regions[i].get() == item)
                return int(p->childCount() + i);
    return -1;
}

TExperimentItem* ExperimentTreeModel::itemFromIndex(const QModelIndex& index) const {
    // Indexes of other models are refused before their pointer is cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TExperimentItem*>(index.internalPointer());
}

QModelIndex ExperimentTreeModel::indexFromItem(const TExperimentItem* item) const {
    if (!item)
        return {};
    const int row = rowOf(item);
    if (row < 0)
        return {};
    // The internal pointer is the item itself, which itemFromIndex reads back.
    return createIndex(row, 0, const_cast<TExperimentItem*>(item));
}

bool ExperimentTreeModel::contains(const TExperimentItem* item) const {
    if (!item)
        return false;
    // Compared by address only: the pointer may belong to an item that is gone.
    for (TExperimentItem* i : allItems())
        if (i == item)
            return true;
    return false;
}

std::vector<TExperimentItem*> ExperimentTreeModel::allItems() const {
    std::vector<TExperimentItem*> out;
    for (const auto& root : roots_)
        collect(root.get(), out);
    return out;
}

// --- changes -------------------------------------------------------------------------------------------

TExperimentItem* ExperimentTreeModel::addRoot(ExperimentItemPtr item) {
    if (!item)
        return nullptr;
    // Appended at the end; the insert signals bracket the push so views see the new row.
    const int row = int(roots_.size());
    beginInsertRows({}, row, row);
    roots_.push_back(std::move(item));
    endInsertRows();
    return roots_.back().get();
}

TExperimentItem* ExperimentTreeModel::insertItem(ExperimentItemPtr& item, TExperimentItem* where,
                                                 TDstType how) {
    // On every refusal below, item is left untouched and still owned by the caller; it is moved
    // only when it is placed.
    if (!item)
        return nullptr;
    if (!where) {
        return addRoot(std::move(item));
    }
    // dtAuto lets the item choose how it goes in, given the target.
    if (how == dtAuto)
        how = item->howInsert(where);
    TExperimentItem* owner = nullptr;
    int row = 0;
    if (how == dtChild) {
        if (asSet(where))
            return nullptr; // a spectrum set takes no children in its item list
        owner = where;
        // A child goes after the existing children.
        row = int(where->childCount());
    } else {
        owner = treeParent(where);
        if (!owner) {
            // A root target: the new item becomes a root after it for dtAfter, or takes its place
            // for any other kind, so dtAfter on root 2 gives position 3. No lock is checked on
            // this path.
            const int at = rowOf(where);
            if (at < 0)
                return nullptr;
            const int pos = at + (how == dtAfter ? 1 : 0);
            beginInsertRows({}, pos, pos);
            roots_.insert(roots_.begin() + pos, std::move(item));
            endInsertRows();
            return roots_[std::size_t(pos)].get();
        }
        if (!where->parent())
            return nullptr; // beside a region of a spectrum set
        row = where->indexInParent() + (how == dtAfter ? 1 : 0);
    }
    // The owner's lock is read through the lockOf hook when one is set; any lock other than none
    // throws EItemLocked before anything changes.
    if (const ItemLock lock = lockOf ? lockOf(*owner) : ItemLock::none; lock != ItemLock::none)
        throw EItemLocked(lockRefusal(lock, *owner));
    // Any itemInserted call during insertChild returns at once, since these row signals already
    // tell the views.
    ownChange_ = true;
    beginInsertRows(indexFromItem(owner), row, row);
    TExperimentItem* placed = owner->insertChild(std::size_t(row), std::move(item));
    endInsertRows();
    ownChange_ = false;
    return placed;
}

bool ExperimentTreeModel::deleteItem(TExperimentItem* item, bool prompt) {
    if (!item)
        return false;
    TExperimentItem* owner = treeParent(item);
    // No parent() but a tree parent means a region of a spectrum set, which the model removes from
    // the set's list itself.
    if (owner && !item->parent()) {
        // A region of a spectrum set: the set's list owns it.
        auto* set = const_cast<TXPS*>(asSet(owner));
        IPrompter* prompter = treeHooks().prompter;
        // Without a prompter the region goes without asking.
        if (prompt && prompter &&
            !prompter->askYesNo("Are you sure to delete this item from memory?\r\n(No files are deleted.)",
                                PromptKind::Warning))
            return false;
        const int row = rowOf(item);
        emit aboutToRemoveItem(item);
        beginRemoveRows(indexFromItem(owner), row, row);
        setParents_.erase(item);
        // A region's row comes after the set's children, so its list position is the row minus
        // childCount.
        set->Regions.erase(set->Regions.begin() + (row - int(owner->childCount())));
        endRemoveRows();
        return true;
    }
    // Other items delete themselves through Delete; an itemRemoving call while ownChange_ is set
    // opens the row removal, and finishPendingRemoval closes it once Delete has returned.
    ownChange_ = true;
    const bool deleted = item->Delete(prompt, &roots_);
    ownChange_ = false;
    finishPendingRemoval();
    return deleted;
}

void ExperimentTreeModel::clear() {
    // Only the roots are announced, not their descendants.
    for (const auto& root : roots_)
        emit aboutToRemoveItem(root.get());
    beginResetModel();
    roots_.clear();
    setParents_.clear();
    endResetModel();
}

void ExperimentTreeModel::itemChanged(const TExperimentItem* item) {
    const QModelIndex i = indexFromItem(item);
    if (i.isValid())
        emit dataChanged(i, i);
}

void ExperimentTreeModel::repaintAll() {
    if (roots_.empty())
        return;
    // A range over the top level makes the views repaint everything they show.
    emit dataChanged(index(0, 0), index(int(roots_.size()) - 1, 0));
}

void ExperimentTreeModel::finishPendingRemoval() {
    if (!removalPending_)
        return;
    removalPending_ = false;
    // The remembered set parents may name regions now gone; childAt and treeParent fill the map
    // again on demand.
    setParents_.clear();
    endRemoveRows();
}

// --- ITreeObserver -------------------------------------------------------------------------------------

void ExperimentTreeModel::itemInserted(TExperimentItem& item) {
    // Outside its own changes the model has no row to report, so every persistent index is
    // remapped instead.
    if (ownChange_)
        return;
    finishPendingRemoval();
    (void)item;
    remapAfterChange(nullptr);
}

void ExperimentTreeModel::itemRemoving(TExperimentItem& item) {
    // Qt allows only one row removal open at a time, so a pending one ends first.
    finishPendingRemoval();
    emit aboutToRemoveItem(&item);
    const int row = rowOf(&item);
    // An item the model cannot place opens no removal, and nothing is left pending.
    if (row < 0)
        return;
    beginRemoveRows(indexFromItem(treeParent(&item)), row, row);
    removalPending_ = true;
    if (!ownChange_) {
        // Someone else deletes: the removal ends once the core has freed the item.
        QMetaObject::invokeMethod(
            this, [this] { finishPendingRemoval(); }, Qt::QueuedConnection);
    }
}

void ExperimentTreeModel::itemReplaced(TExperimentItem& old, TExperimentItem& replacement) {
    (void)replacement;
    finishPendingRemoval();
    // The replaced item and everything below it lose their persistent indexes.
    emit aboutToRemoveItem(&old);
    remapAfterChange(&old);
}

void ExperimentTreeModel::remapAfterChange(const TExperimentItem* gone) {
    // The core tells after the fact. An index carries its item, so every index kept by a view can
    // be moved to where its item now is; those of the item that left (and below it) end.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        const auto* item = static_cast<const TExperimentItem*>(i.internalPointer());
        bool lost = false;
        // Walking up through treeParent catches the indexes of items below the one that left.
        if (gone)
            for (const TExperimentItem* p = item; p && !lost; p = treeParent(p))
                lost = p == gone;
        // Each kept index moves to its item's current row; it becomes invalid if it was lost or
        // its item can no longer be placed.
        after << (lost ? QModelIndex() : indexFromItem(item));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void ExperimentTreeModel::nodeStatesChanged() {
    repaintAll();
}

// --- QAbstractItemModel --------------------------------------------------------------------------------

QModelIndex ExperimentTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0)
        return {};
    // The top level has an invalid parent; an index from elsewhere yields no child.
    TExperimentItem* owner = parent.isValid() ? itemFromIndex(parent) : nullptr;
    if (parent.isValid() && !owner)
        return {};
    TExperimentItem* child = childAt(owner, row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex ExperimentTreeModel::parent(const QModelIndex& child) const {
    const TExperimentItem* item = itemFromIndex(child);
    if (!item)
        return {};
    // For a root, treeParent is null and the result is the invalid index that stands for the top.
    return indexFromItem(treeParent(item));
}

int ExperimentTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return childCount(nullptr);
    const TExperimentItem* item = itemFromIndex(parent);
    return item ? childCount(item) : 0;
}

int ExperimentTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant ExperimentTreeModel::data(const QModelIndex& index, int role) const {
    const TExperimentItem* item = itemFromIndex(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return QString::fromStdString(item->Title);
    case Qt::ToolTipRole:
        // An item without a file name shows no tooltip.
        return item->fileName.empty() ? QVariant() : QString::fromStdString(item->fileName.string());
    case IconIndexRole:
        return item->icon;
    case ItemPointerRole:
        return QVariant::fromValue(quintptr(item));
    default:
        return {};
    }
}

bool ExperimentTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TExperimentItem* item = itemFromIndex(index);
    // Only renames are handled, and a locked item keeps its title.
    if (!item || role != Qt::EditRole || locked(*item))
        return false;
    const std::string title = value.toString().toStdString();
    // The renameItem hook, when set, does the rename and can refuse it; without it the title is
    // set directly.
    if (renameItem) {
        if (!renameItem(*item, title))
            return false;
    } else {
        item->Title = title;
    }
    emit dataChanged(index, index);
    // itemRenamed follows dataChanged, and both come only after a rename that went through.
    emit itemRenamed(item);
    return true;
}

Qt::ItemFlags ExperimentTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TExperimentItem* item = itemFromIndex(index);
    // Locked items stay selectable but cannot be edited in place.
    if (item && locked(*item))
        return base;
    return base | Qt::ItemIsEditable;
}

} // namespace ordexa
