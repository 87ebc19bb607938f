/*
 * Gathers copies of waves for export, each with a caption and a line format. The three are kept in
 * parallel vectors that append and clearWaves keep the same length, so an index from append
 * addresses all three. save runs in a fixed order: ramp colours for unset formats, name editing,
 * then the choice of file and filter (remembered as a default). It then writes Igor Text for the
 * first two filters and a table or list for the rest.
 */
#include "formats/DataExporter.h"

#include "support/Config.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "waves/IgorText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ordexa {

TDataExporter::TDataExporter() = default;
TDataExporter::~TDataExporter() = default;

int TDataExporter::append(std::unique_ptr<TWave> w, const std::string& caption) {
    waves.push_back(std::move(w));
    captions.push_back(caption);
    formats.push_back(TLineFormat{});
    return count() - 1;
}

int TDataExporter::addWave(const TWave* w, const std::string& caption) {
    // A null wave adds nothing and gives -1 instead of an index.
    if (!w)
        return -1;
    return append(TWave::createCopy(w), caption);
}

int TDataExporter::addWave(const TWave* w, const std::string& caption, bool divideByMesh, bool rangeOnly) {
    if (!w)
        return -1;
    std::unique_ptr<TWave> copy = rangeOnly ? w->getRangeWave() : TWave::createCopy(w);
    // The mesh is read from the source wave, and every Y of the copy is divided by it, whether the
    // copy is the full wave or its range only.
    if (divideByMesh) {
        const double mesh = w->getMesh();
        for (double& y : copy->Y)
            y /= mesh;
    }
    return append(std::move(copy), caption);
}

void TDataExporter::clearWaves() {
    waves.clear();
    captions.clear();
    formats.clear();
}

std::string TDataExporter::exportName(int i) const {
    const std::string& caption = i >= 0 && i < int(captions.size()) ? captions[std::size_t(i)] : std::string();
    // For index 3 with an empty caption the name is prefix + "Wave3" + sufix.
    return prefix + (caption.empty() ? "Wave" + formatInt(i) : caption) + sufix;
}

StringList TDataExporter::tableNames() const {
    StringList names;
    igor::NameSet used;
    for (int i = 0; i < count(); ++i) {
        std::string name = exportName(i);
        // A tab or a line break in a heading would shift every column after it.
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                c = '_';
        // Names are made unique against those already taken, so equal captions still give distinct
        // headings.
        name = used.unique(name, std::numeric_limits<std::size_t>::max());
        used.insert(name);
        names.push_back(std::move(name));
    }
    return names;
}

void TDataExporter::assignRampColors() {
    const int n = count();
    for (int i = 0; i < n; ++i) {
        TLineFormat& f = formats[std::size_t(i)];
        if (f.color != -1)
            continue;
        // Three waves give x = 0, 127.5, 255, that is (red, green, blue) = (0, 2, 255), (128, 254,
        // 128), (255, 2, 0). Red goes in the lowest byte and blue in the third.
        const double x = n < 2 ? 0 : 255.0 * i / (n - 1);
        const auto red = std::int32_t(roundHalfEven(x));
        const auto green = std::int32_t(roundHalfEven(255 - std::fabs(127 - x) * 1.99));
        const auto blue = std::int32_t(roundHalfEven(255 - x));
        f.color = red | (green << 8) | (blue << 16);
    }
}

const StringList& TDataExporter::saveFilters() {
    static const StringList filters = {
        "Igor Text (*.itx)",
        "Igor Text X&Y Waves (*.itx)",
        "Table: YYYY (*.dat)",
        "Table: XY[X]Y[X]Y (*.dat)",
        "Table: XYXYXYXY (*.dat)",
        "List: Y (*.dat)",
        "List: XY (*.dat)",
        "Each wave to own file: Y (*.dat)",
        "Each wave to own file: XY (*.dat)",
    };
    return filters;
}

bool TDataExporter::save(IExportDialogs& dialogs, IPrompter* prompter) {
    assignRampColors();
    if (!dialogs.editNames(*this))
        return false;
    const int last = int(saveFilters().size());
    // The filter is a 1-based index into saveFilters. It is clamped again after the file dialog so
    // the stored and used value stays within 1..9.
    int filter = std::clamp(getDefault("Ordexa", "lastExportFilter", 1), 1, last);
    std::filesystem::path name = dialogs.chooseFile(saveFilters(), filter);
    filter = std::clamp(filter, 1, last);
    setDefault("Ordexa", "lastExportFilter", filter);
    // An empty name means the choice was cancelled; the filter has already been stored.
    if (name.empty())
        return false;
    const bool itx = filter <= 2;
    if (!name.has_extension())
        name += itx ? ".itx" : ".dat";
    if (itx) {
        saveToITX(name, filter - 1);
        return true;
    }
    // Table filters are passed 0-based from the first table entry, so "List: Y" (filter 6) becomes
    // 3.
    return saveToTXT(name, filter - 3, prompter);
}

} // namespace ordexa
