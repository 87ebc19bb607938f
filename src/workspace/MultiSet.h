#pragma once
// "Set to all items": the settings ticked in the dialog, applied to each selected item in order, as
// one step of undo. Any item takes a title, a colour, its colour for its direct children and notes;
// regions take the quantification and energy settings and the data operations that go with them.
#include "data/ExperimentItem.h"
#include "support/TextLines.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TCommandGroup;

// Each field is applied only when set (its box ticked). Number fields hold the typed text: a text that
// is no number leaves that value unchanged.
struct MultiSetValues {
    std::optional<std::string> title;
    std::optional<TColor> color;
    bool copyGroupColor = false;
    std::optional<StringList> notes;
    // regions only, applied in this order
    std::optional<std::string> level;
    std::optional<std::string> cross;
    std::optional<std::string> asym;
    std::optional<std::string> shift;
    bool applyShift = false;
    std::optional<std::string> areaCoef; // a number, or "mc": 1 / the mesh current in the title
    bool deleteMcRecord = false;
    bool multiplyByAreaCoef = false;
    std::optional<std::string> workFunction;
    std::optional<bool> useWF;
    std::optional<std::string> excitation;
    std::optional<bool> bindingAxis;
    bool permanentTransmission = false;
    bool reloadCrossSections = false;
};

// Applies the values to the items (each item once, in the order given) and returns what changed as
// commands already done (TWorkspace::setToAll has the history make them again), or null when
// nothing changed. `children` lists an
// item's children as the tree shows them.
// The mesh current at the end of a title: "mc", blanks and a number of digits and points
// ("Au 4f mc 0.25" gives 0.25). `withoutRecord` gets the title without the record, an optional comma
// before it and trailing blanks ("Au 4f").
std::optional<double> meshCurrentOfTitle(std::string_view title, std::string* withoutRecord = nullptr);

std::unique_ptr<TCommandGroup> applyMultiSet(const MultiSetValues& values, const std::vector<TExperimentItem*>& items,
                                             const std::function<std::vector<TExperimentItem*>(TExperimentItem*)>& children);

} // namespace ordexa
