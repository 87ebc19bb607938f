#pragma once
// The fit view's add-component menu: its built-in entries, and a new component of any entry with
// initial values guessed from the data or from what the model does not explain yet (peak search,
// doublet search, Fermi-edge search). No Qt: tests drive it with hand-made spectra.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordexa {

class TCurve;
class TMultiPeakCurve;
class TWave;

struct FitMenuEntry {
    const char* caption;
    const char* hint;
    const char* shortCaption;
};

// The 21 built-in entries in menu order (index = the menu index the settings remember).
const std::vector<FitMenuEntry>& fitMenuEntries();
inline constexpr int fitMenuRangedShirley = 2;
// Entries up to this index are backgrounds (remembered under "LastBck", the others under "LastCurve").
inline constexpr int fitMenuLastBackground = 3;
// The loss backgrounds (Tougaard, Tougaard3, active Shirley) follow the older entries, from this
// index on; they too are remembered as backgrounds.
inline constexpr int fitMenuFirstLossBackground = 18;
// Whether entry `index` is remembered under "LastBck".
bool fitMenuRemembersAsBackground(int index);

// The largest point, and its full width at half height from the nearer half point found while walking
// out on both sides at once. False (pos, amp set, `wid` untouched) when the walk reaches an end first.
// False with nothing set for an empty wave.
bool autoFind(const TWave& wave, double& pos, double& amp, double& wid);

// The data minus the model at every data point, smoothed with a Gaussian of five point spacings: where
// peak search looks. Null without bound data.
std::unique_ptr<TWave> smoothedResidual(TMultiPeakCurve& model);
// The unsmoothed residual (data - model) at the data points; null without bound data.
std::unique_ptr<TWave> residual(TMultiPeakCurve& model);

// A new component of built-in entry `index` with its initial values, updated with the model's data,
// not yet added. `inverted`: the chart shows binding energies. Null for an index out of range or a
// model without data.
std::unique_ptr<TCurve> createFitComponent(int index, TMultiPeakCurve& model, bool inverted);
// A custom curve of the catalogue by name; its first three coefficients take the peak search's
// position, amplitude and width when it has at least three. Null for a curve without coefficients;
// definition errors propagate.
std::unique_ptr<TCurve> createCustomFitComponent(std::string_view name, TMultiPeakCurve& model);
// The independent fit parameter (shown in the grid, never drawn).
std::unique_ptr<TCurve> createIndependentParameter();

// Sets the coefficient called `name` (any case) when the curve has one.
void setCoefByName(TCurve& curve, std::string_view name, double value);

} // namespace ordexa
