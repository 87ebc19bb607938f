// Omicron DAT export: a [HEAD] section of keys and a [DataSum] section of X/Y lines.
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "formats/ForeignReaders.h"
#include "formats/ImportCommon.h"
#include "support/NumberText.h"
#include "support/StructuredTxtParser.h"
#include "support/TextUtils.h"

namespace ordexa {

// HEAD keys are read with defaults for missing ones, the HEAD lines are kept as notes, and each
// DataSum line gives its first two numbers as X and Y; the result is nothing when no point is
// found.
ExperimentItemPtr loadFromOmicronDat(const std::filesystem::path& fileName) {
    TStructuredTxtParser p(fileName, "[]", true);
    p.setAutoDequote(true);
    auto region = std::make_unique<TXPSRegion>();
    TXPSRegion& r = *region;
    const auto number = [&](const char* key, double def) { return strToFloatDefEx(p.readKey("HEAD", key), def); };
    r.Title = p.readKey("HEAD", "MEASUREMENT_NAME", fileTitle(fileName));
    r.EExcit = number("E_PH", 0);
    // Binding energy unless AXIS_NAME names something other than EBIN, with case ignored.
    r.AxisBind = sameText(p.readKey("HEAD", "AXIS_NAME", "EBIN"), "EBIN");
    r.EStart = number("AXIS_START", 0);
    r.EEnd = number("AXIS_STOP", 1);
    r.EStep = number("AXIS_STEP", 1);
    // The dwell time is divided by 1000 when the counts are scaled, so it is taken in
    // milliseconds.
    r.Dwell = number("DWELL_TIME", 1000);
    r.EPass = number("EPASS", 1);
    r.Sweeps = strToIntDef(p.readKey("HEAD", "N_SCAN"), 1);
    r.WF = number("W_ANA", 0);
    double start = 0;
    if (parseForeignDateTime(p.readKey("HEAD", "TIMESTAMP"), start))
        r.TimeStart = start;
    r.Mode.clear();
    // This takes the first section's lines, which is HEAD, since the format only matches files
    // starting with "[head]".
    if (p.sectionCount() > 0) {
        p.setSectionIndex(0);
        const StringList& head = p.sectionStrings();
        r.Notes.insert(r.Notes.end(), head.begin(), head.end());
    }
    if (const int data = p.indexOfSection("DataSum"); data >= 0) {
        p.setSectionIndex(data);
        for (const std::string& line : p.sectionStrings()) {
            const auto v = leadingNumbers(line);
            if (v.size() >= 2)
                r.DispData.add(v[0], v[1]);
        }
    }
    if (r.DispData.N() == 0)
        return nullptr;
    r.DispData.setFullRange();
    // Counts become counts per second: a 200 ms dwell over 5 scans divides by 1.0.
    divideCounts(r, r.Dwell / 1000 * r.Sweeps, "the dwell time times the scans");
    r.fileName = fileName;
    return region;
}

FileFormat omicronDatFormat() {
    return {
        .name = "Omicron DAT",
        .matches = [](const FileProbe& p) { return headStartsWithNoCase(p, "[head]"); },
        .read = [](const FileProbe& p, bool) { return loadFromOmicronDat(p.fileName); },
        .openType = 14,
        .openCaption = "Omicron DAT file",
        .patterns = "*.dat",
    };
}

} // namespace ordexa
