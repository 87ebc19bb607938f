#pragma once
// The experiment tree as a Qt item model. It adapts the items themselves (an index carries the item
// pointer) and never copies the tree. The documents (the roots) are the workspace's list, which the
// model is given (a model made without one keeps a list of its own); every item owns its children. Changes made through the model's own operations, and those the core announces through
// ITreeObserver (insertions, removals, replacements by update/append), keep attached views in step.
//
// A spectrum set (TXPS) keeps its regions in a list of its own; the model shows them as its
// children.
#include "data/ExperimentItem.h"
#include "data/ItemLock.h"
#include "data/TreeObserver.h"

#include "support/Errors.h"

#include <QAbstractItemModel>

#include <functional>
#include <string>

#include <unordered_map>
#include <vector>

namespace ordexa {

// A change refused because the place is locked (ItemLock.h): the acquisition worker walks what it
// measures and reads its titles, a running fit writes what it fits, so nothing may be inserted into it
// or renamed there until they end.
class EItemLocked : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

class ExperimentTreeModel : public QAbstractItemModel, public ITreeObserver {
    Q_OBJECT
public:
    // Roles beside Qt's display and edit roles.
    enum Role {
        IconIndexRole = Qt::UserRole + 1, // int: the item's icon (-1 none)
        ItemPointerRole,                  // quintptr: the TExperimentItem*
    };

    explicit ExperimentTreeModel(QObject* parent = nullptr);
    // Shows the documents of `roots` (the workspace's), which outlive the model.
    explicit ExperimentTreeModel(ItemList& roots, QObject* parent = nullptr);
    ~ExperimentTreeModel() override;

    // Why an item must not change now (being measured or fitted; null: nothing is locked). Such items
    // cannot be renamed and take no new children; insertItem throws EItemLocked with the lock's
    // refusal for them.
    std::function<ItemLock(const TExperimentItem&)> lockOf;
    // How the title editor's text becomes the item's title: the window runs it as a step of undo
    // (false: refused, the title stays). Without it the title is set directly.
    std::function<bool(TExperimentItem&, const std::string& title)> renameItem;

    // --- the documents -----------------------------------------------------------------------------

    const ItemList& roots() const { return roots_; }
    ItemList& roots() { return roots_; }
    // Appends a document at the end of the top level and returns it.
    TExperimentItem* addRoot(ExperimentItemPtr item);
    // Places `item` relative to `where` (dtChild: last child; dtBefore/dtAfter: beside it; a
    // top-level `where` with dtBefore/dtAfter places the item at the top level). Returns the placed
    // item, or nullptr (and `item` keeps it) when the place cannot take it; throws EItemLocked when
    // the place is locked.
    TExperimentItem* insertItem(ExperimentItemPtr& item, TExperimentItem* where, TDstType how);
    // Deletes through TExperimentItem::Delete (with its questions when `prompt`); true when freed.
    bool deleteItem(TExperimentItem* item, bool prompt);
    // Removes every document.
    void clear();

    // --- look-up -----------------------------------------------------------------------------------

    TExperimentItem* itemFromIndex(const QModelIndex& index) const;
    QModelIndex indexFromItem(const TExperimentItem* item) const;
    // The parent as the tree shows it (a spectrum set for its regions); nullptr at the top level.
    TExperimentItem* treeParent(const TExperimentItem* item) const;
    // True while the item is in the tree (a top-level document or below one).
    bool contains(const TExperimentItem* item) const;
    // Every item in tree order (depth first), the documents first.
    std::vector<TExperimentItem*> allItems() const;
    // Tells the views that the item's display changed (title, colour, marks).
    void itemChanged(const TExperimentItem* item);
    // Repaints every node (marks, colours, the measured item).
    void repaintAll();

    // --- QAbstractItemModel ------------------------------------------------------------------------

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // --- ITreeObserver -----------------------------------------------------------------------------

    void itemInserted(TExperimentItem& item) override;
    void itemRemoving(TExperimentItem& item) override;
    void itemReplaced(TExperimentItem& old, TExperimentItem& replacement) override;
    void nodeStatesChanged() override;

signals:
    // An item is about to be freed: views showing it or anything below it must let go.
    void aboutToRemoveItem(TExperimentItem* item);
    // A title changed through the model (the tree's title editor).
    void itemRenamed(TExperimentItem* item);

private:
    bool locked(const TExperimentItem& item) const { return lockOf && lockOf(item) != ItemLock::none; }
    int childCount(const TExperimentItem* item) const;
    TExperimentItem* childAt(const TExperimentItem* item, int row) const;
    int rowOf(const TExperimentItem* item) const;
    // Moves the views' indexes to where their items are after a change the core made; those of
    // `gone` and below it end.
    void remapAfterChange(const TExperimentItem* gone);
    // Ends a removal the core announced before it freed the item.
    void finishPendingRemoval();

    ItemList ownRoots_;
    ItemList& roots_;
    // Regions of spectrum sets know no parent; the model remembers whose list they are in.
    mutable std::unordered_map<const TExperimentItem*, TExperimentItem*> setParents_;
    bool removalPending_ = false;
    bool ownChange_ = false; // the model announces its own changes itself
};

} // namespace ordexa
