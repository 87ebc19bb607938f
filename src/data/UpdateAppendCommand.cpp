/*
 * Turns a loaded copy into one undoable command that brings a target folder up to date. UpdatePlan
 * walks the copy's children against their namesakes under the target. For each empty region the
 * copy fills, it adds a swap command to a shared TCommandGroup. For each child without a namesake,
 * it adds an insert command. It collects node-state marks along the way. Planning detaches those
 * children from the copy, so the commands own them. TUpdateAppendCommand executes the group and
 * then applies the marks; when the group is empty, the factory applies the marks at once and
 * returns null.
 */
#include "data/UpdateAppendCommand.h"

#include "data/CommandGroup.h"
#include "data/InsertItemCommand.h"
#include "data/TreeObserver.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ordexa {

namespace {

constexpr const char* kText = "Update / Append";

void markSubtree(TExperimentItem& item, int state) {
    item.nodeState.insert(state);
    for (auto& child : item.children())
        markSubtree(*child, state);
}

// An empty region of the tree and the measured one that takes its place.
class TSwapItemCommand : public TCommand {
public:
    // Takes ownership of the replacement; from then on owned_ holds whichever of the two items is
    // out of the tree.
    TSwapItemCommand(TExperimentItem& old, ExperimentItemPtr replacement)
        : old_(&old), replacement_(replacement.get()), owned_(std::move(replacement)) {}

    std::string text() const override { return kText; }
    void execute() override { swap(*old_, *replacement_); }
    void undo() override { swap(*replacement_, *old_); }
    std::vector<const TExperimentItem*> items() const override { return {old_, replacement_}; }

private:
    // `out` leaves its place for `in`, which the command held.
    void swap(TExperimentItem& out, TExperimentItem& in) {
        TExperimentItem* owner = out.parent();
        if (!owner)
            throw ERangeError("The item \"" + out.Title + "\" to replace has left the tree");
        // The index is read before the detach, so the incoming item lands where the outgoing one
        // stood. owned_ moves into the tree and the detached item takes its place in owned_, which
        // lets execute and undo share this one routine.
        const int index = out.indexInParent();
        ExperimentItemPtr taken = owner->detachChild(&out);
        owner->insertChild(std::size_t(index), std::move(owned_));
        owned_ = std::move(taken);
        if (ITreeObserver* observer = treeHooks().observer)
            observer->itemReplaced(out, in);
    }

    TExperimentItem* old_;
    TExperimentItem* replacement_;
    ExperimentItemPtr owned_; // the one out of the tree
};

struct Mark {
    TExperimentItem* item;
    int state;
    bool subtree;
};

// The group's changes and the marks they leave, worked out on the tree as it is.
class UpdatePlan {
public:
    explicit UpdatePlan(TCommandGroup& group) : group_(group) {}

    void merge(TExperimentItem& target, TExperimentItem& loaded) {
        marks.push_back({&target, nodeStateKept, false});
        // Paths are taken before anything moves: detaching a child renumbers its namesakes.
        std::vector<std::pair<TExperimentItem*, std::string>> children;
        for (auto& c : loaded.children())
            children.emplace_back(c.get(), c->path(&loaded));
        for (auto& [c, childPath] : children) {
            TExperimentItem* e = pathToExpItem(childPath, &target);
            // Only a region that has a parent (swap needs it), holds no data, and whose namesake
            // in the copy holds data is replaced. The placed item, every ancestor of the empty
            // region and the target are then marked replaced.
            if (e && e->parent() && e->kind() == ItemKind::Region && !e->holdsData() && c->holdsData()) {
                // Taken before detachChild moves the child's ownership into the command.
                TExperimentItem* placed = c;
                group_.add(std::make_unique<TSwapItemCommand>(*e, loaded.detachChild(c)));
                marks.push_back({placed, nodeStateReplaced, false});
                for (TExperimentItem* p = e->parent(); p; p = p->parent())
                    marks.push_back({p, nodeStateReplaced, false});
                marks.push_back({&target, nodeStateReplaced, false});
            } else if (e) {
                marks.push_back({e, nodeStateKept, false});
                if (c->kind() == ItemKind::Folder || c->kind() == ItemKind::File)
                    merge(*e, *c);
            } else {
                TExperimentItem* placed = c;
                group_.add(std::make_unique<TInsertItemCommand>(loaded.detachChild(c), target, SIZE_MAX, kText));
                // A new child is marked added together with its whole subtree, and the target as
                // replaced.
                marks.push_back({placed, nodeStateAdded, true});
                marks.push_back({&target, nodeStateReplaced, false});
            }
        }
    }

    std::vector<Mark> marks;

private:
    TCommandGroup& group_;
};

class TUpdateAppendCommand : public TCommand {
public:
    TUpdateAppendCommand(std::unique_ptr<TCommandGroup> group, std::vector<Mark> marks)
        : group_(std::move(group)), marks_(std::move(marks)) {}

    std::string text() const override { return kText; }
    void execute() override {
        group_->execute();
        applyMarks(marks_);
    }
    // Undo reverses the group only; the marks set by execute stay.
    void undo() override { group_->undo(); }
    std::vector<const TExperimentItem*> items() const override { return group_->items(); }

    static void applyMarks(const std::vector<Mark>& marks) {
        for (const Mark& m : marks)
            m.subtree ? markSubtree(*m.item, m.state) : void(m.item->nodeState.insert(m.state));
        if (ITreeObserver* observer = treeHooks().observer)
            observer->nodeStatesChanged();
    }

private:
    std::unique_ptr<TCommandGroup> group_;
    std::vector<Mark> marks_;
};

} // namespace

std::unique_ptr<TCommand> makeUpdateAppendCommand(TExperimentItem& target, TExperimentItem& loaded) {
    auto group = std::make_unique<TCommandGroup>(kText);
    UpdatePlan plan(*group);
    plan.merge(target, loaded);
    // Nothing to swap or insert: only kept marks exist, so they are applied here and no command is
    // returned.
    if (group->empty()) {
        TUpdateAppendCommand::applyMarks(plan.marks);
        return nullptr;
    }
    return std::make_unique<TUpdateAppendCommand>(std::move(group), std::move(plan.marks));
}

} // namespace ordexa
