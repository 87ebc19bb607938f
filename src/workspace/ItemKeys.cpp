/*
 * Applies key=value settings to regions and scans by a round trip through their text form: the
 * item is saved to lines, the values of its section's keys are replaced, and a fresh item is read
 * back from the lines, so every value passes the same reader as a file. Regions then pass each key
 * through the region view's field rules; scans also write set-up parameters straight into the
 * set-up. regionKeys lists the same section lines that a region setting replaces.
 */
#include "workspace/ItemKeys.h"

#include "data/RegionFieldRules.h"
#include "data/ScanGridCheck.h"
#include "data/ScanSetup.h"
#include "data/XPD.h"
#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextLines.h"
#include "support/TextUtils.h"

#include <optional>

namespace ordexa {

namespace {

// Replaces the values of `keys` in the key lines after the section's header line (up to the next
// line that begins with "["). The reader compares keys exactly: a line keeps the section's spelling.
void replaceKeys(StringList& lines, const TKeyValues& keys, const std::string& section,
                 const std::vector<std::string>& refused) {
    std::size_t end = 1;
    while (end < lines.size() && !(!lines[end].empty() && lines[end][0] == '['))
        ++end;
    for (const auto& [key, value] : keys) {
        // The text form holds one key per line, so a value may not contain a line break.
        if (value.find_first_of("\r\n") != std::string::npos)
            throw EOrdexaError("The value of " + key + " must be one line");
        bool found = false;
        // Refused keys, such as the version or the scan's type and region count, are matched
        // without regard to ASCII case and throw.
        for (const std::string& r : refused)
            if (sameTextAscii(key, r))
                throw EOrdexaError("\"" + key + "\" of the " + section + " section is not a key to set");
        // A key matches the text before a line's first "=" without regard to ASCII case. Only the
        // first matching line changes, and a key with no matching line throws.
        for (std::size_t i = 1; i < end && !found; ++i) {
            const std::size_t eq = lines[i].find('=');
            if (eq == std::string::npos || !sameTextAscii(std::string_view(lines[i]).substr(0, eq), key))
                continue;
            lines[i] = lines[i].substr(0, eq + 1) + value;
            found = true;
        }
        if (!found)
            throw EOrdexaError("\"" + key + "\" is not a key of the " + section + " section");
    }
}

template <class Item> std::unique_ptr<Item> readBack(const StringList& lines, const std::string& what) {
    auto fresh = std::make_unique<Item>();
    int from = 0;
    try {
        fresh->loadFromStringList(lines, from);
    } catch (EOrdexaError& e) {
        e.addContext("The " + what + " keys given with --set cannot be read:");
        throw;
    }
    return fresh;
}

// Keys that name a region field go through the region view's rules, with the maximum detector
// voltage and the region's current Cross text; other keys are skipped, and a refusal throws.
void applyFieldRules(TXPSRegion& region, const TKeyValues& keys) {
    const double maxUDet = maxDetectorVoltage();
    for (const auto& [key, value] : keys) {
        const std::optional<RegionField> field = regionFieldOfKey(key);
        if (!field)
            continue;
        const FieldOutcome outcome =
            applyRegionField(region, *field, value, maxUDet, regionFieldText(region, RegionField::Cross));
        if (!outcome.accepted)
            throw EOrdexaError("The region view refuses " + key + "=" + value + ": " + outcome.refusal);
    }
}

} // namespace

// No keys returns the same region untouched. Otherwise the region passed in is freed on return,
// and the fresh read-back region, with the field rules applied after reading, takes its place.
std::unique_ptr<TXPSRegion> regionWithKeys(std::unique_ptr<TXPSRegion> region, const TKeyValues& keys) {
    if (keys.empty())
        return region;
    StringList lines;
    region->saveToStringList(lines, false);
    replaceKeys(lines, keys, "[Region]", {"Ordexaversion"});
    auto fresh = readBack<TXPSRegion>(lines, "region");
    applyFieldRules(*fresh, keys);
    return fresh;
}

// Keys may not change the scan's type or region count; the fresh scan takes the old scan's valid
// flag.
std::unique_ptr<TXPD> scanWithKeys(std::unique_ptr<TXPD> scan, const TKeyValues& keys) {
    if (keys.empty())
        return scan;
    // A scan read back takes its set-up parameters from its grid: the grid is the set-up's first.
    const TScanGrid grid = gridOfSetup(scan->frmData);
    scan->azStart = grid.azStart;
    scan->azEnd = grid.azEnd;
    scan->azStep = grid.azStep;
    scan->azB = grid.azB;
    scan->polStart = grid.polStart;
    scan->polEnd = grid.polEnd;
    scan->polStep = grid.polStep;
    scan->polB = grid.polB;
    StringList lines;
    scan->saveToStringList(lines);
    replaceKeys(lines, keys, "[XPD]", {"type", "regionCount"});
    auto fresh = readBack<TXPD>(lines, "scan");
    fresh->valid = scan->valid;
    // Setting the set-up keys again after the read makes the given values hold in frmData,
    // whatever the reader did with them.
    for (const auto& [key, value] : keys)
        if (const std::optional<int> field = setupParameterOf(*fresh, key))
            fresh->setFrmVar(*field, TFrmValue(value));
    return fresh;
}

// Maps a key to a set-up parameter index: a grid name, frm_N for any N inside frmData, or
// prm1..prm9, all without regard to ASCII case. Example: "prm3" gives frPrm1+2, and "FRM_51" gives
// 51 when frmData has more than 51 entries.
std::optional<int> setupParameterOf(const TXPD& scan, const std::string& key) {
    // The set-up view shows the grid in these parameters; Accept takes the grid from them.
    static const std::pair<const char*, int> gridKeys[] = {
        {"azBS", frAzB},   {"azStart", frAzFrom}, {"azEnd", frAzTo},   {"azStep", frAzStep},
        {"polBS", frPolB}, {"polStart", frPolFrom}, {"polEnd", frPolTo}, {"polStep", frPolStep}};
    for (const auto& [name, field] : gridKeys)
        if (sameTextAscii(key, name))
            return field;
    // The block holds the parameters frPrm1 .. frPrm9 twice (frm_51 and prm1, ...), the later read
    // last: the one given wins whichever it is.
    int n = -1;
    if (key.size() > 4 && sameTextAscii(key.substr(0, 4), "frm_") && tryParseInt(key.substr(4), n) && n >= 0 &&
        n < int(scan.frmData.size()))
        return n;
    if (key.size() == 4 && sameTextAscii(key.substr(0, 3), "prm") && key[3] >= '1' && key[3] <= '9')
        return frPrm1 + (key[3] - '1');
    return std::nullopt;
}

void setScanSetupKeys(TXPD& scan, const TKeyValues& keys) {
    // An accepted set-up is locked. Every key is checked before any is set, so a bad key leaves
    // the set-up as it was.
    if (scan.valid)
        throw EOrdexaError("The set-up of \"" + scan.Title + "\" is accepted; Clear it to change it");
    std::vector<std::pair<int, TFrmValue>> values;
    for (const auto& [key, value] : keys) {
        const std::optional<int> field = setupParameterOf(scan, key);
        if (!field)
            throw EOrdexaError("\"" + key + "\" is no set-up key of a scan (azStart, azEnd, azStep, azBS, polStart, "
                               "polEnd, polStep, polBS, prm1..prm9, frm_N)");
        if (value.find_first_of("\r\n") != std::string::npos)
            throw EOrdexaError("The value of " + key + " must be one line");
        values.emplace_back(*field, TFrmValue(value));
    }
    for (const auto& [field, value] : values)
        scan.setFrmVar(field, value);
}

// Lists the key/value pairs of the region's section in save order, splitting each line at its
// first "=" and skipping lines without one.
TKeyValues regionKeys(const TXPSRegion& region) {
    StringList lines;
    region.saveToStringList(lines, false);
    TKeyValues keys;
    for (std::size_t i = 1; i < lines.size() && !(!lines[i].empty() && lines[i][0] == '['); ++i) {
        const std::size_t eq = lines[i].find('=');
        if (eq != std::string::npos)
            keys.emplace_back(lines[i].substr(0, eq), lines[i].substr(eq + 1));
    }
    return keys;
}

} // namespace ordexa
