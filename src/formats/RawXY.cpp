/*
 * Splits a text file into runs of lines that begin with two numbers and makes one region per run.
 * Each region's window and fit range then come from its data through setWindowFromData, which the
 * header also offers to other readers. A single run is returned as its region; several runs go
 * into a folder.
 */
#include "formats/RawXY.h"

#include "data/ExperimentFolder.h"
#include "data/XPSRegion.h"
#include "formats/ImportCommon.h"
#include "formats/TableNumbers.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

namespace ordexa {

namespace {

// The first two fields of the line as numbers; false when it has fewer or they are not numbers.
bool twoNumbers(std::string_view line, double& x, double& y) {
    // On a line whose decimals may be written with "," the comma is no separator.
    const bool decimalComma = decimalCommaLine(line);
    // Example: on "1,5;2,0" the comma is a decimal mark, so the line gives 1.5 and 2.0.
    const std::string_view separators = decimalComma ? std::string_view(" ;\t") : std::string_view(" ,;\t");
    auto isSeparator = [&](char c) { return separators.find(c) != std::string_view::npos; };
    double* out[2] = {&x, &y};
    std::size_t i = 0;
    // Leading separators are skipped, so a run of blanks counts as one; fields after the second
    // are ignored.
    for (double* value : out) {
        while (i < line.size() && isSeparator(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSeparator(line[i]))
            ++i;
        // An empty field, where the line ended, or a field that is not a number rejects the whole
        // line.
        if (i == start || !tableNumber(line.substr(start, i - start), decimalComma, *value))
            return false;
    }
    return true;
}

} // namespace

void setWindowFromData(TXPSRegion& region) {
    const TWave& d = region.DispData;
    const int n = d.N();
    region.EStart = n > 0 ? d.X.front() : 0;
    region.EEnd = n > 0 ? d.X.back() : 0;
    region.EStep = n > 1 ? d.X[1] - d.X[0] : 0;
    region.EExcit = 0;
}

ExperimentItemPtr loadFromRawXYFile(const std::filesystem::path& fileName) {
    const StringList lines = readTextFileLines(fileName);
    std::vector<std::unique_ptr<TXPSRegion>> blocks;
    bool inBlock = false;
    for (const std::string& line : lines) {
        double x, y;
        if (!twoNumbers(line, x, y)) {
            // Any other line ends the run, so the next X/Y line starts a new region; titles number
            // the regions in order of appearance.
            inBlock = false;
            continue;
        }
        if (!inBlock) {
            blocks.push_back(std::make_unique<TXPSRegion>());
            blocks.back()->Title = "#" + std::to_string(blocks.size());
            inBlock = true;
        }
        blocks.back()->DispData.add(x, y);
    }
    if (blocks.empty())
        return nullptr;
    for (auto& region : blocks) {
        setWindowFromData(*region);
        region->DispData.setFullRange();
        // X running downward means binding energies.
        region->AxisBind = region->EStart > region->EEnd;
    }
    ExperimentItemPtr result;
    if (blocks.size() == 1) {
        result = std::move(blocks.front());
    } else {
        result = std::make_unique<TExperimentFolder>();
        for (auto& region : blocks)
            result->addChild(std::move(region));
    }
    // This replaces the "#1" title of a lone region too.
    result->Title = fileTitle(fileName);
    return result;
}

} // namespace ordexa
