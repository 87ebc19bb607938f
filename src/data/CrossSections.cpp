/*
 * Reads per-element cross-section tables, one text file per element, from a folder that can be
 * configured. Each table becomes two waves on the same energies, the cross section and the
 * asymmetry, which findCross interpolates at a photon energy.
 */
#include "data/CrossSections.h"

#include <string>
#include <system_error>
#include <vector>

#include "support/AppFolders.h"
#include "support/Config.h"
#include "support/NumberText.h"
#include "support/TextLines.h"

namespace ordexa {

namespace {

// Splits on runs of spaces and tabs only; no empty tokens are produced, so leading or doubled
// blanks do no harm.
std::vector<std::string_view> blankSeparatedTokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

bool isPlainFileName(std::string_view name) {
    // Rejects names that would point outside the folder, such as "..", a name with a slash, or one
    // with an embedded NUL.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace

std::filesystem::path crossSectionFolder() {
    const std::string folder = getDefault("Quant", "CrossPath", (ExeDir() / "Cross Sections/").string());
    return withTrailingSeparator(std::filesystem::path(folder));
}

bool loadCrossWaves(std::string_view element, std::unique_ptr<TWave>& crossSection,
                    std::unique_ptr<TWave>& asymmetry) {
    // Both outputs are cleared first, so on false the caller holds no old waves.
    crossSection.reset();
    asymmetry.reset();
    if (!isPlainFileName(element))
        return false;
    const std::filesystem::path file = crossSectionFolder() / (std::string(element) + ".txt");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return false;

    auto cross = std::make_unique<TWave>();
    auto asym = std::make_unique<TWave>();
    for (const std::string& line : readTextFileLines(file)) {
        const auto tokens = blankSeparatedTokens(line);
        double energy = 0;
        double value = 0;
        // Lines that do not start with two numbers, such as headers, are skipped.
        if (tokens.size() < 2 || !tryParseDouble(tokens[0], energy) || !tryParseDouble(tokens[1], value))
            continue;
        double beta = 0;
        // The fifth column is optional; when it is missing or not a number the asymmetry is 0, so
        // both waves gain one point per line.
        if (tokens.size() < 5 || !tryParseDouble(tokens[4], beta))
            beta = 0;
        cross->add(energy, value);
        asym->add(energy, beta);
    }
    crossSection = std::move(cross);
    asymmetry = std::move(asym);
    return true;
}

bool findCross(std::string_view element, double photonEnergy, double& crossSection, double& asymmetry) {
    std::unique_ptr<TWave> cross;
    std::unique_ptr<TWave> asym;
    // The file is read again on each call, and nothing is cached.
    if (!loadCrossWaves(element, cross, asym))
        return false;
    crossSection = cross->interpolateByX(photonEnergy);
    asymmetry = asym->interpolateByX(photonEnergy);
    return true;
}

} // namespace ordexa
