#pragma once
// The rules of the region view's fields, without widgets: what a typed text does to the region
// (stored, refused with a yellow field, which other fields to refill), the texts the fields show,
// stepping by arrow keys and mouse drags, picking a value from the chart, and the excitation
// energy list. One validator per field serves typing, arrows and dragging alike.
#include <optional>
#include <string>
#include <string_view>

namespace ordexa {

class TXPSRegion;

enum class RegionField {
    Start,
    End,
    Step,
    Pass,
    Dwell,
    SmartDwell,
    Sweeps,
    Snapshots,
    WorkFunction,
    DetectorVoltage,
    Cross,
    Asym,
    Shift,
    AreaCoef,
    CoreLevel,
};

struct FieldOutcome {
    bool accepted = false;     // the field turns white (else yellow)
    bool stored = false;       // the region changed
    bool refillOthers = false; // every other field shows the region's values again
    bool redraw = false;       // the chart is drawn again
    bool lookupCross = false;  // the core level changed while the cross-section field is empty or "1"
    // Start and End: whether the other border field is acceptable now (equal borders are not).
    std::optional<bool> otherBorderAccepted;
};

// The upper limit of the detector voltage: [Phoibos] MaxUDet (default 4000 V).
double maxDetectorVoltage();

// Applies a typed text. `crossText` is what the cross-section field shows (for the core level).
FieldOutcome applyRegionField(TXPSRegion& region, RegionField field, std::string_view text, double maxUDet,
                              std::string_view crossText = {});

// The text a field shows for the region's value.
std::string regionFieldText(const TXPSRegion& region, RegionField field);

bool isNumericField(RegionField field);
// The exponent of the arrow step: -1 for Start, End and Step (0.1 eV), 1 for the dwell fields
// (10 ms), 0 for the others.
int fieldStepExponent(RegionField field);
// The text an arrow key (or a drag step) writes into the field: the value of `text` plus or minus
// 10^exponent (x10 with Shift, /10 with Ctrl), 0 when within 1e-10 of it. Nothing when the text is
// not a number, when the field takes no steps, or when the result is 0 or negative in a field other
// than Start, End and Step.
std::optional<std::string> stepFieldText(RegionField field, std::string_view text, bool up, bool shift,
                                         bool ctrl);

// The text a click on the chart at `x` writes into the field waiting for it (rounded to 0.1).
std::string pickedValueText(double x);

// Vertical mouse drags over a field: each movement of more than 6 pixels up (down) from the anchor
// is one Up (Down) step and moves the anchor to the mouse; a mostly horizontal movement (|dx| > 0.3
// |dy|) moves only the anchor, once |dx| + |dy| exceeds 5 pixels.
class FieldDragStepper {
public:
    void start(int x, int y);
    // +1 one step up, -1 one step down, 0 none.
    int moveTo(int x, int y);

private:
    int anchorX_ = 0, anchorY_ = 0;
};

// --- excitation energy -----------------------------------------------------------------------------

// The fixed entries of the excitation list.
inline constexpr const char* excitationMgText = "1253.6 eV Mg Ka";
inline constexpr const char* excitationAlText = "1486.6 eV Al Ka";
inline constexpr const char* excitationMonoText = "Monochromator";

struct ExcitationChoice {
    bool useMono = false;
    double value = 0;
};
// A typed or chosen text: "mono..." (any case) is the monochromator with value 0; "al..." is 1486.6
// and "mg..." 1253.6; otherwise the leading digits and points are the energy, and an energy not
// within 0.1 of 1253.6 or 1486.6 comes from the monochromator. Nothing for a text without a leading
// number (the list turns red and nothing changes).
std::optional<ExcitationChoice> parseExcitation(std::string_view text);
// The text the list shows for the region: one of the fixed entries, or the energy + " eV".
std::string excitationText(const TXPSRegion& region);

// --- data range ------------------------------------------------------------------------------------

struct DataRangeTexts {
    std::string start, end, step; // step "Varying" when X is not equidistant
};
DataRangeTexts dataRangeTexts(const TXPSRegion& region);

} // namespace ordexa
