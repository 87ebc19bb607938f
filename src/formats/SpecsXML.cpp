// SPECS XML export: a tree of typed elements (region groups, regions, scans, counts per channel).
// Every value is found by a dotted key made of the names of the elements above it.
#include "data/AcqData.h"
#include "data/AcqRecord.h"
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "formats/ForeignReaders.h"
#include "formats/ImportCommon.h"
#include "support/DateTime.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "support/TextUtils.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>

namespace ordexa {

namespace {

// Gives the named attribute's text, or an empty string when the node has no such attribute, since
// pugixml returns an empty value for a missing one; callers compare the result with keys and type
// names without checking for absence.
std::string attribute(const pugi::xml_node& node, const char* name) {
    return node.attribute(name).value();
}

// An element whose only content is text.
bool isTextElement(const pugi::xml_node& node) {
    // Requires exactly one child, and it must be plain or CDATA text; an empty element, or text
    // mixed with a comment or a nested element, does not count, so textOf is only reached where
    // its first child is that text.
    const pugi::xml_node first = node.first_child();
    return node.type() == pugi::node_element && first && !first.next_sibling() &&
           (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata);
}

std::string textOf(const pugi::xml_node& node) {
    // Reads the first child's value, so it gives the element's text only after isTextElement has
    // held for the node.
    return node.first_child().value();
}

// A parameter's name and value: the texts of its children named "name" and "value".
void getXMLParameter(const pugi::xml_node& node, std::string& name, std::string& value) {
    // Both outputs start empty, so a parameter lacking either child leaves no text from an earlier
    // call in reused strings; a later child with the same name overwrites an earlier one.
    name.clear();
    value.clear();
    for (const pugi::xml_node& child : node.children()) {
        const std::string n = attribute(child, "name");
        if (n == "name" && isTextElement(child))
            name = textOf(child);
        else if (n == "value") {
            // The value may sit one element deeper, as the text of its first child, or be the
            // child's own text; the nested form is tried first.
            const pugi::xml_node first = child.first_child();
            if (isTextElement(first))
                value = textOf(first);
            else if (isTextElement(child))
                value = textOf(child);
        }
    }
}

long long strictInt(const std::string& text) {
    // Whitespace around the number, such as the line breaks and indentation of pretty-printed XML,
    // is trimmed before conversion.
    return StrToInt64(trim(text));
}

double strictReal(const std::string& text) {
    return StrToFloat(trim(text));
}

// What a region collects while its element tree is read.
struct RegionState {
    // Byte size of the whole XML file, used as a ceiling on declared detector and count totals
    // before anything is allocated.
    std::uint64_t fileBytes = 0;
    // Index of the sweep whose counts come next; each counts element read advances it by one.
    int sweep = 0;
    // Index of the next detector shift; it keeps counting past the channel count, but shifts
    // beyond it are dropped.
    int detector = 0;
    // Extra steps before and after the scan's own steps; sizeRecord adds them in, so they only
    // take effect if read before the scan sequence.
    int mcdHead = 0;
    int mcdTail = 0;
    // The region's acquisition data, owned by the region being read.
    TAcqData* acq = nullptr;
};

// The counts of one sweep stored from position sweep * (total steps) * (channels) on.
void loadFromSpecsXML_Sweep(TAcqData& acq, int sweep, const std::string& text) {
    // Example: with 100 total steps and 4 channels, sweep 2 starts at 2 * 100 * 4 = 800; the
    // product is taken in size_t so large declared sizes do not overflow int.
    std::size_t at = std::size_t(sweep) * std::size_t(acq.FTotalStepCount) * std::size_t(acq.FChannelCount);
    std::size_t pos = 0;
    for (std::string_view token = nextWord(text, pos); !token.empty(); token = nextWord(text, pos)) {
        const long long value = StrToInt64(token);
        // Counts are stored as 32-bit unsigned values, so negatives and anything above 4294967295
        // are refused, not wrapped.
        if (value < 0 || value > 0xFFFFFFFFLL)
            throw EConvertError("\"" + std::string(token) + "\" is not a count");
        // The buffer was sized by sizeRecord; a sweep with more tokens than it can hold, or more
        // sweeps than declared, stops here instead of writing past the end.
        if (at >= acq.counts.size())
            throw EOrdexaError("The counts of sweep " + std::to_string(sweep + 1) +
                               " run past the region's channels, steps and scans");
        acq.counts[at++] = std::uint32_t(value);
    }
}

void loadFromSpecsXML_y_curves(TXPSRegion& r, const std::string& text) {
    const auto values = leadingNumbers(text);
    if (values.empty())
        return;
    double sum = 0;
    for (const double v : values)
        sum += v;
    // The mean value per scan; for example, values 200 and 400 over 2 scans give 300 / 2 = 150, so
    // AreaMult becomes 1/150.
    const double m = sum / double(values.size()) / r.Sweeps;
    // A zero mean, or zero Sweeps making the quotient infinite or NaN, leaves AreaMult unchanged
    // and only records why.
    if (m == 0 || !std::isfinite(m)) {
        r.addNote("Area coeficient not set: the normalisation curve's mean per scan is " + g5(m));
        return;
    }
    r.AreaMult = 1 / m;
    r.addNote("Area coeficient set as 1/" + formatFixed(m, 4));
}

bool entered(const std::string& tn) {
    // Sequences (any type name ending in "seq") and these container kinds are descended into;
    // every other element that is neither text nor a parameter is skipped along with its whole
    // subtree.
    static const char* const kinds[] = {"regiondef", "scanmode", "analyzerinfo", "detector", "cycle", "scandata", "ycurve"};
    if (tn.size() >= 3 && tn.compare(tn.size() - 3, 3, "seq") == 0)
        return true;
    for (const char* k : kinds)
        if (tn == k)
            return true;
    return false;
}

// Channels x total steps x sweeps, checked against what the file could hold before it is allocated.
void sizeRecord(TAcqData& acq, const RegionState& s, int steps, int sweeps) {
    // Negative declared values count as zero. Example: head 2, 100 steps and tail 3 give 105 total
    // steps; with 4 channels and 5 sweeps that is 4 * 105 * 5 = 2100 counts.
    const std::uint64_t total = std::uint64_t(std::max(s.mcdHead, 0)) + std::uint64_t(std::max(steps, 0)) +
                                std::uint64_t(std::max(s.mcdTail, 0));
    const std::uint64_t size = std::uint64_t(std::max(acq.FChannelCount, 0)) * total * std::uint64_t(std::max(sweeps, 0));
    // Each count needs at least one digit of text, so the file's byte size, plus the allowance for
    // records without data, bounds a sane total before the buffer is allocated.
    if (total > 0x7FFFFFFF || size > s.fileBytes + TAcqRecord::maxCountsWithoutData)
        throw EOrdexaError("The region declares more counts than the file can hold");
    acq.setSweepCount(sweeps);
    acq.setStepCounts(s.mcdHead, s.mcdTail, steps);
}

void loadFromSpecsXML_Region(const pugi::xml_node& node, TXPSRegion& r, const std::string& prefix, RegionState& s);

// Keys are the lowercased element names joined by dots from the region down, e.g.
// "region.num_scans"; a key ending in "." comes from an unnamed item inside a named sequence, such
// as each sweep's counts.
void readTextElement(TXPSRegion& r, const std::string& key, const std::string& t, RegionState& s) {
    TAcqData& acq = *s.acq;
    // Dwell arrives in seconds and is kept in milliseconds (0.1 becomes 100); cycles.time is Unix
    // seconds turned into days after the epoch; unknown keys become "key = value" notes, which
    // measured later searches.
    if (key == "name")
        r.Title = t;
    else if (key == "mcd_head")
        s.mcdHead = int(strictInt(t));
    else if (key == "mcd_tail")
        s.mcdTail = int(strictInt(t));
    else if (key == "region.analyzer_lens")
        r.Mode = t;
    else if (key == "region.num_scans")
        r.Sweeps = int(strictInt(t));
    else if (key == "region.values_per_curve")
        r.NSets = int(strictInt(t));
    else if (key == "region.dwell_time")
        r.DwellSmart = r.Dwell = strictReal(t) * 1000;
    else if (key == "region.scan_delta")
        r.EStep = strictReal(t);
    else if (key == "region.excitation_energy")
        r.EExcit = strictReal(t);
    else if (key == "region.kinetic_energy")
        r.EStart = strictReal(t);
    else if (key == "region.pass_energy")
        r.EPass = strictReal(t);
    else if (key == "region.detector_voltage")
        r.UDet = strictReal(t);
    else if (key == "region.effective_workfunction")
        r.WF = strictReal(t);
    else if (key == "cycles.time")
        r.TimeStart = encodeDateTime({1970, 1, 1, 0, 0, 0, 0}) + double(strictInt(t)) / 86400.0;
    else if (key == "analyzer_info.detectors.shift") {
        const double shift = strictReal(t);
        // Shifts beyond the channel count set by the detector sequence are counted but not stored,
        // so a longer list cannot write past the channels.
        if (s.detector < acq.FChannelCount)
            acq.channel[std::size_t(s.detector)].shift = shift;
        ++s.detector;
    } else if (key == "cycles.scans.counts.")
        loadFromSpecsXML_Sweep(acq, s.sweep++, t);
    else if (key == "cycles.y_curves.data.")
        loadFromSpecsXML_y_curves(r, t);
    else
        r.Notes.push_back(key + " = " + t);
}

void loadFromSpecsXML_Region(const pugi::xml_node& node, TXPSRegion& r, const std::string& prefix, RegionState& s) {
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // Names and type names are lowercased, so keys and kinds match whatever case the file
        // uses.
        const std::string nm = asciiLower(attribute(child, "name"));
        const std::string tn = asciiLower(attribute(child, "type_name"));
        const std::string key = prefix + nm;
        // A text element typed as a parameter is still read through getXMLParameter, not as a
        // plain value.
        if (isTextElement(child) && tn != "parameter") {
            readTextElement(r, key, textOf(child), s);
        } else if (tn == "parameter") {
            std::string n, v;
            getXMLParameter(child, n, v);
            // The key uses the parameter's own name, not the element's, so a comment parameter
            // inside "parameters" gives "parameters.comment".
            const std::string pkey = prefix + asciiLower(n);
            if (pkey == "parameters.comment")
                r.addNote(v);
            else if (pkey == "parameters.color")
                r.color = TColor(strictInt(v));
            else
                r.Notes.push_back(pkey + " = " + v);
        } else if (entered(tn)) {
            // Only the detector sequence under analyzer_info sets the channel count, before its
            // children are read, so the shift elements find their channels; a length larger than
            // the file's byte count is refused before allocating.
            if (key == "analyzer_info.detectors" && tn == "detectorseq") {
                const long long channels = strictInt(attribute(child, "length"));
                if (channels < 0 || std::uint64_t(channels) > s.fileBytes)
                    throw EOrdexaError("The region declares " + std::to_string(channels) + " detectors");
                s.acq->setChannelCount(int(channels));
            }
            // The counts buffer is sized on entering the scan sequence, from the channel count,
            // values_per_curve and num_scans as they stand at that moment, so these must come
            // earlier in the region.
            if (tn == "scanseq")
                sizeRecord(*s.acq, s, r.NSets, r.Sweeps);
            // An unnamed container keeps its parent's prefix, so its children's keys read as if it
            // were absent.
            loadFromSpecsXML_Region(child, r, nm.empty() ? prefix : prefix + nm + ".", s);
        }
    }
}

// A whole region from its RegionData element.
std::unique_ptr<TXPSRegion> readRegion(const pugi::xml_node& node, std::uint64_t fileBytes) {
    auto region = std::make_unique<TXPSRegion>();
    TXPSRegion& r = *region;
    r.Acq = std::make_unique<TAcqData>();
    // Reset before reading, so a region without an excitation_energy element keeps zero.
    r.EExcit = 0;
    RegionState s;
    s.fileBytes = fileBytes;
    s.acq = r.Acq.get();
    loadFromSpecsXML_Region(node, r, "", s);
    TAcqData& acq = *r.Acq;
    r.AxisBind = false;
    r.UseMono = false;
    // Example: 11 steps from 100 eV by 0.5 eV end at (11 - 1) * 0.5 + 100 = 105 eV.
    r.EEnd = (acq.FStepCount - 1) * r.EStep + r.EStart;
    acq.EPass = r.EPass;
    acq.EKinStart = r.EStart;
    acq.EKinDelta = r.EStep;
    acq.EKinEnd = r.EEnd;
    // Back to seconds for the acquisition data, since the region holds milliseconds.
    acq.dwell = r.Dwell / 1000;
    acq.setStepCounts(s.mcdHead, s.mcdTail, acq.FStepCount);
    // The display curve must be filled from the counts first, because countsToCPS converts that
    // filled curve.
    acq.fillWaveByResult(r.DispData);
    acq.countsToCPS(r.DispData);
    r.DispData.setFullRange();
    // The counts per channel and sweep are kept with the region, so that a saved document still has them.
    auto record = std::make_unique<TAcqRecord>();
    record->EHeadStart = acq.EKinHeadStart;
    record->EStart = acq.EKinStart;
    record->EStep = acq.EKinDelta;
    record->EPass = acq.EPass;
    record->dwell = acq.dwell;
    record->EExcit = r.EExcit;
    record->WF = r.WF;
    record->TotalStepCount = std::uint32_t(acq.FTotalStepCount);
    record->StepCount = std::uint32_t(acq.FStepCount);
    record->SweepCount = std::uint32_t(acq.FSweepCount);
    record->ChannelCount = std::uint32_t(acq.FChannelCount);
    for (const TAcqChannel& c : acq.channel)
        record->ChannelShifts.push_back(c.shift);
    record->Counts = acq.counts;
    r.AcqRec = std::move(record);
    // The core level is taken from the title only after the whole tree, including the name
    // element, has been read; axis conversion then acts on the finished curve.
    setCoreLevelFromTitle(r);
    convertToBindingIfAsked(r);
    return region;
}

// A region counts as measured only when a note reads exactly "region.analysis_method" followed by
// a space, then "=", then non-blank text; the fallback branches of readTextElement and
// loadFromSpecsXML_Region write notes in that form.
bool measured(const TXPSRegion& r) {
    for (const std::string& note : r.Notes) {
        const std::size_t eq = note.find('=');
        if (eq != std::string::npos && note.compare(0, eq, "region.analysis_method ") == 0 &&
            !trim(std::string_view(note).substr(eq + 1)).empty())
            return true;
    }
    return false;
}

// Unlike region elements, group elements are matched by their type names with case as written.
void loadFromSpecsXML_Group(const pugi::xml_node& node, TExperimentFolder& folder, std::uint64_t fileBytes) {
    for (const pugi::xml_node& child : node.children()) {
        const std::string tn = attribute(child, "type_name");
        if (isTextElement(child) && attribute(child, "name") == "name") {
            folder.Title = textOf(child);
        } else if (tn == "ParameterSeq") {
            std::string list;
            for (const pugi::xml_node& p : child.children()) {
                if (attribute(p, "type_name") != "Parameter")
                    continue;
                std::string n, v;
                getXMLParameter(p, n, v);
                // A Comment parameter replaces the folder's notes; the other parameters are
                // gathered and appended below a separator after the loop, so they survive whatever
                // their order relative to the comment.
                if (n == "Comment")
                    folder.Notes = splitLines(v);
                else
                    list += n + " = " + v + "\r\n";
            }
            if (!list.empty()) {
                const StringList lines = splitLines("\r\n-----Parameters----\r\n" + list);
                folder.Notes.insert(folder.Notes.end(), lines.begin(), lines.end());
            }
        } else if (tn == "RegionDataSeq") {
            for (const pugi::xml_node& data : child.children()) {
                if (attribute(data, "type_name") != "RegionData")
                    continue;
                auto region = readRegion(data, fileBytes);
                // Regions without an analysis method are still read, and their sizes checked, but
                // are then discarded.
                if (measured(*region))
                    folder.addChild(std::move(region));
            }
        }
    }
}

void loadFromSpecsXML_File(const std::filesystem::path& fileName, TExperimentFolder& folder) {
    IProgress& progress = currentProgress();
    progress.ProgressCaption(fileName.filename().string());
    progress.FitEvent(0);
    const std::string bytes = readFileBytes(fileName);
    pugi::xml_document doc;
    // The whole file is parsed in memory; its byte size later bounds each region's declared
    // counts.
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed)
        throw EOrdexaError(std::string("XML error: ") + parsed.description() + " at byte " + std::to_string(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    // The first element child of the root must be the group sequence; anything else is reported as
    // a structure error.
    const pugi::xml_node groups = root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    if (!groups || attribute(groups, "type_name") != "RegionGroupSeq")
        throw EOrdexaError("Bad XML Structure\r\nRegionGroupSeq not found");
    folder.Title = fileTitle(fileName);
    std::size_t count = 0;
    // Element children are counted first so progress can be a percentage; elements that turn out
    // not to be RegionGroup still count toward it.
    for (const pugi::xml_node& g : groups.children())
        if (g.type() == pugi::node_element)
            ++count;
    if (count == 0)
        throw EOrdexaError("Bad XML Structure\r\nRegionGroup not found");
    std::size_t i = 0;
    for (const pugi::xml_node& g : groups.children()) {
        if (g.type() != pugi::node_element)
            continue;
        ++i;
        if (attribute(g, "type_name") != "RegionGroup")
            continue;
        auto group = std::make_unique<TExperimentFolder>();
        loadFromSpecsXML_Group(g, *group, bytes.size());
        progress.ProgressCaption(group->Title);
        folder.addChild(std::move(group));
        // Example: after the 2nd of 4 groups, progress is 50; a user break aborts the whole load
        // by exception, with the folder only partly filled.
        if (isUserBreak(progress.FitEvent(double(i) * 100 / double(count))))
            throw EUserBreak("Abort by user");
    }
    progress.FitEvent(100);
}

} // namespace

void loadFromXMLFile(TExperimentFolder& folder, const std::filesystem::path& fileName) {
    loadFromSpecsXML_File(fileName, folder);
    // Colours are applied only once every group and region has been added.
    folder.colorize(false, true, false, 0);
}

// Any file opening with an XML declaration (case ignored) or "<xml" is claimed, so the
// RegionGroupSeq check in the loader is what refuses other XML.
FileFormat specsXMLFormat() {
    return {
        .name = "SPECS XML",
        .matches = [](const FileProbe& p) { return headStartsWithNoCase(p, "<?xml") || headStartsWith(p, "<xml"); },
        .read = [](const FileProbe& p, bool) { return readIntoDocument(p.fileName, loadFromXMLFile); },
        .openType = 6,
        .openCaption = "Specs XML",
        .patterns = "*.xml",
    };
}

} // namespace ordexa
