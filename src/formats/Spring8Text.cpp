// Spring8 beamline text export: [Info] sections per region, the regions' data and signal sections.
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "formats/ForeignReaders.h"
#include "formats/ImportCommon.h"
#include "support/Config.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/StructuredTxtParser.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <cmath>

namespace ordexa {

namespace {

// The message that every missing-section error in this reader carries; the name is quoted as
// given, so a pattern such as "Signal 2:*" appears literally.
std::string sectionNotFound(const std::string& name) {
    return "Section \"" + name + "\" not found!";
}

// The lines of a section (none when it is missing).
StringList sectionLines(TStructuredTxtParser& p, const std::string& name) {
    // A negative index means the section is missing, which gives an empty list instead of an
    // error; selecting a found section moves the parser's current section.
    const int index = p.indexOfSection(name);
    if (index < 0)
        return {};
    p.setSectionIndex(index);
    return p.sectionStrings();
}

// Fills the region's header fields from the keys of the given info section, using the defaults
// passed here when a number is missing or unreadable (end 1, step 1, dwell 1000). The time per
// spectrum channel is not a region field, so it is handed back through tpc for normaliseByTime.
void readInfo(TXPSRegion& r, const TStructuredTxtParser& p, const std::string& info, double& tpc) {
    const auto number = [&](const char* key, double def) { return strToFloatDefEx(p.readKey(info, key), def); };
    const std::string sample = p.readKey(info, "Sample");
    // A sample "S1" and region "C1s" give the title "<S1> C1s"; without a sample the title is the
    // region name alone.
    r.Title = (sample.empty() ? std::string() : "<" + sample + "> ") + p.readKey(info, "Region Name");
    r.EExcit = number("Excitation Energy", 0);
    // Any scale other than "kinetic", compared in lower case, marks the axis as binding; a missing
    // key counts as kinetic.
    r.AxisBind = lowerCase(p.readKey(info, "Energy Scale", "kinetic")) != "kinetic";
    r.EStart = number("Low Energy", 0);
    r.EEnd = number("High Energy", 1);
    r.EStep = number("Energy Step", 1);
    r.Dwell = number("Step Time", 1000);
    r.Mode = p.readKey(info, "Lens Mode");
    r.EPass = number("Pass Energy", 1);
    r.Sweeps = strToIntDef(p.readKey(info, "Number of Sweeps"), 1);
    tpc = number("Time per Spectrum Channel", 1);
}

// Date and time of the region's start; a date that cannot be read leaves the start time alone.
void readStartTime(TXPSRegion& r, const TStructuredTxtParser& p, const std::string& info) {
    const std::string date = p.readKey(info, "Date", "0");
    const std::string time = p.readKey(info, "Time", "0");
    double day = 0, clock = 0;
    if (!parseForeignDate(date, day)) {
        r.addNote("Start time not read: \"" + date + "\" is not a date");
        return;
    }
    // A readable date with an unreadable time still sets the start, at the day's start, since the
    // clock part falls back to 0.
    if (!parseForeignTime(time, clock))
        clock = 0;
    r.TimeStart = day + clock;
}

// The sweep count stored side by side, bounded by the columns the data lines hold.
int sweepColumns(TXPSRegion& r, const TStructuredTxtParser& p, int k, const StringList& data) {
    // The declared count comes from "Dimension 2 size" of [Region k]. Each data line holds one
    // energy plus one value per sweep, so the widest line's count minus one is the upper bound.
    const std::string declared = p.readKey("Region " + std::to_string(k), "Dimension 2 size");
    int d = strToIntDef(declared, 1);
    std::size_t widest = 0;
    for (const std::string& line : data)
        widest = std::max(widest, leadingNumbers(line).size());
    // Lines of 4 numbers give 3 sweep columns, so a declared 5 is clamped to 3 and noted, and a
    // declared 0 becomes 1; with no data lines the bound is 1.
    const int present = widest > 1 ? int(widest) - 1 : 1;
    if (d < 1 || d > present) {
        const int bounded = std::clamp(d, 1, present);
        r.addNote("Dimension 2 size " + declared + " read as " + std::to_string(bounded) + ": the data hold " +
                  std::to_string(present) + " sweep column(s)");
        d = bounded;
    }
    return d;
}

// Divides Y by the mean Io value per sweep; false (with a note) when there is none to divide by.
bool divideByIo(TXPSRegion& r, double sum, int lines, double& factor) {
    // The factor is the Io sum divided by the number of counted lines and by the region's sweeps.
    // With no lines it is NaN, and divideCounts decides whether it can divide.
    factor = lines > 0 ? sum / lines / r.Sweeps : std::nan("");
    const bool done = divideCounts(r, factor, "the Io signal");
    if (done)
        r.addNote("Counts divided by Io signal " + g5(factor));
    // AreaMult is reset to 1 whether or not the division happened.
    r.AreaMult = 1;
    return done;
}

// Splits the "Signal names" of [Region k] on blanks, commas, semicolons and tabs, dropping empty
// pieces, and locates Io. Its column is its index plus one because column 0 of each signal line is
// the energy. With several sweeps and several signals, each sweep has its own [Signal k:m]
// section; otherwise one [Signal k] section holds everything.
void normaliseByIo(TXPSRegion& r, std::vector<TXPSRegion*>& children, TStructuredTxtParser& p, int k, int d) {
    StringList names;
    const std::string namesText = p.readKey("Region " + std::to_string(k), "Signal names");
    for (std::size_t pos = 0; pos < namesText.size();) {
        const std::size_t end = std::min(namesText.find_first_of(" ,;\t", pos), namesText.size());
        if (end > pos)
            names.push_back(namesText.substr(pos, end - pos));
        // end never exceeds the text size, so pos = end + 1 ends the loop after the last piece.
        pos = end + 1;
    }
    const auto io = std::find(names.begin(), names.end(), "Io");
    if (io == names.end()) {
        // An empty name list is silent; only a list that lacks Io gets a note.
        if (!names.empty())
            r.addNote("Counts not divided by the Io signal: no signal is called Io");
        return;
    }
    const std::size_t ioColumn = std::size_t(io - names.begin()) + 1;
    const std::string ks = std::to_string(k);
    std::vector<double> factors;
    if (d > 1 && names.size() > 1) {
        int first = -1;
        // The per-sweep sections need not start at 0. The first existing number from 0 to 100 is
        // taken, and the d sweeps must follow it without gaps.
        for (int m = 0; m <= 100 && first < 0; ++m)
            if (p.sectionExists("Signal " + ks + ":" + std::to_string(m)))
                first = m;
        if (first < 0)
            throw EOrdexaError(sectionNotFound("Signal " + ks + ":*"));
        for (int j = 0; j < d; ++j) {
            const std::string name = "Signal " + ks + ":" + std::to_string(first + j);
            if (!p.sectionExists(name))
                throw EOrdexaError(sectionNotFound(name));
            double sum = 0;
            int lines = 0;
            for (const std::string& line : sectionLines(p, name)) {
                const auto v = leadingNumbers(line);
                // Only lines holding one energy plus one value per signal count, so headers and
                // short lines add neither to the sum nor to the line count.
                if (v.size() == names.size() + 1) {
                    sum += v[ioColumn];
                    ++lines;
                }
            }
            double factor;
            divideByIo(*children[std::size_t(j)], sum, lines, factor);
            factors.push_back(factor);
        }
    } else {
        const std::string name = "Signal " + ks;
        if (!p.sectionExists(name))
            throw EOrdexaError(sectionNotFound(name));
        const std::size_t width = std::size_t(d) * names.size() + 1;
        std::vector<double> sums(std::size_t(d), 0.0);
        int lines = 0;
        for (const std::string& line : sectionLines(p, name)) {
            const auto v = leadingNumbers(line);
            if (v.size() != width)
                continue;
            ++lines;
            // With several sweeps this branch is reached only when Io is the sole signal. Each
            // line is then the energy followed by one Io value per sweep, with sweep j's value at
            // column j + 1.
            if (d < 2)
                sums[0] += v[ioColumn];
            else
                for (int j = 0; j < d; ++j)
                    sums[std::size_t(j)] += v[std::size_t(j) + 1];
        }
        // A single sweep has no children, so the region itself is divided.
        if (d < 2) {
            double factor;
            divideByIo(r, sums[0], lines, factor);
            return;
        }
        for (int j = 0; j < d; ++j) {
            double factor;
            divideByIo(*children[std::size_t(j)], sums[std::size_t(j)], lines, factor);
            factors.push_back(factor);
        }
    }
    // The parent holds the sum of the sweeps, so it is divided by the mean of the per-sweep
    // factors: factors 2 and 4 divide it by 3.
    double mean = 0;
    for (const double f : factors)
        mean += f / double(factors.size());
    if (divideCounts(r, mean, "the average Io signal"))
        r.addNote("Average Io signal = " + g5(mean));
    r.AreaMult = 1;
}

// When CalculateTimePerSpectrumChannel is on, the time read from the info section is replaced by
// ceil(EPass × coefficient / EStep) × (Sweeps / d) × Dwell / 1000. Sweeps was already multiplied
// by d in readRegion, so the division undoes that product. For example, EPass 20, coefficient
// 0.08625, EStep 0.05, Sweeps 6, d 3 and Dwell 100 give ceil(34.5) = 35 × 0.2 = 7.
void normaliseByTime(TXPSRegion& r, std::vector<TXPSRegion*>& children, int d, double tpc) {
    double c = 0;
    if (getDefault("Spring8TxtImport", "CalculateTimePerSpectrumChannel", false)) {
        c = getDefault("Spring8TxtImport", "EPassCoeficient", 0.08625);
        tpc = std::ceil(r.EPass * c / r.EStep) * (double(r.Sweeps) / d * r.Dwell / 1000);
    }
    const auto divide = [&](TXPSRegion& target, double divisor) {
        if (!divideCounts(target, divisor, "the time per channel"))
            return;
        // c stays 0 unless the time was computed, so the coefficient is noted only then.
        if (c > 0)
            target.addNote("EPassCoeficient=" + g5(c));
        target.addNote("Counts normalized by 1/" + g5(tpc));
    };
    if (d < 2) {
        divide(r, tpc);
        return;
    }
    for (TXPSRegion* child : children)
        divide(*child, tpc);
    // The parent holds the sum of d sweeps, so dividing by d times the per-sweep time gives their
    // average.
    if (divideCounts(r, tpc * d, "the time per channel"))
        r.addNote("Average of sweeps");
}

// The order matters: the header fields, then the info lines copied into the notes, then the data,
// and the two normalisations last, since both divide the counts just read. A missing info section
// throws.
std::unique_ptr<TXPSRegion> readRegion(TStructuredTxtParser& p, int k) {
    const std::string info = "info " + std::to_string(k);
    if (!p.sectionExists(info))
        throw EOrdexaError(sectionNotFound(info));
    auto region = std::make_unique<TXPSRegion>();
    TXPSRegion& r = *region;
    double tpc = 1;
    readInfo(r, p, info, tpc);
    readStartTime(r, p, info);
    const StringList infoLines = sectionLines(p, info);
    r.Notes.insert(r.Notes.end(), infoLines.begin(), infoLines.end());
    r.addNote("Time per Spectrum Channel = " + g5(tpc));

    const StringList data = sectionLines(p, "Data " + std::to_string(k));
    const int d = sweepColumns(r, p, k, data);
    std::vector<TXPSRegion*> children;
    // Each sweep column becomes a child copy of the header-filled region. The copies are made
    // before Sweeps is multiplied, so each child keeps the declared count, while the parent
    // becomes their sum.
    if (d > 1) {
        for (int i = 1; i <= d; ++i) {
            auto copy = TXPSRegion::CreateCopy(r);
            copy->Title = r.Title + " (sweep " + std::to_string(i) + ")";
            children.push_back(static_cast<TXPSRegion*>(r.addChild(std::move(copy))));
        }
        r.Sweeps *= d;
        r.Title += " (avg)";
        r.colorize(true, true, false, 0);
    }
    for (const std::string& line : data) {
        const auto v = leadingNumbers(line);
        // Lines of any other width are skipped, so a declared sweep count below the data's width
        // drops those lines.
        if (v.size() != std::size_t(d) + 1)
            continue;
        if (d < 2) {
            r.DispData.add(v[0], v[1]);
            continue;
        }
        double sum = 0;
        for (int j = 1; j <= d; ++j) {
            children[std::size_t(j - 1)]->DispData.add(v[0], v[std::size_t(j)]);
            sum += v[std::size_t(j)];
        }
        // The parent's point is the sum over the sweeps (10, 12 and 14 give 36), which
        // normaliseByTime later turns into an average.
        r.DispData.add(v[0], sum);
    }
    r.DispData.setFullRange();
    for (TXPSRegion* child : children)
        child->DispData.setFullRange();
    normaliseByIo(r, children, p, k, d);
    normaliseByTime(r, children, d, tpc);
    return region;
}

} // namespace

// A missing or unreadable region count gives nullptr. A single region is returned alone, carrying
// the file name; several are added under one file item in the order 1 to n.
ExperimentItemPtr loadFromJapanTXTFile(const std::filesystem::path& fileName) {
    TStructuredTxtParser p(fileName, "[]", true);
    const int n = strToIntDef(p.readKey("info", "number of regions"), 0);
    if (n < 1)
        return nullptr;
    if (n == 1) {
        auto region = readRegion(p, 1);
        region->fileName = fileName;
        return region;
    }
    auto file = std::make_unique<TExperimentFile>();
    file->Title = fileTitle(fileName);
    file->fileName = fileName;
    for (int k = 1; k <= n; ++k)
        file->addChild(readRegion(p, k));
    return file;
}

// A file is recognised when its head starts with "[info]" in any case; the read flag is not used.
FileFormat spring8TextFormat() {
    return {
        .name = "Spring8 text",
        .matches = [](const FileProbe& p) { return headStartsWithNoCase(p, "[info]"); },
        .read = [](const FileProbe& p, bool) { return loadFromJapanTXTFile(p.fileName); },
    };
}

} // namespace ordexa
