/*
 * Walks an item's subtree, including a spectrum set's regions, and tallies what the chosen binary
 * form would drop. The tallies cover the titles of regions holding points, charts and LEED sets
 * with contents, colours other than black, and scan points whose fits differ from their region's.
 * They are then joined into one phrase with counts and singular or plural nouns. Only colours are
 * counted for every form; the other tallies depend on the form.
 */
#include "data/BinaryLosses.h"

#include "data/ExperimentChart.h"
#include "data/ExperimentLEED.h"
#include "data/XPD.h"
#include "data/XPS.h"
#include "data/XPSRegion.h"

#include <algorithm>
#include <vector>

namespace ordexa {

namespace {

struct Losses {
    std::vector<std::string> regionsWithPoints;
    int charts = 0;
    int leeds = 0;
    int coloured = 0;
    long long pointFits = 0;
};

// A point of a scan is read back from the binary form with the fit coefficients of its region's
// spectrum: a point that carries others loses them.
long long pointsWithOwnFits(const TXPD& scan) {
    // Visits every polar row p, azimuth index a and region r. A point counts when it has
    // coefficients and either has no region or differs from the region's display fits.
    long long n = 0;
    for (int p = 0; p < scan.getWaveCount(); ++p)
        for (int a = 0; a < scan.getWaveCount(p); ++a)
            for (int r = 0; r < scan.regionCount(); ++r) {
                const TWave* point = scan.getWaveByIndex(a, p, r);
                const TXPSRegion* region = scan.getRegion(r);
                if (point && !point->fitCoefs.empty() && (!region || point->fitCoefs != region->DispData.fitCoefs))
                    ++n;
            }
    return n;
}

void collect(const TExperimentItem& item, BinaryForm form, Losses& losses) {
    // A folder's colour is only the tree's tint of its icon; still it comes back black.
    if (item.color != clBlack)
        ++losses.coloured;
    if (form == BinaryForm::Experiment) {
        if (item.kind() == ItemKind::Region && item.holdsData())
            losses.regionsWithPoints.push_back(item.Title);
        // Charts and LEED sets are written as plain items: their curves, legend and files are gone.
        if (const auto* chart = dynamic_cast<const TExperimentChart*>(&item))
            if (!chart->curves.empty() || !chart->legend.empty() || !chart->graphOptions.empty())
                ++losses.charts;
        if (const auto* leed = dynamic_cast<const TExperimentLEED*>(&item))
            if (!leed->fileNames.empty() || !leed->pathPrefix.empty())
                ++losses.leeds;
    }
    if (form == BinaryForm::Scan)
        if (const auto* scan = dynamic_cast<const TXPD*>(&item))
            losses.pointFits += pointsWithOwnFits(*scan);
    // Recurses into the children and, when the item is a spectrum set, also into its regions.
    for (const auto& child : item.children())
        collect(*child, form, losses);
    if (const auto* set = dynamic_cast<const TXPS*>(&item))
        for (const auto& region : set->Regions)
            collect(*region, form, losses);
}

// The singular is used only for exactly 1, so 0 reads as "0 regions".
std::string counted(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string binaryFormLosses(const TExperimentItem& item, BinaryForm form) {
    Losses losses;
    collect(item, form, losses);
    std::vector<std::string> parts;
    if (const auto n = losses.regionsWithPoints.size()) {
        std::string part = "the points of " + counted(int(n), "region", "regions") + " (";
        // At most three titles are quoted, and an ellipsis marks the rest: five regions give three
        // names, then ", ...)".
        const std::size_t shown = std::min<std::size_t>(n, 3);
        for (std::size_t i = 0; i < shown; ++i)
            part += (i ? ", \"" : "\"") + losses.regionsWithPoints[i] + "\"";
        part += n > shown ? ", ...)" : ")";
        parts.push_back(part);
    }
    if (losses.pointFits)
        parts.push_back("the fits of " + counted(int(losses.pointFits), "point", "points"));
    if (losses.charts)
        parts.push_back("the curves of " + counted(losses.charts, "chart", "charts"));
    if (losses.leeds)
        parts.push_back("the files of " + counted(losses.leeds, "LEED set", "LEED sets"));
    if (losses.coloured)
        parts.push_back("the colours of " + counted(losses.coloured, "item", "items"));
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

} // namespace ordexa
