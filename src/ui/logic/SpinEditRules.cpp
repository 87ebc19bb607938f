/*
 * Small helpers behind the spin edit: the step for the modifier keys, the filtering of each typed
 * character, reading and clamping the text, and the text of a set value.
 */
#include "ui/logic/SpinEditRules.h"

#include "support/NumberText.h"

#include <algorithm>

namespace ordexa {

double spinStep(double increment, bool shift, bool ctrl) {
    if (ctrl && !shift)
        return increment / 10;
    if (shift && !ctrl)
        return increment * 10;
    return increment;
}

char filterSpinChar(char c, bool editorEnabled, bool integerOnly) {
    constexpr char backspace = 8;
    // Bytes below 32 and 127 count as control characters; the unsigned cast keeps bytes above 127
    // out of that range.
    const bool control = static_cast<unsigned char>(c) < 32 || c == 127;
    if (!editorEnabled)
        return control && c != backspace ? c : 0;
    if (control)
        return c == '\r' || c == '\n' ? 0 : c;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-')
        return c;
    if (integerOnly)
        return 0;
    if (c == ',' || c == '.')
        return '.';
    if (c == 'E' || c == 'e')
        return c;
    return 0;
}

double spinTextValue(std::string_view text, double minValue) {
    double value;
    return tryParseDouble(text, value) ? value : minValue;
}

double clampSpinValue(double value, double minValue, double maxValue) {
    if (minValue == maxValue)
        return value;
    // Reversed limits still clamp; e.g. limits 5 and 1 turn 7 into 5.
    return std::clamp(value, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

std::string spinValueText(double value) {
    return formatGeneral(value);
}

} // namespace ordexa
