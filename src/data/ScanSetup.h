#pragma once
// Accepting and clearing the set-up of a scan, the two steps that freeze and free its grid:
//
// - Accept clamps the set-up values (the form parameters frAzB .. frPrm9) into their limits from the
//   settings ([Manipulator] Az_Min ..., [Monochromator] Energy_min ...), takes the grid from them,
//   checks that the grid can be measured (ScanGridCheck.h), sizes the data of an angle map and makes
//   the scan valid: ready to be measured, its set-up frozen.
// - Clear discards the data (except those of a valid monochromator optimisation) and makes the set-up
//   editable again.
//
// Each is one command (Command.h): undo brings back the set-up, the grid, the data and the times.
#include "data/Command.h"
#include "data/FrmValue.h"

#include <memory>
#include <vector>

namespace ordexa {

class TXPD;
struct TScanGrid;
struct TScanLimits;

// The clamp of a set-up value: read as a real (a value that is not a number becomes the middle of the
// range), raised to `min`, lowered to `max`, and kept to twelve significant digits (rounded to the
// multiple of 10^k nearest to it, k = round(log10|v| - 11), ties to even; values so small that k
// falls below -20 are kept as they are). A result of 0 is the integer 0.
TFrmValue clampSetupValue(const TFrmValue& value, double min, double max);

// A set-up value as a truth value (the adaptive step's switch): "True"/"False" in any case, or a
// number (not 0 is true); `defaultValue` for anything else.
bool frmBool(const TFrmValue& value, bool defaultValue = false);

// The grid the set-up parameters describe, as Accept takes it (values that are no numbers: azStart 0,
// azEnd azStart, azStep 1, azB azStart - 10, and likewise polar with polB polStart - 5).
TScanGrid gridOfSetup(const std::vector<TFrmValue>& frmData);

// The Accept of the scan's set-up; EOrdexaError (the check's message) when the grid cannot be
// measured, and then nothing has changed.
std::unique_ptr<TCommand> makeAcceptScanCommand(TXPD& scan, const TScanLimits& limits);
// The Clear of the scan's set-up; with `manualAxis` (the motor-program manipulator) the adaptive step
// of an angle map is switched off.
std::unique_ptr<TCommand> makeClearScanCommand(TXPD& scan, bool manualAxis = false);

// What the set-up view edits: the form parameters and the grid fields.
struct TScanSetupValues {
    std::vector<TFrmValue> frmData;
    double azStart = 0, azEnd = 0, azStep = 0, azB = 0, polStart = 0, polEnd = 0, polStep = 0, polB = 0;
    static TScanSetupValues of(const TXPD& scan);
    bool operator==(const TScanSetupValues&) const = default;
};
// The edits made to the scan since it held `before`, as one command that has been done already (the
// view's edits go straight into the scan; record it, do not run it); null when nothing changed.
std::unique_ptr<TCommand> makeScanEditCommand(TXPD& scan, TScanSetupValues before);

// The caption of the scan's polar axis (`polar`) or azimuth axis set to `title`, as one command to
// run; null when it is that already.
std::unique_ptr<TCommand> makeAxisTitleCommand(TXPD& scan, bool polar, std::string title);

} // namespace ordexa
