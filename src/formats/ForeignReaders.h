#pragma once
// The readers of spectrum files from other instruments and programs. Each builds new items (owned by
// the caller) from one file and raises EOrdexaError (or one of its kinds) with its message when the
// file cannot be read; the format registry (FormatRegistry.h) chooses the reader by the file's
// content. Every region starts with the new-region defaults; what a format does not give keeps them.
//
// One file per format, each also holding the format's descriptor: SpecsXY.cpp, Eclipse.cpp,
// Spring8Text.cpp, SpectraData.cpp (with the lab book), OmicronDat.cpp, SpecsXML.cpp,
// IgorBinaryWave.cpp, SPE.cpp.
#include "data/ExperimentFolder.h"
#include "data/ExperimentItem.h"
#include "support/TextLines.h"
#include "waves/IgorBinary.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ordexa {

class TXPSRegion;
class TWave;
class TDouble2DWave;

// SPECS XY export: the folder gets the lines before the first group as notes, one folder per
// "# Group:" and one region per "# Region:"; a region's curves become its children when there are
// several, and the region shows their mean.
void loadFromSpecsXYFile(TExperimentFolder& folder, const std::filesystem::path& fileName);
// One region from the "# Region:" line `fromLine` on; `fromLine` ends on the region's last line.
void loadRegionFromSpecsXY(TXPSRegion& region, const StringList& lines, int& fromLine);

// Eclipse data transfer format: a document with one region per "Spectrum" header.
std::unique_ptr<TExperimentFile> loadFromEclipseFile(const std::filesystem::path& fileName);

// Spring8 beamline text export ("[Info]" first): one region, or a document when the file holds
// several; nothing when it declares no region. Sweeps stored side by side become the region's
// children; counts are normalised by the Io signal and the time per channel.
ExperimentItemPtr loadFromJapanTXTFile(const std::filesystem::path& fileName);

// Omicron DAT export ("[HEAD]" first): one region, or nothing when the file holds no data points.
ExperimentItemPtr loadFromOmicronDat(const std::filesystem::path& fileName);

// Spectra data file: the folder gets one region per spectrum and the other lines as notes.
void loadFromSpectraFile(TExperimentFolder& folder, const std::filesystem::path& fileName);
// Spectra lab book: HTML notes and one folder per data file it names, each read from the lab book's
// own folder.
void loadFromSpectraLBKFile(TExperimentFolder& folder, const std::filesystem::path& fileName);

// SPE files ("SOFH" first): a text header that defines the spectral regions, then their values as
// 32- or 64-bit reals. The folder gets one region per spectral region.
void loadFromJapanSPEFile(TExperimentFolder& folder, const std::filesystem::path& fileName);

// The open path: a region from a one-dimensional wave, titled with the wave's name.
ExperimentItemPtr loadRegionFromIBW(const std::filesystem::path& fileName);

// SPECS XML export ("<?xml" first): a folder per region group, a region per measured region with
// its counts per channel and sweep. Only the group's direct children are coloured.
void loadFromXMLFile(TExperimentFolder& folder, const std::filesystem::path& fileName);

} // namespace ordexa
