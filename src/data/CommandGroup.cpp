/*
 * Each direction counts how far it got, so a failure reverses exactly the steps already made.
 */
#include "data/CommandGroup.h"

namespace ordexa {

void TCommandGroup::add(std::unique_ptr<TCommand> command) {
    // Null commands are skipped, so size() counts only real ones.
    if (command)
        commands_.push_back(std::move(command));
}

void TCommandGroup::execute() {
    std::size_t done = 0;
    try {
        for (; done < commands_.size(); ++done)
            commands_[done]->execute();
    } catch (...) {
        // The command that threw is not undone, since by contract it changed nothing.
        while (done > 0)
            commands_[--done]->undo();
        throw;
    }
}

void TCommandGroup::undo() {
    std::size_t left = commands_.size();
    try {
        for (; left > 0; --left)
            commands_[left - 1]->undo();
    } catch (...) {
        // Starts at the last command that was undone successfully, passing over the one that
        // threw.
        for (; left < commands_.size(); ++left)
            commands_[left]->execute();
        throw;
    }
}

std::vector<const TExperimentItem*> TCommandGroup::items() const {
    std::vector<const TExperimentItem*> out;
    for (const auto& c : commands_)
        for (const TExperimentItem* item : c->items())
            out.push_back(item);
    return out;
}

} // namespace ordexa
