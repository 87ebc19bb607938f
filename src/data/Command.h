#pragma once
// TCommand: one change a user makes to a document, as an object that makes the change (execute) and
// takes it back (undo), alternately, as often as asked. Every change of a document goes through a
// command, so that undo, ordexa-cli and the tests share one road; commands live beside what they
// change (region commands in RegionCommands.h, tree commands beside the tree) and are run by a
// TCommandStack (CommandStack.h), never called directly by views.
//
// The contract a command keeps:
// - execute() after construction or after undo(), undo() only after execute(); the stack keeps that
//   order.
// - undo() brings every item it touched back exactly as it was before execute() (data, notes,
//   settings, place in the tree), and execute() after undo() makes exactly the same change again.
// - A command that throws from execute() or undo() has changed nothing; the stack then records
//   nothing and the exception reaches the caller.
// - items() names every item the command reads or writes when it runs. The stack refuses to run a
//   command while one of them is locked (being measured), and a history lets go of a command when
//   one of them leaves the tree by a change that is not a command. An item a command owns while it
//   is out of the tree (an insertion taken back) is listed too.
#include "support/Errors.h"

#include <string>
#include <vector>

namespace ordexa {

class TExperimentItem;

class TCommand {
public:
    virtual ~TCommand() = default;
    TCommand() = default;
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    // The change in a few words, for "Undo <text>" and "Redo <text>" ("Gauss-smoothed by 0.5 eV").
    virtual std::string text() const = 0;
    virtual void execute() = 0;
    virtual void undo() = 0;
    virtual std::vector<const TExperimentItem*> items() const = 0;
};

// A command the stack would not run: an item it touches is locked. The message says which and why.
class ECommandRefused : public EOrdexaError {
public:
    using EOrdexaError::EOrdexaError;
};

} // namespace ordexa
