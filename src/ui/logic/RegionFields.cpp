#include "ui/logic/RegionFields.h"

#include "support/Config.h"
#include "data/RegionOperations.h"
#include "data/XPSRegion.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <cmath>

namespace ordexa {

namespace {

bool incomplete(std::string_view text) {
    const std::string_view t = trimView(text);
    return t.empty() || t.back() == '.';
}

std::optional<double> numberIn(std::string_view text) {
    if (incomplete(text))
        return std::nullopt;
    return parseNumber(text);
}

std::optional<int> integerIn(std::string_view text) {
    int v;
    if (incomplete(text) || !tryParseInt(trimView(text), v))
        return std::nullopt;
    return v;
}

std::string g8(double v) {
    return formatGeneral(v, 8);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sameText(text.substr(0, prefix.size()), prefix);
}

// After a border changed: the step runs the way the borders do.
void alignStepWithBorders(TXPSRegion& r) {
    const double magnitude = std::fabs(r.EStep);
    r.EStep = r.EStart > r.EEnd ? -magnitude : magnitude;
}

} // namespace

double maxDetectorVoltage() {
    return getDefault("Phoibos", "MaxUDet", 4000.0);
}

FieldOutcome applyRegionField(TXPSRegion& r, RegionField field, std::string_view text, double maxUDet,
                              std::string_view crossText) {
    FieldOutcome out;
    auto storeReal = [&](double& target, std::optional<double> v) {
        if (!v)
            return;
        target = *v;
        out.stored = out.accepted = true;
    };
    switch (field) {
    case RegionField::Start:
    case RegionField::End: {
        std::string typed(text);
        for (char& c : typed)
            if (c == ',')
                c = '.';
        const std::optional<double> v = numberIn(typed);
        if (!v)
            return out;
        (field == RegionField::Start ? r.EStart : r.EEnd) = *v;
        alignStepWithBorders(r);
        out.stored = true;
        out.refillOthers = true;
        out.redraw = true;
        out.accepted = r.EStart != r.EEnd;
        out.otherBorderAccepted = out.accepted;
        return out;
    }
    case RegionField::Step: {
        const std::optional<double> v = numberIn(text);
        if (!v || *v == 0)
            return out;
        r.EStep = *v;
        if ((r.EStart - r.EEnd) * r.EStep > 0) {
            std::swap(r.EStart, r.EEnd);
            out.refillOthers = true;
        }
        out.stored = out.accepted = out.redraw = true;
        return out;
    }
    case RegionField::Pass:
        storeReal(r.EPass, numberIn(text));
        out.redraw = out.stored;
        return out;
    case RegionField::Dwell:
        storeReal(r.Dwell, numberIn(text));
        return out;
    case RegionField::SmartDwell:
        storeReal(r.DwellSmart, numberIn(text));
        return out;
    case RegionField::Sweeps:
        if (const std::optional<int> v = integerIn(text)) {
            r.Sweeps = *v;
            out.stored = out.accepted = true;
        }
        return out;
    case RegionField::Snapshots:
        if (const std::optional<int> v = integerIn(text)) {
            r.NSets = *v;
            out.stored = out.accepted = out.redraw = true;
        }
        return out;
    case RegionField::WorkFunction: {
        const std::optional<double> v = numberIn(text);
        storeReal(r.WF, v && *v >= 2 && *v <= 8 ? v : std::nullopt);
        return out;
    }
    case RegionField::DetectorVoltage: {
        const std::optional<double> v = numberIn(text);
        storeReal(r.UDet, v && *v >= 0 && *v <= maxUDet ? v : std::nullopt);
        return out;
    }
    case RegionField::Cross:
        storeReal(r.Cross, numberIn(text));
        return out;
    case RegionField::Asym:
        storeReal(r.Asym, numberIn(text));
        return out;
    case RegionField::Shift:
        storeReal(r.Shift, numberIn(text));
        return out;
    case RegionField::AreaCoef:
        storeReal(r.AreaMult, incomplete(text) ? std::nullopt : parseCoefficient(text));
        return out;
    case RegionField::CoreLevel: {
        r.Level = std::string(text);
        out.stored = out.accepted = true;
        const std::string_view cross = trimView(crossText);
        out.lookupCross = cross.empty() || cross == "1";
        return out;
    }
    }
    return out;
}

std::string regionFieldText(const TXPSRegion& r, RegionField field) {
    switch (field) {
    case RegionField::Start:
        return g8(r.EStart);
    case RegionField::End:
        return g8(r.EEnd);
    case RegionField::Step:
        return g8(r.EStep);
    case RegionField::Pass:
        return g8(r.EPass);
    case RegionField::Dwell:
        return g8(r.Dwell);
    case RegionField::SmartDwell:
        return g8(r.DwellSmart);
    case RegionField::Sweeps:
        return formatInt(r.Sweeps);
    case RegionField::Snapshots:
        return formatInt(r.NSets);
    case RegionField::WorkFunction:
        return formatGeneral(r.WF);
    case RegionField::DetectorVoltage:
        return formatGeneral(r.UDet);
    case RegionField::Cross:
        return formatGeneral(r.Cross);
    case RegionField::Asym:
        return formatGeneral(r.Asym);
    case RegionField::Shift:
        return formatGeneral(r.Shift);
    case RegionField::AreaCoef:
        return formatGeneral(r.AreaMult);
    case RegionField::CoreLevel:
        return r.Level;
    }
    return {};
}

bool isNumericField(RegionField field) {
    return field != RegionField::CoreLevel;
}

int fieldStepExponent(RegionField field) {
    switch (field) {
    case RegionField::Start:
    case RegionField::End:
    case RegionField::Step:
        return -1;
    case RegionField::Dwell:
    case RegionField::SmartDwell:
        return 1;
    default:
        return 0;
    }
}

std::optional<std::string> stepFieldText(RegionField field, std::string_view text, bool up, bool shift,
                                         bool ctrl) {
    if (!isNumericField(field))
        return std::nullopt;
    std::string typed(text);
    for (char& c : typed)
        if (c == ',')
            c = '.';
    std::optional<double> value =
        field == RegionField::AreaCoef ? parseCoefficient(typed) : parseNumber(typed);
    if (!value)
        return std::nullopt;
    double delta = std::pow(10.0, fieldStepExponent(field));
    if (shift)
        delta *= 10;
    if (ctrl)
        delta /= 10;
    if (field == RegionField::Sweeps || field == RegionField::Snapshots)
        delta = std::max(1.0, std::round(delta)); // whole counts
    double result = *value + (up ? delta : -delta);
    if (std::fabs(result) < 1e-10)
        result = 0;
    const bool mayBeNonPositive =
        field == RegionField::Start || field == RegionField::End || field == RegionField::Step;
    if (result <= 0 && !mayBeNonPositive)
        return std::nullopt;
    if (field == RegionField::Sweeps || field == RegionField::Snapshots)
        return formatInt((long long)std::llround(result));
    return formatGeneral(result);
}

std::string pickedValueText(double x) {
    return formatGeneral(roundHalfEven(x * 10) / 10);
}

void FieldDragStepper::start(int x, int y) {
    anchorX_ = x;
    anchorY_ = y;
}

int FieldDragStepper::moveTo(int x, int y) {
    const int dx = x - anchorX_;
    const int dy = y - anchorY_;
    if (std::abs(dx) > 0.3 * std::abs(dy)) {
        if (std::abs(dx) + std::abs(dy) > 5)
            start(x, y);
        return 0;
    }
    if (dy < -6) {
        start(x, y);
        return 1;
    }
    if (dy > 6) {
        start(x, y);
        return -1;
    }
    return 0;
}

// --- excitation ------------------------------------------------------------------------------------------

std::optional<ExcitationChoice> parseExcitation(std::string_view text) {
    const std::string_view t = trimView(text);
    if (startsWithNoCase(t, "mono"))
        return ExcitationChoice{true, 0};
    ExcitationChoice out;
    std::string number;
    if (startsWithNoCase(t, "al"))
        number = "1486.6";
    else if (startsWithNoCase(t, "mg"))
        number = "1253.6";
    else
        for (char c : t) {
            if (!((c >= '0' && c <= '9') || c == '.'))
                break;
            number += c;
        }
    const std::optional<double> v = parseNumber(number);
    if (!v)
        return std::nullopt;
    out.value = *v;
    out.useMono = !(std::fabs(*v - 1253.6) < 0.1 || std::fabs(*v - 1486.6) < 0.1);
    return out;
}

std::string excitationText(const TXPSRegion& r) {
    if (r.UseMono && r.EExcit == 0)
        return excitationMonoText;
    if (std::fabs(r.EExcit - 1253.6) < 0.1)
        return excitationMgText;
    if (std::fabs(r.EExcit - 1486.6) < 0.1)
        return excitationAlText;
    return formatGeneral(r.EExcit) + " eV";
}

DataRangeTexts dataRangeTexts(const TXPSRegion& r) {
    const TWave& d = r.DispData;
    if (d.N() == 0)
        return {"", "", ""};
    DataRangeTexts out;
    out.start = g8(d.X.front());
    out.end = g8(d.X.back());
    out.step = d.N() < 2 ? "" : d.isXEquidistant() ? g8(d.X[1] - d.X[0]) : "Varying";
    return out;
}

} // namespace ordexa
