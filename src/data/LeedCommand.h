#pragma once
// The settings of a LEED set that its view edits (patterns, path prefix, columns, picture ratio,
// label colour) and the command that changes them as one step.
#include "data/Command.h"
#include "data/ExperimentLEED.h"

namespace ordexa {

struct TLeedSettings {
    StringList fileNames;
    std::string pathPrefix;
    int columns = 3;
    double aspect = 1;
    TColor labelColor = 0;

    static TLeedSettings capture(const TExperimentLEED& leed);
    void applyTo(TExperimentLEED& leed) const;
    bool operator==(const TLeedSettings&) const = default;
};

class TLeedSettingsCommand : public TCommand {
public:
    TLeedSettingsCommand(TExperimentLEED& leed, std::string text, TLeedSettings before, TLeedSettings after);

    std::string text() const override { return text_; }
    void execute() override { after_.applyTo(leed_); }
    void undo() override { before_.applyTo(leed_); }
    std::vector<const TExperimentItem*> items() const override { return {&leed_}; }

private:
    TExperimentLEED& leed_;
    std::string text_;
    TLeedSettings before_, after_;
};

} // namespace ordexa
