// SPECS XY export: "#"-prefixed headers, then the curves of each region as X/Y lines.
#include "data/XPSRegion.h"
#include "formats/FormatDescriptors.h"
#include "formats/ForeignReaders.h"
#include "formats/ImportCommon.h"
#include "support/NumberText.h"
#include "support/TextUtils.h"

#include <algorithm>

namespace ordexa {

namespace {

bool startsWith(std::string_view line, std::string_view prefix) {
    return line.substr(0, prefix.size()) == prefix;
}

bool opensGroup(std::string_view line) {
    return startsWith(line, "# Group:");
}

bool opensRegion(std::string_view line) {
    return startsWith(line, "# Region:");
}

bool isCurveLine(std::string_view line) {
    return !line.empty() && line[0] != '\t' && line[0] != ' ' && line[0] != '#';
}

struct Header {
    int curves = 0;
    bool bindingValues = false;
};

void readHeaderLine(TXPSRegion& r, std::string_view line, Header& h) {
    std::string_view text = line.substr(1);
    if (!text.empty() && text[0] == ' ')
        text.remove_prefix(1);
    const std::size_t colon = text.find(':');
    const std::string key = lowerCase(text.substr(0, colon));
    std::string_view value = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    while (!value.empty() && (value[0] == '\t' || value[0] == ' ' || value[0] == ':'))
        value.remove_prefix(1);
    const std::string v(value);
    const auto number = [&] { return strToFloatDefEx(v, 0); };
    if (key == "region")
        r.Title = v;
    else if (key == "number of scans")
        r.Sweeps = strToIntDef(v, 0);
    else if (key == "dwell time")
        r.DwellSmart = r.Dwell = number() * 1000;
    else if (key == "excitation energy")
        r.EExcit = number();
    else if (key == "pass energy")
        r.EPass = number();
    else if (key == "detector voltage")
        r.UDet = number();
    else if (key == "eff. workfunction")
        r.WF = number();
    else if (key == "analyzer lens")
        r.Mode = v;
    else if (key == "scan mode") {
        if (lowerCase(v) == "fixedretardingratio")
            r.FAT = 1;
    } else if (key == "curves/scan")
        h.curves = strToIntDef(v, 1);
    else if (startsWith(lowerCase(text), "values in binding energy"))
        h.bindingValues = true;
    else if (lowerCase(text).find("cycle") != std::string::npos || lowerCase(text).find("curve") != std::string::npos)
        return;
    else if (!key.empty() || !v.empty())
        r.Notes.push_back(key + ": " + v);
}

// The X/Y lines of one curve from `i` on; `i` ends on the first line after them.
TWave readCurve(const StringList& lines, int& i) {
    TWave curve;
    for (; i < int(lines.size()) && isCurveLine(lines[std::size_t(i)]); ++i) {
        const std::string& line = lines[std::size_t(i)];
        std::size_t pos = 0;
        const std::string_view x = nextWord(line, pos);
        const std::string_view y = nextWord(line, pos);
        curve.add(StrToFloat(x), StrToFloat(y));
    }
    return curve;
}

} // namespace

void loadRegionFromSpecsXY(TXPSRegion& r, const StringList& lines, int& fromLine) {
    r.UseMono = false;
    r.AxisBind = false;
    r.EExcit = 0;
    Header h;
    const int n = int(lines.size());
    int i = fromLine;
    // The header ends at the first line without "#", or where the next region or group begins: a
    // region without data must not take the next one's header as its own.
    for (; i < n && startsWith(lines[std::size_t(i)], "#"); ++i) {
        const std::string& line = lines[std::size_t(i)];
        if (i > fromLine && (opensRegion(line) || opensGroup(line)))
            break;
        readHeaderLine(r, line, h);
    }
    bool converted = false;
    std::unique_ptr<TXPSRegion> pattern;
    for (int c = 0; c < h.curves; ++c) {
        // Blank and comment lines lie between the curves, never the next region or group.
        while (i < n && (trim(lines[std::size_t(i)]).empty() || lines[std::size_t(i)][0] == '#') &&
               !opensRegion(lines[std::size_t(i)]) && !opensGroup(lines[std::size_t(i)]))
            ++i;
        // A damaged header may declare far more curves than the file holds: once a curve takes no
        // line, every later one would be empty too, so stop instead of making an empty sub-region
        // for each curve it names.
        const int curveStart = i;
        TWave curve = readCurve(lines, i);
        if (c > 0 && i == curveStart)
            break;
        if (c == 0) {
            r.DispData = std::move(curve);
            const int points = r.DispData.N();
            if (points > 0) {
                r.EStart = *std::min_element(r.DispData.X.begin(), r.DispData.X.end());
                r.EEnd = *std::max_element(r.DispData.X.begin(), r.DispData.X.end());
                // One point has no step (and none divides by zero).
                r.EStep = points > 1 ? (r.EEnd - r.EStart) / (points - 1) : 0;
            }
            if (h.bindingValues)
                r.AxisBind = true;
            else if (r.EExcit != 0 && convertToBindingOnImport()) {
                r.switchAxis(nullptr, false);
                converted = true;
            }
            r.DispData.setFullRange();
            setCoreLevelFromTitle(r);
            if (h.curves > 1)
                pattern = TXPSRegion::CreateCopy(r);
            if (!pattern)
                break;
        }
        auto child = TXPSRegion::CreateCopy(*pattern);
        if (c > 0) {
            child->DispData = std::move(curve);
            if (converted)
                child->switchAxis(&child->DispData, true);
            child->DispData.setFullRange();
            r.DispData.addWave(&child->DispData, 1);
        }
        child->Title = r.Title + " (" + std::to_string(c + 1) + ")";
        r.addChild(std::move(child));
    }
    if (h.curves > 1) {
        r.addNote("This region is SUM of all imported sub-regions");
        const double share = 1.0 / h.curves;
        for (double& y : r.DispData.Y)
            y *= share;
    }
    // The caller moves on from the line after the region's last one.
    fromLine = std::max(fromLine, i - 1);
}

void loadFromSpecsXYFile(TExperimentFolder& folder, const std::filesystem::path& fileName) {
    const StringList lines = readTextFileLines(fileName);
    folder.Title = fileTitle(fileName);
    TExperimentItem* container = &folder;
    bool groupSeen = false;
    for (int i = 0; i < int(lines.size()); ++i) {
        const std::string& line = lines[std::size_t(i)];
        if (opensGroup(line)) {
            if (!groupSeen)
                folder.Notes.insert(folder.Notes.end(), lines.begin(), lines.begin() + i);
            groupSeen = true;
            auto group = std::make_unique<TExperimentFolder>();
            group->Title = trim(std::string_view(line).substr(8));
            container = folder.addChild(std::move(group));
        } else if (opensRegion(line)) {
            auto region = std::make_unique<TXPSRegion>();
            loadRegionFromSpecsXY(*region, lines, i);
            container->addChild(std::move(region));
        }
    }
    folder.colorize(true, true, false, 0);
}

FileFormat specsXYFormat() {
    return {
        .name = "SPECS XY",
        .matches = [](const FileProbe& p) { return headStartsWith(p, "# Group:") || headStartsWith(p, "# Created by:"); },
        .read = [](const FileProbe& p, bool) { return readIntoDocument(p.fileName, loadFromSpecsXYFile); },
        .openType = 5,
        .openCaption = "Specs XY",
        .patterns = "*.xy",
    };
}

} // namespace ordexa
