/*
 * Builds the undoable commands that change a scan's set-up and axis titles. Accept and Clear
 * compute the whole next state into a SetupState before any command exists. TScanSetupCommand then
 * swaps that state with the scan, so execute and undo are the same swap and the command always
 * holds the state the scan does not. Accept clamps the form values according to the scan type
 * through Clamp, takes the grid with gridOfSetup, and checks it first, so a refused grid leaves
 * the scan untouched. The edit command is built from values captured before the view's edits, so
 * it is recorded as already done.
 */
#include "data/ScanSetup.h"

#include "data/ScanGridCheck.h"
#include "data/XPD.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ordexa {

// Worked example: v = 123.456789012345 gives log10 ≈ 2.09, so k = round(-8.91) = -9. The value is
// scaled by 1e9 to 123456789012.345, rounded to 123456789012, and divided back to 123.456789012,
// which is twelve significant digits.
TFrmValue clampSetupValue(const TFrmValue& value, double min, double max) {
    double v = value.toReal(std::numeric_limits<double>::quiet_NaN());
    // A value that is not a number lands in the middle of the range: with limits 0..10 it becomes
    // 5.
    if (std::isnan(v))
        v = (min + max) / 2;
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    // Handled before log10, which would give -infinity for 0.
    if (v == 0)
        return TFrmValue(0);
    const double k = roundHalfEven(std::log10(std::fabs(v)) - 11);
    if (k >= -20 && k <= 20) {
        // Scaled by a power of ten that is exact where it can be: 10^9 is, 10^-9 is not.
        const double scale = std::pow(10.0, std::fabs(k));
        v = k < 0 ? roundHalfEven(v * scale) / scale : roundHalfEven(v / scale) * scale;
    }
    return TFrmValue(v);
}

namespace {

// Everything Accept and Clear change, swapped with the scan by execute and undo.
struct SetupState {
    std::vector<TFrmValue> frmData;
    double azStart = 0, azEnd = 0, azStep = 1, azB = 0, polStart = 0, polEnd = 0, polStep = 1, polB = 0;
    bool valid = false;
    double timeStart = 0, timeEnd = 0;
    // Only when this is set does swapWith exchange the spectra, the image and PizzaPrms. Edit
    // commands leave it false, so editing never touches the data.
    bool withData = false;
    std::vector<TXPD::WaveList> calibWaves;
    std::vector<std::vector<TXPD::WaveList>> waves;
    std::vector<std::vector<std::vector<float>>> imgData;
    std::vector<double> pizzaPrms;

    // Copies only the set-up fields. withData stays false and the data vectors stay empty, so a
    // state taken from here swaps no data unless emptyGrid is called on it.
    static SetupState settingsOf(const TXPD& scan) {
        SetupState s;
        s.frmData = scan.frmData;
        s.azStart = scan.azStart;
        s.azEnd = scan.azEnd;
        s.azStep = scan.azStep;
        s.azB = scan.azB;
        s.polStart = scan.polStart;
        s.polEnd = scan.polEnd;
        s.polStep = scan.polStep;
        s.polB = scan.polB;
        s.valid = scan.valid;
        s.timeStart = scan.TimeStart;
        s.timeEnd = scan.TimeEnd;
        return s;
    }

    // An empty grid of the given size.
    void emptyGrid(int rows, int points, int regions) {
        // Makes rows × points slots of `regions` nulls each, plus one calibration row of nulls per
        // row. imgData and pizzaPrms stay as they are, which is empty for a state from settingsOf,
        // so the swap empties the scan's image and parameters.
        withData = true;
        calibWaves.clear();
        calibWaves.resize(std::size_t(rows));
        for (auto& row : calibWaves)
            row.resize(std::size_t(regions));
        waves.resize(std::size_t(rows));
        for (auto& row : waves) {
            row.resize(std::size_t(points));
            for (auto& point : row)
                point.resize(std::size_t(regions));
        }
    }

    // Swapping rather than assigning leaves this state holding what the scan had, so the same call
    // undoes itself.
    void swapWith(TXPD& scan) {
        std::swap(frmData, scan.frmData);
        std::swap(azStart, scan.azStart);
        std::swap(azEnd, scan.azEnd);
        std::swap(azStep, scan.azStep);
        std::swap(azB, scan.azB);
        std::swap(polStart, scan.polStart);
        std::swap(polEnd, scan.polEnd);
        std::swap(polStep, scan.polStep);
        std::swap(polB, scan.polB);
        std::swap(valid, scan.valid);
        std::swap(timeStart, scan.TimeStart);
        std::swap(timeEnd, scan.TimeEnd);
        if (withData) {
            std::swap(calibWaves, scan.CalibWaves);
            std::swap(waves, scan.Waves);
            std::swap(imgData, scan.ImgData);
            std::swap(pizzaPrms, scan.PizzaPrms);
        }
        // Set in both directions: an undo also leaves the scan marked modified.
        scan.modified = true;
    }
};

class TScanSetupCommand : public TCommand {
public:
    TScanSetupCommand(TXPD& scan, SetupState other, std::string text)
        : scan_(scan), other_(std::move(other)), text_(std::move(text)) {}
    std::string text() const override { return text_; }
    // execute and undo are the same swap, so they must alternate for the scan to return to its
    // earlier state.
    void execute() override { other_.swapWith(scan_); }
    void undo() override { other_.swapWith(scan_); }
    std::vector<const TExperimentItem*> items() const override { return {&scan_}; }

private:
    TXPD& scan_;
    SetupState other_;
    std::string text_;
};

// The set-up values of the accepted state, clamped as Accept clamps them.
class Clamp {
public:
    explicit Clamp(std::vector<TFrmValue>& frm) : frm_(frm) {}
    // Writes the clamped value back into the form and returns it as a real, so a later limit can
    // be taken from it.
    double operator()(int field, double min, double max) {
        frm_[std::size_t(field)] = clampSetupValue(frm_[std::size_t(field)], min, max);
        return frm_[std::size_t(field)].toReal();
    }
    double real(int field, double defaultValue) const { return frm_[std::size_t(field)].toReal(defaultValue); }

private:
    std::vector<TFrmValue>& frm_;
};

double setting(const char* section, const std::string& key, double defaultValue) {
    return getDefault(section, key, defaultValue);
}

// The order matters: from is clamped first and then bounds the others. With limits -100..100, from
// 30, to 10 and backlash 50, to becomes 30 and backlash becomes 30.
void clampAngles(Clamp& clamp, bool polar) {
    const char* axis = polar ? "Pol" : "Az";
    const int from = polar ? frPolFrom : frAzFrom, to = polar ? frPolTo : frAzTo;
    const int step = polar ? frPolStep : frAzStep, backlash = polar ? frPolB : frAzB;
    const double min = setting("Manipulator", std::string(axis) + "_Min", -100);
    const double max = setting("Manipulator", std::string(axis) + "_Max", 100);
    const double first = clamp(from, min, max);
    clamp(to, first, max);
    clamp(step, setting("Manipulator", std::string(axis) + "Step_Min", 0.01),
          setting("Manipulator", std::string(axis) + "Step_Max", 1000));
    clamp(backlash, min, first);
}

// The monochromator's own limits, the ones it refuses its moves by. Where they leave no range (both 0
// until the beamline's limits are set) nothing is clamped: the values would all become that one
// position and the monochromator would be sent there; the grid check refuses them, naming the key.
void clampToMonochromator(Clamp& clamp, int field, const TLimit& limit) {
    if (limit.min < limit.max)
        clamp(field, limit.min, limit.max);
}

void clampSequence(Clamp& clamp) {
    clamp(frPrm1, 0, 10000);
    clamp(frPrm2, 0, 1000);
    for (int f : {frPrm3, frPrm4, frPrm5})
        clamp(f, 0.0001, 1000);
}

} // namespace

bool frmBool(const TFrmValue& value, bool defaultValue) {
    switch (value.kind()) {
    case TFrmValue::Kind::Integer:
    case TFrmValue::Kind::Real:
        return value.toReal() != 0;
    default: {
        const std::string text = value.toText();
        if (sameTextAscii(text, "true"))
            return true;
        if (sameTextAscii(text, "false"))
            return false;
        double v;
        // Text such as "2.5" is true and "0" is false; text that is neither a boolean word nor a
        // number gives defaultValue.
        return tryParseDoubleEx(text, v) ? v != 0 : defaultValue;
    }
    }
}

TScanGrid gridOfSetup(const std::vector<TFrmValue>& frm) {
    // Each default builds on the one before: a start of 30 with an end that is not a number gives
    // the single-position axis 30..30.
    auto real = [&frm](int field, double defaultValue) { return frm[std::size_t(field)].toReal(defaultValue); };
    TScanGrid g;
    g.azStart = real(frAzFrom, 0);
    g.azEnd = real(frAzTo, g.azStart);
    g.azStep = real(frAzStep, 1);
    g.azB = real(frAzB, g.azStart - 10);
    g.polStart = real(frPolFrom, 0);
    g.polEnd = real(frPolTo, g.polStart);
    g.polStep = real(frPolStep, 1);
    g.polB = real(frPolB, g.polStart - 5);
    return g;
}

std::unique_ptr<TCommand> makeAcceptScanCommand(TXPD& scan, const TScanLimits& limits) {
    // A valid scan is refused, so its frozen set-up cannot be clamped a second time.
    if (scan.valid)
        throw EOrdexaError("The set-up of \"" + scan.Title + "\" is accepted already; Clear it to change it");
    SetupState after = SetupState::settingsOf(scan);
    Clamp clamp(after.frmData);
    switch (scan.typ) {
    case rtCIS: {
        static const char* const names[] = {"Energy", "PM", "PG", "Cff"};
        static const double mins[] = {20, -1000000, -1000000, 2};
        static const double maxs[] = {1000, 1000000, 1000000, 3};
        // In a CIS scan the polar backlash field picks the quantity scanned. It is rounded and
        // used as an index into names, and anything outside 0..3 falls back to Energy.
        int choice = int(roundHalfEven(clamp.real(frPolB, 0)));
        if (choice < 0 || choice > 3)
            choice = 0;
        const std::string name = names[choice];
        const double min = setting("Monochromator", name + "_min", mins[choice]);
        const double max = setting("Monochromator", name + "_max", maxs[choice]);
        const double from = clamp(frAzFrom, min, max);
        const double to = clamp(frAzTo, min, max);
        const double step = std::fabs(clamp.real(frAzStep, 0));
        // The step takes the sign of the direction: from 400 to 300 with a step of 5 stores -5,
        // and equal ends store 0.
        after.frmData[frAzStep] = TFrmValue(to > from ? step : to < from ? -step : 0.0);
        after.frmData[frPrm1] = TFrmValue(0);
        break;
    }
    case rtAcq:
    case rtEdac:
        if (scan.typ == rtAcq) {
            clampAngles(clamp, false);
            clampAngles(clamp, true);
            // With a manual axis, frPrm4 (the adaptive step's switch) is turned off, as Clear also
            // does.
            if (limits.manualAxis)
                after.frmData[frPrm4] = TFrmValue(false);
        }
        break;
    case rtMC:
        clampSequence(clamp);
        // Rows are PG positions (polar fields), points PM positions (azimuth fields, with the PM
        // approach in the azimuth backlash).
        for (int f : {frAzB, frAzFrom, frAzTo})
            clampToMonochromator(clamp, f, limits.monoPM);
        for (int f : {frPolB, frPolFrom, frPolTo})
            clampToMonochromator(clamp, f, limits.monoPG);
        break;
    case rtMC1D: {
        clamp(frPolB, 0, 1000000);
        clampSequence(clamp);
        // The rounded azimuth end value chooses which monochromator limit clamps the start value.
        clampToMonochromator(clamp, frAzFrom, limits.mono(int(roundHalfEven(clamp.real(frAzTo, 0)))));
        clamp(frAzStep, -1000, 1000);
        break;
    }
    case rtTS:
        clamp(frPolB, 0, 1000000);
        clampSequence(clamp);
        break;
    }

    // Taken after clamping, so the grid fields and the form values agree.
    const TScanGrid grid = gridOfSetup(after.frmData);
    after.azStart = grid.azStart;
    after.azEnd = grid.azEnd;
    after.azStep = grid.azStep;
    after.azB = grid.azB;
    after.polStart = grid.polStart;
    after.polEnd = grid.polEnd;
    after.polStep = grid.polStep;
    after.polB = grid.polB;
    after.valid = true;

    // The grid is checked as it will be measured, before anything changes.
    checkScanGrid(scan, grid, limits);

    // Only angle maps get an empty data grid sized to the new axes. For the other types withData
    // stays false and their data stay untouched.
    if (scan.typ == rtAcq)
        after.emptyGrid(TXPD::axisCount(after.polStart, after.polEnd, after.polStep, "polar"),
                        TXPD::axisCount(after.azStart, after.azEnd, after.azStep, "azimuth"), scan.regionCount());
    // Nothing in the scan has changed yet; running the command swaps the new state in.
    return std::make_unique<TScanSetupCommand>(scan, std::move(after), "Accept scan set-up");
}

TScanSetupValues TScanSetupValues::of(const TXPD& scan) {
    return {scan.frmData,     scan.azStart,  scan.azEnd,   scan.azStep, scan.azB,
            scan.polStart,    scan.polEnd,   scan.polStep, scan.polB};
}

std::unique_ptr<TCommand> makeScanEditCommand(TXPD& scan, TScanSetupValues before) {
    if (TScanSetupValues::of(scan) == before)
        return nullptr;
    // Recorded as done: its first step is the undo, which swaps the state before back in.
    SetupState other = SetupState::settingsOf(scan);
    // Only the edited fields come from before; valid and the times equal the scan's, so the swap
    // leaves them unchanged.
    other.frmData = std::move(before.frmData);
    other.azStart = before.azStart;
    other.azEnd = before.azEnd;
    other.azStep = before.azStep;
    other.azB = before.azB;
    other.polStart = before.polStart;
    other.polEnd = before.polEnd;
    other.polStep = before.polStep;
    other.polB = before.polB;
    return std::make_unique<TScanSetupCommand>(scan, std::move(other), "Edit scan set-up");
}

std::unique_ptr<TCommand> makeClearScanCommand(TXPD& scan, bool manualAxis) {
    SetupState after = SetupState::settingsOf(scan);
    after.valid = false;
    if (scan.typ == rtAcq && manualAxis)
        after.frmData[frPrm4] = TFrmValue(false);
    // Clear always makes the set-up editable and forgets the measurement times, even when the data
    // stay.
    after.timeStart = after.timeEnd = 0;
    // A valid rtMC1D scan keeps its data because withData stays false; every other scan gets its
    // data replaced.
    if (!(scan.typ == rtMC1D && scan.valid)) {
        // Cleared as ClearData clears: the places stay, the spectra and the image go.
        const int regions = scan.regionCount();
        after.emptyGrid(0, 0, regions);
        // The point grid keeps the scan's shape, row by row and point by point, but every slot is
        // null.
        after.waves.resize(scan.Waves.size());
        for (std::size_t p = 0; p < scan.Waves.size(); ++p) {
            after.waves[p].resize(scan.Waves[p].size());
            for (std::size_t a = 0; a < scan.Waves[p].size(); ++a)
                after.waves[p][a].resize(scan.Waves[p][a].size());
        }
        after.calibWaves.resize(scan.CalibWaves.size());
    }
    return std::make_unique<TScanSetupCommand>(scan, std::move(after), "Clear scan set-up");
}

namespace {

class TAxisTitleCommand : public TCommand {
public:
    TAxisTitleCommand(TXPD& scan, bool polar, std::string title) : scan_(scan), polar_(polar), other_(std::move(title)) {}
    std::string text() const override { return polar_ ? "Polar axis title" : "Azimuth axis title"; }
    void execute() override {
        // Swapping makes the command hold the previous title, so undo only needs to swap again.
        std::swap(polar_ ? scan_.PolTitle : scan_.AzTitle, other_);
        scan_.modified = true;
    }
    void undo() override { execute(); }
    std::vector<const TExperimentItem*> items() const override { return {&scan_}; }

private:
    TXPD& scan_;
    bool polar_;
    std::string other_;
};

} // namespace

std::unique_ptr<TCommand> makeAxisTitleCommand(TXPD& scan, bool polar, std::string title) {
    if ((polar ? scan.PolTitle : scan.AzTitle) == title)
        return nullptr;
    return std::make_unique<TAxisTitleCommand>(scan, polar, std::move(title));
}

} // namespace ordexa
