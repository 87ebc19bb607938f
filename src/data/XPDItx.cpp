/*
 * Exports one region of the scan's grid of point spectra in other forms. saveRegionToItx3D writes
 * an Igor text file holding a 3D wave of energies by polar rows by azimuth points, then scales its
 * three axes from the region's spectrum and the scan's angle ranges. spectraAs2D gathers one row
 * or column of the grid and resamples each spectrum on the energy axis of the first one with data.
 */
#include "data/XPD.h"

#include "data/XPSRegion.h"
#include "support/Errors.h"
#include "support/NumberText.h"
#include "support/Progress.h"
#include "waves/Double2DWave.h"
#include "waves/IgorText.h"

#include <algorithm>

namespace ordexa {

void TXPD::saveRegionToItx3D(int region, const std::filesystem::path& fileName) const {
    const TXPSRegion* r = getRegion(region);
    if (!r)
        throw ERangeError("The scan has no region " + formatInt(region));
    std::string name = fileName.filename().string();
    // Only the part before the first dot is kept, so "map.v2.itx" gives "map"; a name without a
    // dot is kept whole.
    name = igor::liberalName(name.substr(0, name.find('.')));
    const std::string quoted = igor::quotedName(name);

    const TWave& spectrum = r->DispData;
    const int energies = spectrum.N();
    const int polars = getWaveCount();
    const int azimuths = getMaxAzCount();
    StringList lines;
    lines.reserve(std::size_t(energies) * std::size_t(azimuths) + 8);
    lines.push_back("IGOR");
    // The name is quoted: a file name may hold blanks or anything else a command could make use of.
    lines.push_back("WAVES/D/N=(" + formatInt(energies) + "," + formatInt(polars) + "," + formatInt(azimuths) +
                    ")\t" + quoted);
    lines.push_back("BEGIN");
    std::string line;
    for (int a = 0; a < azimuths; ++a) {
        // Progress goes by azimuth, e.g. a = 5 of 20 gives 25%; a break throws before anything is
        // written.
        if (isUserBreak(currentProgress().FitEvent(100.0 * a / azimuths)))
            throw EUserBreak("User break, file not saved!");
        for (int i = 0; i < energies; ++i) {
            line.clear();
            for (int p = 0; p < polars; ++p) {
                line += '\t';
                const TWave* w = getWaveByIndex(a, p, region);
                // Points that are missing or shorter than the region's spectrum give NAN, so every
                // line keeps exactly polars columns.
                if (w && i < w->N())
                    appendGeneral(line, w->Y[std::size_t(i)]);
                else
                    line += "NAN";
            }
            lines.push_back(line);
        }
    }
    lines.push_back("END");
    // Only the first two X values set the energy step, e.g. 100.0 and 100.5 give start 100.0, step
    // 0.5; with fewer than two points the scale falls back to 0, 1.
    const bool scaled = energies >= 2;
    const double x0 = scaled ? spectrum.X[0] : 0;
    const double dx = scaled ? spectrum.X[1] - spectrum.X[0] : 1;
    auto scale = [&](const char* dim, double start, double step, const std::string& units) {
        lines.push_back(std::string("X SetScale/P ") + dim + " " + formatGeneral(start) + "," + formatGeneral(step) +
                        "," + igor::stringLiteral(units) + ", " + quoted);
    };
    scale("x", x0, dx, std::string(r->AxisBind ? "Binding" : "Kinetic") + " Energy");
    scale("y", polStart, polStep, PolTitle);
    scale("z", azStart, azStep, AzTitle);
    writeTextFileLines(fileName, lines);
    currentProgress().FitEvent(100);
}

std::unique_ptr<TDouble2DWave> TXPD::spectraAs2D(int region, bool alongAzimuth, int index) const {
    const TXPSRegion* r = getRegion(region);
    if (!r)
        throw ERangeError("The scan has no region " + formatInt(region));
    std::vector<const TWave*> line;
    if (alongAzimuth)
        for (int a = 0; a < getWaveCount(index); ++a)
            line.push_back(getWaveByIndex(a, index, region));
    else
        for (int p = 0; p < getWaveCount(); ++p)
            line.push_back(getWaveByIndex(index, p, region));
    const auto first = std::find_if(line.begin(), line.end(), [](const TWave* w) { return w && w->N() > 0; });
    if (first == line.end())
        return nullptr;
    const TWave& axis = **first;
    const int n = axis.N();
    const double start = axis.getMinX();
    // E.g. 101 points from 80 to 90 give step 0.1; a single point takes step 1.
    const double step = n > 1 ? (axis.getMaxX() - start) / (n - 1) : 1;
    auto wave = std::make_unique<TDouble2DWave>(n, int(line.size()));
    wave->DimInfo[0] = TDimInfo{start, step, "Energy", "eV", r->AxisBind};
    wave->DimInfo[1] = alongAzimuth ? TDimInfo{azStart, azStep, AzTitle, "", false}
                                    : TDimInfo{polStart, polStep, PolTitle, "", false};
    // Each point becomes column k; a missing or empty point is all NaN, the others are
    // interpolated at the shared energies so spectra on other X grids line up.
    for (int k = 0; k < int(line.size()); ++k)
        for (int c = 0; c < n; ++c)
            wave->setValue(c, k, line[std::size_t(k)] && line[std::size_t(k)]->N() > 0
                                     ? line[std::size_t(k)]->interpolateByX(start + c * step)
                                     : TDouble2DWave::NaN);
    wave->calcStat();
    return wave;
}

std::string TXPD::spectrumExportName(const TWave& spectrum) const {
    // For CIS scans the point's Az holds its excitation energy, as loadPointVars also assumes,
    // written with precision 7.
    if (typ == rtCIS)
        return "_Eexcit_" + formatGeneral(spectrum.Az, 7);
    return "_Pol_" + formatGeneral(spectrum.Pol, 15) + "_Az_" + formatGeneral(spectrum.Az, 15);
}

} // namespace ordexa
