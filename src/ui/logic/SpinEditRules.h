#pragma once
// The rules of the numeric spin edit (TVokSpinEdit): its step with the modifier keys, the characters
// it takes, how its text reads as a value, and its limits.
#include <string>
#include <string_view>

namespace ordexa {

// The increment divided by 10 with Ctrl, times 10 with Shift; with both, the plain increment.
double spinStep(double increment, bool shift, bool ctrl);

// What a typed character becomes: the character to insert (a "," becomes "."), or 0 when it is
// dropped (the edit beeps). Control characters pass, except Enter; with the editor disabled only
// control characters other than Backspace pass. An integer edit takes no decimal point or exponent.
char filterSpinChar(char c, bool editorEnabled, bool integerOnly = false);

// The text as a number with "." as separator; a text that is not a number counts as `minValue`.
double spinTextValue(std::string_view text, double minValue);

// The value inside [minValue, maxValue]; equal limits mean no limits.
double clampSpinValue(double value, double minValue, double maxValue);

// The text a set value is shown with (the program's general format).
std::string spinValueText(double value);

} // namespace ordexa
