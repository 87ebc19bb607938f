#include "workspace/MultiSet.h"

#include "data/CommandGroup.h"
#include "data/CrossSections.h"
#include "data/RegionCommands.h"
#include "data/TreeCommands.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"

#include <cctype>
#include <cmath>

namespace ordexa {

namespace {

// The typed text as a number, or nothing when it is none.
std::optional<double> number(const std::optional<std::string>& text) {
    double v = 0;
    if (text && tryParseDouble(*text, v))
        return v;
    return std::nullopt;
}

std::string g(double v) {
    return formatGeneral(v, 6);
}

bool isMc(const std::string& text) {
    const std::string t = text.size() >= 2 ? text.substr(0, 2) : text;
    return t.size() == 2 && (t[0] == 'm' || t[0] == 'M') && (t[1] == 'c' || t[1] == 'C');
}

void applyToRegion(const MultiSetValues& v, TXPSRegion& r) {
    if (v.level)
        r.Level = *v.level;
    if (auto x = number(v.cross))
        r.Cross = *x;
    if (auto x = number(v.asym))
        r.Asym = *x;
    if (auto x = number(v.shift))
        r.Shift = *x;
    if (v.applyShift && r.Shift != 0) {
        const double shift = r.Shift;
        r.DispData.shiftX(-shift);
        r.addNote("Data X-shifted by " + g(shift));
        r.Shift = 0;
    }
    // The mesh current found in this region's title (0: none).
    double meshCurrent = 0;
    if (v.areaCoef) {
        if (isMc(*v.areaCoef)) {
            std::string without;
            meshCurrent = meshCurrentOfTitle(r.Title, &without).value_or(0);
            if (meshCurrent != 0) {
                r.AreaMult = 1 / meshCurrent;
                if (v.deleteMcRecord) {
                    r.Title = without;
                    r.addNote("mc=" + g(meshCurrent));
                }
            }
        } else if (auto x = number(v.areaCoef)) {
            r.AreaMult = *x;
        }
    }
    if (v.multiplyByAreaCoef && r.AreaMult != 1) {
        r.DispData.multiplyYBy(r.AreaMult);
        r.addNote(meshCurrent != 0 ? "Data divided by " + g(meshCurrent) : "Data multiplied by " + g(r.AreaMult));
        r.AreaMult = 1;
    }
    if (auto x = number(v.workFunction))
        r.WF = *x;
    if (v.useWF)
        r.AxisConvUsesWF = *v.useWF;
    if (auto x = number(v.excitation))
        r.EExcit = *x;
    if (v.bindingAxis && *v.bindingAxis != r.AxisBind)
        r.switchAxis(nullptr, false);
    if (v.permanentTransmission) {
        r.getTransmissionCorrection(r.DispData);
        r.addNote("Corrected to analyzer transmission function Ek^" + g(r.FAT) + ", Eexcit=" + g(r.EExcit) + "eV");
        r.FAT = 0;
    }
    if (v.reloadCrossSections) {
        double cross = 0, asym = 0;
        if (findCross(r.Level, r.EExcit, cross, asym)) {
            r.Cross = cross;
            r.Asym = asym;
        }
    }
}

} // namespace

std::optional<double> meshCurrentOfTitle(std::string_view title, std::string* withoutRecord) {
    // From the end: the number (digits and points), blanks, then "mc".
    std::size_t end = title.size();
    while (end > 0 && title[end - 1] == ' ')
        --end;
    std::size_t start = end;
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(title[start - 1])) || title[start - 1] == '.'))
        --start;
    if (start == end)
        return std::nullopt;
    std::size_t mc = start;
    while (mc > 0 && title[mc - 1] == ' ')
        --mc;
    if (mc < 2 || (title[mc - 2] != 'm' && title[mc - 2] != 'M') || (title[mc - 1] != 'c' && title[mc - 1] != 'C'))
        return std::nullopt;
    double value = 0;
    if (!tryParseDouble(title.substr(start, end - start), value))
        return std::nullopt;
    if (withoutRecord) {
        std::size_t cut = mc - 2;
        while (cut > 0 && title[cut - 1] == ' ')
            --cut;
        if (cut > 0 && title[cut - 1] == ',')
            --cut;
        while (cut > 0 && title[cut - 1] == ' ')
            --cut;
        *withoutRecord = std::string(title.substr(0, cut));
    }
    return value;
}

std::unique_ptr<TCommandGroup>
applyMultiSet(const MultiSetValues& v, const std::vector<TExperimentItem*>& items,
              const std::function<std::vector<TExperimentItem*>(TExperimentItem*)>& children) {
    auto group = std::make_unique<TCommandGroup>("Set to all items");
    for (TExperimentItem* item : items) {
        const TItemTexts before = TItemTexts::capture(*item);
        TItemTexts after = before;
        if (v.title)
            after.title = *v.title;
        if (v.color)
            after.color = *v.color;
        if (v.notes)
            after.notes = *v.notes;
        if (!(after == before)) {
            after.applyTo(*item);
            group->add(std::make_unique<TItemTextsCommand>(*item, "Set", before, after));
        }
        if (v.copyGroupColor) {
            for (TExperimentItem* child : children(item)) {
                if (child->kind() == ItemKind::Item)
                    continue;
                const TItemTexts was = TItemTexts::capture(*child);
                if (was.color == item->color)
                    continue;
                TItemTexts now = was;
                now.color = item->color;
                now.applyTo(*child);
                group->add(std::make_unique<TItemTextsCommand>(*child, "Colour", was, now));
            }
        }
        if (item->kind() != ItemKind::Region)
            continue;
        auto& region = static_cast<TXPSRegion&>(*item);
        const TRegionState state = TRegionState::capture(region, rpSettings | rpData | rpNotes | rpTitle);
        applyToRegion(v, region);
        if (auto command = TRegionCommand::sinceState(region, "Set to all items", state))
            group->add(std::move(command));
    }
    if (group->empty())
        return nullptr;
    return group;
}

} // namespace ordexa
