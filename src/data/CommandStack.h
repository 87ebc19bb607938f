#pragma once
// TCommandStack: the undo history of one document. Commands (Command.h) are run through it and kept
// in order; undo takes the last done one back, redo makes the last undone one again. Running a new
// command drops everything that could still be redone. Commands are never merged: each one is one
// step of undo.
//
//   stack.execute(std::make_unique<TRegionCommand>(...)); // runs it, then records it
//   if (stack.canUndo()) menu.setText("Undo " + stack.undoText());
//   stack.undo(); stack.redo();
//   stack.setClean();        // after a save: isClean() stays true until the next change or undo
//
// Locked items: while lockOf holds one of a command's items, execute, undo and redo throw
// ECommandRefused with that lock's refusal (ItemLock.h) and change nothing (the acquisition worker
// owns a region it measures, a running fit the regions it fits).
//
// Items that leave the tree by other roads (a delete that is no command, a closed document): call
// discardCommands with a test for the removed subtree, before the items are freed. Every command
// touching such an item is dropped from the history, the others stay in their order.
//
// The stack is not re-entrant: a command must not run another command of the same stack (ERangeError).
// GUI thread only.
#include "data/Command.h"
#include "data/ItemLock.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ordexa {

class TCommandStack {
public:
    // At most `limit` commands are kept; the oldest go first. 0 means no limit.
    explicit TCommandStack(std::size_t limit = 200);
    ~TCommandStack();
    TCommandStack(const TCommandStack&) = delete;
    TCommandStack& operator=(const TCommandStack&) = delete;

    // Null: nothing is locked.
    std::function<ItemLock(const TExperimentItem&)> lockOf;
    // Called after every change of the history (run, undo, redo, clean state, discard, clear).
    std::function<void()> onChanged;

    // Runs the command, then records it as the last done one. On an exception (the command's own or
    // ECommandRefused) nothing is recorded and nothing dropped.
    void execute(std::unique_ptr<TCommand> command);

    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < commands_.size(); }
    // The text of the command undo (redo) would take back (make again); "" when there is none.
    std::string undoText() const;
    std::string redoText() const;
    // Nothing happens when there is nothing to undo (redo).
    void undo();
    void redo();

    // How many commands are kept, and how many of them are done (the rest can be redone).
    std::size_t count() const { return commands_.size(); }
    std::size_t index() const { return index_; }
    const TCommand& command(std::size_t i) const { return *commands_.at(i); }
    // True while a command of this stack runs.
    bool running() const { return running_; }

    // The document as it is now is the saved one.
    void setClean();
    // Whether the document is as it was at the last setClean (true for a new stack). Once the saved
    // state has been dropped from the history (by the limit, a new command after undo, a discard),
    // only a new setClean makes it true again.
    bool isClean() const { return clean_ == long(index_); }

    // Forgets every command; the current state counts as changed unless it was clean.
    void clear();
    // Drops the commands for which `affected` holds for one of their items; returns how many.
    std::size_t discardCommands(const std::function<bool(const TExperimentItem&)>& affected);

private:
    void checkUnlocked(const TCommand& command) const;
    // Keeps a command that has just run as the last done one.
    void record(std::unique_ptr<TCommand> command);
    void changed();

    std::vector<std::unique_ptr<TCommand>> commands_;
    std::size_t index_ = 0;
    long clean_ = 0; // index_ of the saved state; -1 when it can no longer be reached
    std::size_t limit_;
    bool running_ = false;
};

} // namespace ordexa
