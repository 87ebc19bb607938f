// The common parts of an NXmpes entry: head, instrument, sample history, a region's spectrum and its
// raw counts.
#include "formats/NexusEntries.h"

#include "data/AcqRecord.h"
#include "data/ExperimentItem.h"
#include "data/XPSRegion.h"
#include "formats/NexusNames.h"
#include "support/DateTime.h"
#include "support/TextUtils.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace ordexa::nexus {

namespace {

using hdf5::Group;

// A tolerance of 0.05 either way, so an excitation stored as 1486.61 still matches 1486.6.
bool near(double value, double target) {
    return std::fabs(value - target) < 0.05;
}

// The source type of NXmpes's list, where the excitation tells it; "" where it does not.
std::string sourceType(const TXPSRegion& region) {
    // UseMono is checked first, so a monochromated region reports this type even when its
    // excitation matches one of the values below.
    if (region.UseMono)
        return "Synchrotron X-ray Source";
    if (near(region.EExcit, 1486.6) || near(region.EExcit, 1253.6))
        return "Fixed Tube X-ray";
    if (near(region.EExcit, 21.22) || near(region.EExcit, 40.81))
        return "UV lamp";
    // The empty text makes writeInstrument leave out the source group and the beam's link to it.
    return {};
}

// Lens modes that image angles onto the detector; the others only transfer the electrons.
std::string columnScheme(const std::string& lensMode) {
    // A case-insensitive substring test: "WideAngleMode" contains "wideangle" and counts as
    // angular dispersive, and an empty mode is non-dispersive.
    const std::string mode = asciiLower(lensMode);
    if (mode.find("angul") != std::string::npos || mode.find("wideangle") != std::string::npos ||
        mode.find("wide angle") != std::string::npos)
        return "angular dispersive";
    return "non-dispersive";
}

std::string logItemMethod(const TExperimentItem& item) {
    switch (NewItemTag(item.icon)) {
    case NewItemTag::Sputtering:
        return "sputtering";
    case NewItemTag::Annealing:
        return "annealing";
    case NewItemTag::SputteringOfHotSample:
        return "sputtering of hot sample";
    case NewItemTag::Exposure:
        return "exposure";
    case NewItemTag::Deposition:
        return "deposition";
    case NewItemTag::NotesHtml:
        return "notes";
    case NewItemTag::Title:
        return "title";
    // Tags not listed above are named by the item's own title.
    default:
        return item.Title;
    }
}

// The plain items (the log) that come before `measured` in a depth-first walk from `item`; true once
// `measured` has been reached.
bool collectLog(const TExperimentItem& item, const TExperimentItem& measured,
                std::vector<const TExperimentItem*>& log) {
    // The identity test comes before the push, so `measured` itself is never logged. Returning
    // true stops the walk, so nothing after it is visited. Items of other kinds are walked into
    // but not logged.
    if (&item == &measured)
        return true;
    if (item.kind() == ItemKind::Item)
        log.push_back(&item);
    for (const auto& child : item.children())
        if (collectLog(*child, measured, log))
            return true;
    return false;
}

std::string joinedNotes(const StringList& notes) {
    // The lines are joined with newlines and no trailing one: {"a", "b"} gives "a\nb".
    std::string text;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += notes[i];
    }
    return text;
}

} // namespace

std::string isoDateTime(double dateTime) {
    // Date-time 0 and non-finite values both give the empty text.
    if (dateTime == 0 || !std::isfinite(dateTime))
        return {};
    const DateTimeParts p = decodeDateTime(dateTime);
    std::tm local{};
    local.tm_year = p.year - 1900;
    local.tm_mon = p.month - 1;
    local.tm_mday = p.day;
    local.tm_hour = p.hour;
    local.tm_min = p.minute;
    local.tm_sec = p.second;
    // -1 lets mktime decide daylight saving for that date, so the offset is the one in force then,
    // not the one in force now.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    long offset = 0;
    std::tm resolved{};
    // When mktime or localtime_r fails, the offset stays 0 and the text ends in "+00:00".
    if (t != std::time_t(-1) && localtime_r(&t, &resolved))
        offset = resolved.tm_gmtoff;
    // The sign is taken before labs: an offset of -16200 s gives '-' and then "04:30"; 3600 gives
    // "+01:00".
    const char sign = offset < 0 ? '-' : '+';
    offset = std::labs(offset);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", p.year, p.month, p.day, p.hour,
                  p.minute, p.second, sign, offset / 3600, (offset % 3600) / 60);
    return text;
}

std::string fieldName(std::string_view name) {
    std::string out;
    // The cast keeps negative char values out of isalnum: "C 1s" becomes "C_1s".
    for (char c : name)
        out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
    // An empty name becomes "_", so a field name is never empty.
    return out.empty() ? std::string("_") : out;
}

std::string transitionName(std::string_view level) {
    std::size_t letters = 0;
    // Counts the leading ASCII letters: "Au4f7" has 2 and becomes "Au 4f7".
    while (letters < level.size() && ((level[letters] >= 'A' && level[letters] <= 'Z') ||
                                      (level[letters] >= 'a' && level[letters] <= 'z')))
        ++letters;
    // A level with no leading letters ("4f") or only letters ("Fermi") is returned unchanged.
    if (letters == 0 || letters == level.size())
        return std::string(level);
    return std::string(level.substr(0, letters)) + " " + std::string(level.substr(letters));
}

void writeEntryHead(hid_t entry, const std::string& title, double timeStart, double timeEnd,
                    std::string_view method, const std::vector<std::string>& transitions) {
    hdf5::writeString(entry, "definition", definitionName);
    {
        // The dataset is reopened to take the version attribute; the block ends its lifetime
        // before the next write.
        hdf5::Dataset definition = hdf5::openDataset(entry, "definition");
        hdf5::setAttribute(definition.id(), "version", definitionVersion);
    }
    hdf5::writeString(entry, "title", title);
    // The start time is required: an item that never recorded one has none to give, and the empty
    // text says so rather than a made-up date.
    hdf5::writeString(entry, "start_time", isoDateTime(timeStart));
    // The end time is optional, so an unset one (0) is left out rather than written as empty text.
    if (timeEnd != 0)
        hdf5::writeString(entry, "end_time", isoDateTime(timeEnd));
    hdf5::writeString(entry, "method", method);
    if (!transitions.empty())
        hdf5::writeStrings(entry, "transitions", transitions);
}

std::string regionMethod(const TXPSRegion& region) {
    // Any excitation in (0, 100) is UPS. An unknown excitation (0) counts as XPS, the same split
    // the probe type uses below.
    if (region.EExcit > 0 && region.EExcit < 100)
        return "ultraviolet photoelectron spectroscopy (UPS)";
    return "X-ray photoelectron spectroscopy (XPS)";
}

Group writeInstrument(hid_t entry, const std::string& entryPath, const TXPSRegion& region,
                      const std::vector<double>& excitation) {
    Group instrument = hdf5::createGroup(entry, "instrument", "NXinstrument");
    const std::string source = sourceType(region);
    if (!source.empty()) {
        Group group = hdf5::createGroup(instrument.id(), "source_probe", "NXsource");
        hdf5::writeString(group.id(), "type", source);
        hdf5::writeString(group.id(), "probe", region.EExcit > 0 && region.EExcit < 100 ? "ultraviolet" : "x-ray");
        // The link is built from entryPath, so entryPath must be the entry's full path inside the
        // file.
        hdf5::writeString(group.id(), "associated_beam", entryPath + "/instrument/beam_probe");
    }
    {
        Group beam = hdf5::createGroup(instrument.id(), "beam_probe", "NXbeam");
        // A photon-energy scan writes one energy per step; otherwise a single value is written.
        if (!excitation.empty()) {
            hdf5::writeReals(beam.id(), "incident_energy", excitation, energyUnits);
        } else {
            // 0 is the program's "unknown"; NaN is what a number field can say for it.
            const double energy = region.EExcit > 0 ? region.EExcit : std::nan("");
            hdf5::writeReal(beam.id(), "incident_energy", energy, energyUnits);
        }
        if (!source.empty())
            hdf5::writeString(beam.id(), "associated_source", entryPath + "/instrument/source_probe");
    }
    if (region.UseMono) {
        Group mono = hdf5::createGroup(instrument.id(), "monochromator_probe", "NXmonochromator");
        // With per-step energies, the monochromator gets no single energy; they are in the beam
        // group.
        if (excitation.empty())
            hdf5::writeReal(mono.id(), "energy", region.EExcit, energyUnits);
        hdf5::writeString(mono.id(), "associated_beam", entryPath + "/instrument/beam_probe");
    }

    Group analyzer = hdf5::createGroup(instrument.id(), "electronanalyzer", "NXelectronanalyzer");
    hdf5::writeReal(analyzer.id(), "work_function", region.WF, energyUnits);
    {
        Group column = hdf5::createGroup(analyzer.id(), "collectioncolumn", "NXcollectioncolumn");
        hdf5::writeString(column.id(), "scheme", columnScheme(region.Mode));
        if (!region.Mode.empty())
            hdf5::writeString(column.id(), "lens_mode", region.Mode);
    }
    {
        Group dispersion = hdf5::createGroup(analyzer.id(), "energydispersion", "NXenergydispersion");
        hdf5::writeString(dispersion.id(), "scheme", "hemispherical");
        hdf5::writeReal(dispersion.id(), "pass_energy", region.EPass, energyUnits);
        hdf5::writeString(dispersion.id(), "energy_scan_mode",
                          region.Smart ? "snapshot" : "fixed_analyzer_transmission");
    }
    Group detector = hdf5::createGroup(analyzer.id(), "detector", "NXelectron_detector");
    hdf5::writeReal(detector.id(), "detector_voltage", region.UDet, "V");
    // The detector group is returned so the caller can put the raw counts under it with
    // writeRawData.
    return detector;
}

void writeRawData(hid_t detector, const TXPSRegion& region, const hdf5::Storage& storage) {
    const TAcqRecord* acq = region.AcqRec.get();
    // Raw data is skipped when there is no acquisition record, no counts, or a count array whose
    // length disagrees with countsSize().
    if (!acq || acq->Counts.empty() || acq->Counts.size() != acq->countsSize())
        return;
    Group raw = hdf5::createGroup(detector, "raw_data", "NXdata");
    hdf5::setAttribute(raw.id(), "signal", std::string_view("raw"));
    hdf5::setAttribute(raw.id(), "axes", std::vector<std::string>{"sweep", "energy", "channel"});
    // Each axis index matches its position in dims: sweep 0, energy 1, channel 2.
    hdf5::setAttribute(raw.id(), "sweep_indices", 0LL);
    hdf5::setAttribute(raw.id(), "energy_indices", 1LL);
    hdf5::setAttribute(raw.id(), "channel_indices", 2LL);
    const std::vector<hsize_t> dims{acq->SweepCount, acq->TotalStepCount, acq->ChannelCount};
    // A copy, so the caller's storage keeps its own chunking. Each chunk holds one whole sweep: 10
    // sweeps of 200 steps over 128 channels give ten 1×200×128 chunks.
    hdf5::Storage chunked = storage;
    chunked.chunk = {1, acq->TotalStepCount, acq->ChannelCount};
    hdf5::Dataset counts = hdf5::writeArray(raw.id(), "raw", H5T_NATIVE_UINT32, dims, acq->Counts.data(), chunked);
    hdf5::setAttribute(counts.id(), "units", std::string_view("counts"));

    std::vector<double> sweeps(acq->SweepCount), energies(acq->TotalStepCount), channels(acq->ChannelCount);
    // Sweeps are numbered from 1 and channels from 0.
    for (std::size_t i = 0; i < sweeps.size(); ++i)
        sweeps[i] = double(i + 1);
    for (std::size_t i = 0; i < energies.size(); ++i)
        energies[i] = acq->EHeadStart + double(i) * acq->EStep;
    for (std::size_t i = 0; i < channels.size(); ++i)
        channels[i] = double(i);
    hdf5::writeReals(raw.id(), "sweep", sweeps);
    {
        hdf5::Dataset energy = hdf5::writeReals(raw.id(), "energy", energies, energyUnits);
        hdf5::setAttribute(energy.id(), "type", std::string_view("kinetic"));
    }
    hdf5::writeReals(raw.id(), "channel", channels);
    if (!acq->ChannelShifts.empty())
        hdf5::writeReals(raw.id(), "channel_energy_shift", acq->ChannelShifts);
}

void writeSample(hid_t entry, const TExperimentItem& treeRoot, const TExperimentItem& measured) {
    Group sample = hdf5::createGroup(entry, "sample", "NXsample");
    // Only a File or Folder root counts as a document with a sample name.
    const bool document = treeRoot.kind() == ItemKind::File || treeRoot.kind() == ItemKind::Folder;
    // A region or scan on its own names no sample.
    hdf5::writeString(sample.id(), "name", document ? treeRoot.Title : std::string("unknown"));

    std::vector<const TExperimentItem*> log;
    // The result is ignored: when `measured` is not under treeRoot, every log item in the tree is
    // written.
    collectLog(treeRoot, measured, log);
    if (log.empty())
        return;
    Group history = hdf5::createGroup(sample.id(), "history", "NXhistory");
    for (std::size_t i = 0; i < log.size(); ++i) {
        const TExperimentItem& step = *log[i];
        // Names run "sample_preparation", "sample_preparation_2", "sample_preparation_3", matching
        // sequence_index 1, 2, 3.
        const std::string name = i == 0 ? "sample_preparation" : "sample_preparation_" + std::to_string(i + 1);
        Group activity = hdf5::createGroup(history.id(), name, "NXactivity");
        // The start time is written even when empty, as in the entry head.
        hdf5::writeString(activity.id(), "start_time", isoDateTime(step.TimeStart));
        if (step.TimeEnd != 0)
            hdf5::writeString(activity.id(), "end_time", isoDateTime(step.TimeEnd));
        hdf5::writeString(activity.id(), "method", logItemMethod(step));
        hdf5::writeString(activity.id(), "name", step.Title);
        if (!step.Notes.empty())
            hdf5::writeString(activity.id(), "description", joinedNotes(step.Notes));
        hdf5::writeInteger(activity.id(), "sequence_index", (long long)(i + 1));
    }
}

void writeRegionData(hid_t entry, const TXPSRegion& region) {
    Group data = hdf5::createGroup(entry, "data", "NXdata");
    hdf5::setAttribute(data.id(), "signal", std::string_view("data"));
    hdf5::setAttribute(data.id(), "axes", std::vector<std::string>{"energy"});
    hdf5::setAttribute(data.id(), "energy_indices", 0LL);
    {
        hdf5::Dataset y = hdf5::writeReals(data.id(), "data", region.DispData.Y, "counts/s");
        hdf5::setAttribute(y.id(), "long_name", region.Title);
    }
    hdf5::Dataset x = hdf5::writeReals(data.id(), "energy", region.DispData.X, energyUnits);
    // AxisBind decides whether the energy axis is labelled binding or kinetic.
    hdf5::setAttribute(x.id(), "type", std::string_view(region.AxisBind ? "binding" : "kinetic"));
    // The notes go into their own group beside data, joined one per line.
    if (!region.Notes.empty()) {
        Group notes = hdf5::createGroup(entry, "notes", "NXnote");
        hdf5::writeString(notes.id(), "type", "text/plain");
        hdf5::writeString(notes.id(), "data", joinedNotes(region.Notes));
    }
}

} // namespace ordexa::nexus
