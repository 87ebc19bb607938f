#pragma once
// TCommandGroup: several commands that are one step of undo (one operation applied to several
// regions). They run in order and are taken back in reverse order; when one of them fails, those
// already run are taken back before the error goes on, so the group changes all or nothing.
#include "data/Command.h"

#include <memory>
#include <vector>

namespace ordexa {

class TCommandGroup : public TCommand {
public:
    explicit TCommandGroup(std::string text) : text_(std::move(text)) {}

    void add(std::unique_ptr<TCommand> command);
    bool empty() const { return commands_.empty(); }
    std::size_t size() const { return commands_.size(); }

    std::string text() const override { return text_; }
    void execute() override;
    void undo() override;
    std::vector<const TExperimentItem*> items() const override;

private:
    std::string text_;
    std::vector<std::unique_ptr<TCommand>> commands_;
};

} // namespace ordexa
