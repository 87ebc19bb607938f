// NeXus files of other programs: every NXdata group of an NXmpes entry (or one of the definitions that
// extend it) whose signal has an energy axis becomes a region. A signal of more dimensions is summed
// over the others, which gives the spectrum integrated over angles or positions.
#include "formats/NexusForeign.h"

#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "formats/ImportCommon.h"
#include "support/DateTime.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace ordexa::nexus {

namespace {

using hdf5::Dataset;
using hdf5::Group;

// What a foreign file may declare before it is refused.
constexpr std::size_t maxEntries = 1000;
// Caps the addresses findGroups records in one search. Once the visited set reaches this size it
// descends no further, so a file with more groups yields only the groups reached first.
constexpr std::size_t maxGroupsVisited = 10000;
// The search is called with depth 0 to list the entry's own members, and it returns once depth
// exceeds 6. Groups up to seven levels below the entry are therefore seen.
constexpr int maxDepth = 6;
// 2^25 = 33,554,432 elements. It is passed as the limit both for the signal's extent and for
// reading its values.
constexpr std::size_t maxSignalElements = std::size_t(1) << 25;

// rfind at position 0 is a prefix test, so any definition starting with "NXmpes" (such as
// "NXmpes_arpes") matches. "NXxps" and "NXarpes" must match exactly.
bool isMpesDefinition(const std::string& definition) {
    return definition.rfind("NXmpes", 0) == 0 || definition == "NXxps" || definition == "NXarpes";
}

std::optional<std::string> nxClass(hid_t object) {
    return hdf5::stringAttribute(object, "NX_class");
}

// A missing member, or a group of that name, gives nullopt instead of an attempt to open it as a
// dataset.
std::optional<std::string> stringField(hid_t group, const std::string& name) {
    if (hdf5::memberType(group, name) != H5O_TYPE_DATASET)
        return std::nullopt;
    Dataset set = hdf5::openDataset(group, name);
    return hdf5::readString(set.id());
}

// The factor from the units of an energy to eV.
double energyScale(const std::string& units) {
    // Units are trimmed and lowered first, so " MeV " matches "mev". Empty, unknown or "eV" units
    // give 1. Examples: 1.2 keV becomes 1200 eV, and 1.602176634e-19 J becomes 1 eV.
    const std::string u = asciiLower(trim(units));
    if (u == "mev")
        return 1e-3;
    if (u == "kev")
        return 1e3;
    if (u == "j")
        return 1 / 1.602176634e-19;
    return 1;
}

// The first value of a numeric field, scaled to eV when its units are an energy's.
std::optional<double> energyField(hid_t group, const std::string& name) {
    if (hdf5::memberType(group, name) != H5O_TYPE_DATASET)
        return std::nullopt;
    Dataset set = hdf5::openDataset(group, name);
    if (!hdf5::isNumeric(set.id()))
        return std::nullopt;
    std::vector<hsize_t> dims;
    hdf5::Limits limits;
    // The read is limited to 65,536 elements, of which only the first is used.
    limits.elements = 1 << 16;
    const std::vector<double> values = hdf5::readReals(set.id(), dims, limits);
    // An empty field, or a NaN or infinite first value, counts as absent.
    if (values.empty() || !std::isfinite(values.front()))
        return std::nullopt;
    // A field without a "units" attribute is taken to be in eV already.
    return values.front() * energyScale(hdf5::stringAttribute(set.id(), "units").value_or("eV"));
}

// The groups below `group` (itself included) whose NX_class is one of `classes`, depth first; every
// object is visited once however many links lead to it.
void findGroups(hid_t group, const std::set<std::string>& classes, int depth, std::set<haddr_t>& visited,
                std::vector<std::pair<std::string, std::string>>& found, const std::string& path) {
    if (depth > maxDepth || visited.size() >= maxGroupsVisited)
        return;
    for (const std::string& name : hdf5::memberNames(group)) {
        if (hdf5::memberType(group, name) != H5O_TYPE_GROUP)
            continue;
        const haddr_t address = hdf5::memberAddress(group, name);
        // An address is marked visited before its group is opened. Hard links, or a link back to
        // an ancestor, are then skipped rather than searched again, which also stops loops.
        if (!visited.insert(address).second || visited.size() >= maxGroupsVisited)
            continue;
        Group child = hdf5::openGroup(group, name);
        const std::string cls = nxClass(child.id()).value_or("");
        // A matching group is recorded and still searched, so nested matches are found too. Each
        // parent is listed before its descendants.
        if (classes.count(cls))
            found.emplace_back(path + "/" + name, cls);
        findGroups(child.id(), classes, depth + 1, visited, found, path + "/" + name);
    }
}

// The first value `read` finds in a group of the class below the entry.
template <class Read>
auto firstIn(hid_t entry, const std::string& nxClassName, Read&& read) -> decltype(read(hid_t())) {
    // Each search starts with its own visited set, so earlier searches of the same entry do not
    // hide groups.
    std::set<haddr_t> visited;
    std::vector<std::pair<std::string, std::string>> groups;
    findGroups(entry, {nxClassName}, 0, visited, groups, "");
    for (const auto& [path, cls] : groups) {
        Group g = hdf5::openGroup(entry, path.substr(1));
        // Groups whose field is absent or unreadable are skipped. The first group, in depth-first
        // order, that yields a value wins.
        if (auto v = read(g.id()))
            return v;
    }
    return std::nullopt;
}

std::optional<double> firstEnergyIn(hid_t entry, const std::string& nxClassName, const std::string& field) {
    return firstIn(entry, nxClassName, [&](hid_t g) { return energyField(g, field); });
}

std::optional<std::string> firstTextIn(hid_t entry, const std::string& nxClassName, const std::string& field) {
    return firstIn(entry, nxClassName, [&](hid_t g) { return stringField(g, field); });
}

// "2024-03-05T14:22:05(.fff)(zone)" as the program's local date-time, the zone left aside; 0 when it is
// no such text.
double parseIsoDateTime(const std::string& text) {
    DateTimeParts p;
    int consumed = 0;
    // "%*1[T ]" accepts either 'T' or a space as the separator without storing it. Fewer than six
    // conversions gives 0. Anything after the seconds is ignored, so "2024-03-05T14:22:05.5Z"
    // gives 2024, 3, 5, 14, 22, 5.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%*1[T ]%2d:%2d:%2d%n", &p.year, &p.month, &p.day, &p.hour,
                    &p.minute, &p.second, &consumed) < 6)
        return 0;
    // Seconds up to 60 are allowed. Years outside 1900 to 9999 are refused along with out-of-range
    // fields, and all of these give 0.
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > 31 || p.hour > 23 || p.minute > 59 ||
        p.second > 60 || p.year < 1900 || p.year > 9999)
        return 0;
    return encodeDateTime(p);
}

// values are in eV; dimension indexes the signal's extents (-1 until found); binding is true for a
// binding-energy axis.
struct EnergyAxis {
    std::vector<double> values;
    int dimension = -1;
    bool binding = false;
};

bool looksLikeEnergy(const std::string& name, hid_t axis) {
    const std::string lower = asciiLower(name);
    // photon_energy is refused first: its name contains "energy" and its units are often eV, so
    // the later tests would accept it.
    if (lower == "photon_energy")
        return false;
    // Any axis that carries a "type" attribute counts as an energy, whatever its name.
    if (lower == "energy" || hdf5::stringAttribute(axis, "type").has_value())
        return true;
    if (lower.find("energy") != std::string::npos)
        return true;
    const std::string units = asciiLower(trim(hdf5::stringAttribute(axis, "units").value_or("")));
    return units == "ev" || units == "mev" || units == "kev";
}

// The energy axis of the signal and the dimension it runs along.
std::optional<EnergyAxis> findEnergyAxis(hid_t data, const std::vector<std::string>& axes,
                                         const std::vector<hsize_t>& signalDims) {
    // The position in the axes list is the default dimension, and "." placeholders are skipped.
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const std::string& name = axes[i];
        if (name == "." || hdf5::memberType(data, name) != H5O_TYPE_DATASET)
            continue;
        Dataset axis = hdf5::openDataset(data, name);
        if (!hdf5::isNumeric(axis.id()) || !looksLikeEnergy(name, axis.id()))
            continue;
        int dimension = int(i);
        // A "<name>_indices" attribute on the group overrides that position.
        if (const auto index = hdf5::realAttribute(data, name + "_indices"))
            dimension = int(*index);
        if (dimension < 0 || std::size_t(dimension) >= signalDims.size())
            continue;
        std::vector<hsize_t> dims;
        hdf5::Limits limits;
        limits.elements = 1 << 24;
        const std::vector<double> values = hdf5::readReals(axis.id(), dims, limits);
        // The axis must be one-dimensional, match the signal's extent along its dimension, and
        // have at least two values, since the region's EStep later needs values[1]. The first axis
        // passing every test is the one used.
        if (dims.size() != 1 || dims[0] != signalDims[std::size_t(dimension)] || dims[0] < 2)
            continue;
        EnergyAxis energy;
        const double scale = energyScale(hdf5::stringAttribute(axis.id(), "units").value_or("eV"));
        energy.values.reserve(values.size());
        for (double v : values)
            energy.values.push_back(v * scale);
        energy.dimension = dimension;
        const std::string type = asciiLower(hdf5::stringAttribute(axis.id(), "type").value_or(""));
        // Either type "binding" or a name such as "binding_energy" marks a binding-energy axis.
        energy.binding = type == "binding" || asciiLower(name).find("binding") != std::string::npos;
        return energy;
    }
    return std::nullopt;
}

// The signal summed over every dimension but the energy's.
std::vector<double> spectrumAlong(const std::vector<double>& values, const std::vector<hsize_t>& dims, int dimension) {
    // The signal is taken as row-major. inner is the product of the extents after the energy
    // dimension, so element i lies at (i / inner) % n along it. Example: dims {10, 500, 3} with
    // dimension 1 gives inner 3 and n 500; element 1502 = 1*1500 + 0*3 + 2 lands at (1502/3) % 500
    // = 0.
    std::size_t inner = 1;
    for (std::size_t d = std::size_t(dimension) + 1; d < dims.size(); ++d)
        inner *= std::size_t(dims[d]);
    const std::size_t n = std::size_t(dims[std::size_t(dimension)]);
    std::vector<double> sum(n, 0.0);
    // Non-finite values are left out, so NaN padding does not turn a whole sum into NaN.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (std::isfinite(values[i]))
            sum[(i / inner) % n] += values[i];
    return sum;
}

// The signal as older files mark it: the field whose own "signal" attribute is 1.
std::string olderSignal(hid_t data) {
    // The first dataset, in member order, whose "signal" attribute is the number 1 or the text "1"
    // is taken.
    for (const std::string& name : hdf5::memberNames(data)) {
        if (hdf5::memberType(data, name) != H5O_TYPE_DATASET)
            continue;
        Dataset set = hdf5::openDataset(data, name);
        const std::optional<double> number = hdf5::realAttribute(set.id(), "signal");
        const std::optional<std::string> text = hdf5::stringAttribute(set.id(), "signal");
        if ((number && *number == 1) || (text && trim(*text) == "1"))
            return name;
    }
    return {};
}

// The region of one NXdata group, or nothing when it has no numeric signal with an energy axis.
std::unique_ptr<TXPSRegion> regionOf(hid_t data, const std::string& title) {
    // The signal is looked for in this order: the group's "signal" attribute, then the older
    // per-field attribute, then a field named "data".
    std::string signal = hdf5::stringAttribute(data, "signal").value_or("");
    if (signal.empty())
        signal = olderSignal(data);
    if (signal.empty() && hdf5::memberType(data, "data") == H5O_TYPE_DATASET)
        signal = "data";
    if (signal.empty() || hdf5::memberType(data, signal) != H5O_TYPE_DATASET)
        return nullptr;
    Dataset set = hdf5::openDataset(data, signal);
    if (!hdf5::isNumeric(set.id()))
        return nullptr;
    hdf5::Limits limits;
    limits.elements = maxSignalElements;
    const std::vector<hsize_t> dims = hdf5::extent(set.id(), limits);
    if (dims.empty())
        return nullptr;
    // The group's "axes" attribute is preferred; the signal's own attribute is used only when the
    // group has none.
    std::vector<std::string> axes = hdf5::stringListAttribute(data, "axes");
    if (axes.empty())
        axes = hdf5::stringListAttribute(set.id(), "axes");
    // Splitting happens only for a single name on a signal of several dimensions. A
    // one-dimensional signal keeps its single axis name as it is.
    if (axes.size() == 1 && dims.size() > 1) {
        // The older form, on the signal: one text "a:b:c".
        std::vector<std::string> split;
        std::size_t start = 0;
        const std::string& all = axes.front();
        // i runs up to all.size() inclusive so that the last piece is pushed. Example:
        // "angle:energy" becomes {"angle", "energy"}.
        for (std::size_t i = 0; i <= all.size(); ++i)
            if (i == all.size() || all[i] == ':' || all[i] == ',') {
                split.push_back(trim(std::string_view(all).substr(start, i - start)));
                start = i + 1;
            }
        axes = split;
    }
    const std::optional<EnergyAxis> energy = findEnergyAxis(data, axes, dims);
    if (!energy)
        return nullptr;
    std::vector<hsize_t> readDims;
    const std::vector<double> values = hdf5::readReals(set.id(), readDims, limits);
    // A one-dimensional signal is used as read; otherwise it is summed onto the energy axis.
    const std::vector<double> spectrum = dims.size() == 1 ? values : spectrumAlong(values, dims, energy->dimension);

    auto region = std::make_unique<TXPSRegion>();
    region->Title = title;
    region->DispData.X = energy->values;
    region->DispData.Y = spectrum;
    region->DispData.setFullRange();
    region->EStart = energy->values.front();
    region->EEnd = energy->values.back();
    // Taken from the first two values, so a descending axis gives a negative step.
    region->EStep = energy->values[1] - energy->values[0];
    region->AxisBind = energy->binding;
    // Zero here; readEntry replaces it when the entry gives a positive incident energy.
    region->EExcit = 0;
    return region;
}

void readEntry(hid_t file, const std::string& entryName, TExperimentFile& document, bool& anyEntry) {
    Group entry = hdf5::openGroup(file, entryName);
    // anyEntry is set only for NXentry groups with an MPES definition, so a file whose entries
    // have other definitions is refused as having no NXmpes entry.
    if (nxClass(entry.id()) != "NXentry")
        return;
    const std::string definition = stringField(entry.id(), "definition").value_or("");
    if (!isMpesDefinition(definition))
        return;
    anyEntry = true;
    // Without a title field, the entry's member name is used.
    const std::string entryTitle = stringField(entry.id(), "title").value_or(entryName);
    // A missing or unparsable time becomes 0.
    const double start = parseIsoDateTime(stringField(entry.id(), "start_time").value_or(""));
    const double end = parseIsoDateTime(stringField(entry.id(), "end_time").value_or(""));
    const std::optional<double> excitation = firstEnergyIn(entry.id(), "NXbeam", "incident_energy");
    const std::optional<double> pass = firstEnergyIn(entry.id(), "NXenergydispersion", "pass_energy");
    // The analyzer is tried under both spellings, "analyzer" first.
    std::optional<double> workFunction = firstEnergyIn(entry.id(), "NXelectronanalyzer", "work_function");
    if (!workFunction)
        workFunction = firstEnergyIn(entry.id(), "NXelectronanalyser", "work_function");
    const std::optional<std::string> lensMode = firstTextIn(entry.id(), "NXcollectioncolumn", "lens_mode");

    std::set<haddr_t> visited;
    std::vector<std::pair<std::string, std::string>> groups;
    findGroups(entry.id(), {"NXdata"}, 0, visited, groups, "");
    for (const auto& [path, cls] : groups) {
        Group data = hdf5::openGroup(entry.id(), path.substr(1));
        // The path is appended whenever the entry has more than one NXdata group. This counts
        // groups found, not regions made. Example: title "Survey" and path "/data" give "Survey
        // data".
        const std::string title = groups.size() == 1 ? entryTitle : entryTitle + " " + path.substr(1);
        std::unique_ptr<TXPSRegion> region = regionOf(data.id(), title);
        if (!region)
            continue;
        // A zero or negative incident energy is ignored, leaving EExcit at 0.
        if (excitation && *excitation > 0)
            region->EExcit = *excitation;
        if (pass)
            region->EPass = *pass;
        if (workFunction)
            region->WF = *workFunction;
        if (lensMode)
            region->Mode = *lensMode;
        region->TimeStart = start;
        region->TimeEnd = end;
        // The note names the file's title, the entry, and the group's path, for example
        // entry1/data.
        region->Notes.push_back("Read from the NeXus file \"" + document.Title + "\", " + entryName + path);
        setCoreLevelFromTitle(*region);
        document.addChild(std::move(region));
    }
}

} // namespace

ExperimentItemPtr readForeignFile(hid_t file, const std::filesystem::path& fileName) {
    auto document = std::make_unique<TExperimentFile>();
    document->Title = fileTitle(fileName);
    // maxEntries is passed as the cap on the root names listed.
    const std::vector<std::string> names = hdf5::memberNames(file, maxEntries);
    bool anyEntry = false;
    for (const std::string& name : names)
        if (hdf5::memberType(file, name) == H5O_TYPE_GROUP)
            readEntry(file, name, *document, anyEntry);
    // The two failures are reported apart: no MPES entry at all, or MPES entries of which no
    // NXdata group gave a region.
    if (!anyEntry)
        throw EOrdexaError("the file has no NXmpes entry");
    if (document->childCount() == 0)
        throw EOrdexaError("its NXmpes entries hold no spectrum with an energy axis");
    return document;
}

} // namespace ordexa::nexus
