/*
 * Keeps owned commands in a vector, with index_ marking how many are done and clean_ holding the
 * index of the saved state. Execute, undo and redo first check locks, then run the command under a
 * flag that forbids nested runs, and only afterwards move index_. A command that throws therefore
 * leaves the history unchanged. Record cuts off the redoable tail before appending, trims the
 * oldest entries to the limit and shifts clean_ along with them. Every change ends in the
 * onChanged callback.
 */
#include "data/CommandStack.h"

#include "data/ExperimentItem.h"

#include <algorithm>

namespace ordexa {

namespace {

// Clears the flag however the command ends.
class RunningFlag {
public:
    // Throws before setting the flag, so the outer run's flag stays set and its own guard clears
    // it.
    explicit RunningFlag(bool& flag) : flag_(flag) {
        if (flag_)
            throw ERangeError("A command ran another command of the same history");
        flag_ = true;
    }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

TCommandStack::TCommandStack(std::size_t limit) : limit_(limit) {}

TCommandStack::~TCommandStack() = default;

void TCommandStack::checkUnlocked(const TCommand& command) const {
    if (!lockOf)
        return;
    for (const TExperimentItem* item : command.items())
        if (const ItemLock lock = item ? lockOf(*item) : ItemLock::none; lock != ItemLock::none)
            throw ECommandRefused(lockRefusal(lock, *item));
}

void TCommandStack::changed() {
    if (onChanged)
        onChanged();
}

void TCommandStack::execute(std::unique_ptr<TCommand> command) {
    if (!command)
        return;
    checkUnlocked(*command);
    {
        RunningFlag flag(running_);
        command->execute();
    }
    record(std::move(command));
}

void TCommandStack::record(std::unique_ptr<TCommand> command) {
    if (clean_ > long(index_))
        clean_ = -1; // the saved state was one of the undone commands, which go now
    commands_.resize(index_);
    commands_.push_back(std::move(command));
    ++index_;
    if (limit_ > 0 && commands_.size() > limit_) {
        const std::size_t drop = commands_.size() - limit_;
        commands_.erase(commands_.begin(), commands_.begin() + std::ptrdiff_t(drop));
        index_ -= drop;
        // For example, with limit 200 and 201 kept, one command is dropped: clean_ 5 becomes 4,
        // and clean_ 0 becomes -1 because the saved state is gone.
        clean_ = clean_ >= long(drop) ? clean_ - long(drop) : -1;
    }
    changed();
}

std::string TCommandStack::undoText() const {
    return canUndo() ? commands_[index_ - 1]->text() : std::string();
}

std::string TCommandStack::redoText() const {
    return canRedo() ? commands_[index_]->text() : std::string();
}

void TCommandStack::undo() {
    if (!canUndo())
        return;
    TCommand& command = *commands_[index_ - 1];
    checkUnlocked(command);
    {
        RunningFlag flag(running_);
        command.undo();
    }
    // index_ moves only after undo returns, so a throw leaves the same command next in line to
    // undo.
    --index_;
    changed();
}

void TCommandStack::redo() {
    if (!canRedo())
        return;
    TCommand& command = *commands_[index_];
    checkUnlocked(command);
    {
        RunningFlag flag(running_);
        command.execute();
    }
    ++index_;
    changed();
}

void TCommandStack::setClean() {
    clean_ = long(index_);
    changed();
}

void TCommandStack::clear() {
    const bool wasClean = isClean();
    commands_.clear();
    index_ = 0;
    // The empty history stands at index 0, so it is clean only when clean_ is 0.
    clean_ = wasClean ? 0 : -1;
    changed();
}

std::size_t TCommandStack::discardCommands(const std::function<bool(const TExperimentItem&)>& affected) {
    if (running_)
        throw ERangeError("A command's history was changed while the command ran");
    // Decided for every command before any is moved: most removals touch nothing of this history,
    // which must then stay exactly as it was.
    std::vector<bool> drop(commands_.size());
    std::size_t dropped = 0;
    std::size_t doneDropped = 0;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const auto items = commands_[i]->items();
        drop[i] = std::any_of(items.begin(), items.end(),
                              [&](const TExperimentItem* it) { return it && affected(*it); });
        if (!drop[i])
            continue;
        ++dropped;
        if (i < index_)
            ++doneDropped;
    }
    if (dropped == 0)
        return 0;
    std::vector<std::unique_ptr<TCommand>> kept;
    kept.reserve(commands_.size() - dropped);
    for (std::size_t i = 0; i < commands_.size(); ++i)
        if (!drop[i])
            kept.push_back(std::move(commands_[i]));
    commands_ = std::move(kept);
    // Only dropped commands below index_ were done, so index_ shifts by that many and still
    // separates the done commands from the redoable ones.
    index_ -= doneDropped;
    // Something was removed outside the history: the document is no longer the saved one.
    clean_ = -1;
    changed();
    return dropped;
}

} // namespace ordexa
